/*
 * Downloads and decodes pictures on worker threads and hands each outcome to the main thread
 * through the inbox. A download has two shared flags: `cancel`, read by the transfer, the worker
 * and the posted callback, and `finished`, which tells `JoinFinished` that the thread can be
 * joined. `Start` calls off the download before it, clears away finished workers and then launches
 * a new one.
 */
#include "platform/services/picture_download.hpp"

#include <SDL.h>

#include <cstdint>
#include <span>
#include <utility>

#include "platform/services/link_opener.hpp"
#include "platform/services/remote_config.hpp"

namespace jf {

PictureOutcome DownloadPicture(const std::string& url, PictureLimits limits, const std::atomic<bool>* cancel) {
    PictureOutcome out;
    if (!IsWebLink(url)) {
        out.error = "\"" + url + "\" is not an http or https address";
        return out;
    }
    HttpAnswer answer = HttpGet(url, limits.timeout, limits.maxBytes, cancel);
    if (!answer.ok) {
        out.error = answer.error;
        return out;
    }
    if (answer.body.empty()) {
        out.error = url + ": the answer is empty";
        return out;
    }
    std::string problem;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(answer.body.data()), answer.body.size());
    out.picture = Texture::FromEncoded(bytes, &problem);
    if (!out.picture) out.error = url + ": " + problem;
    return out;
}

PictureDownloader::PictureDownloader(std::shared_ptr<MainThreadQueue::Inbox> inbox_) : inbox(std::move(inbox_)) {}

PictureDownloader::~PictureDownloader() {
    // Every flag is raised before the first join, so the transfers wind down side by side instead
    // of one after another.
    for (Worker& w : workers) w.cancel->store(true);
    for (Worker& w : workers) w.thread.join();
}

void PictureDownloader::CallOff() {
    if (current) current->store(true);
    // Only this handle is dropped; the worker entry and the thread share the flag and keep it
    // alive.
    current.reset();
}

void PictureDownloader::JoinFinished() {
    std::erase_if(workers, [](Worker& w) {
        // Joining an unfinished worker would block the main thread for the rest of its download,
        // so it stays for a later `Start`.
        if (!w.finished->load()) return false;
        w.thread.join();
        return true;
    });
}

void PictureDownloader::Start(const std::string& url, PictureLimits limits, Done done) {
    CallOff();
    JoinFinished();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    current = cancel;
    MainThreadQueue::Reply reply = inbox->Expect();
    std::thread thread([url, limits, cancel, finished, reply, done = std::move(done)]() mutable {
        PictureOutcome outcome = DownloadPicture(url, limits, cancel.get());
        // A download called off hands nothing back; the check is made again on the main
        // thread, where a call-off that comes after the post is seen.
        if (!cancel->load())
            reply.Post([cancel, done = std::move(done), outcome = std::move(outcome)]() mutable {
                if (!cancel->load()) done(std::move(outcome));
            });
        reply = {};
        // The decoder's error text lives in SDL's per-thread storage, which only SDL's own
        // threads free by themselves.
        SDL_TLSCleanup();
        // Set last, so a join after seeing it waits for no download or decoding.
        finished->store(true);
    });
    workers.push_back({std::move(thread), std::move(cancel), std::move(finished)});
}

}  // namespace jf
