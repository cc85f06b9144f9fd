#pragma once
// Pictures fetched from web addresses (a promotion banner) on worker threads: the bytes come
// through libcurl within a time and size limit, are decoded there, and the picture, or the
// reason there is none, comes back on the main thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/main_thread_queue.hpp"
#include "platform/render/texture.hpp"

namespace jf {

/// How far one picture download may go.
struct PictureLimits {
    std::chrono::milliseconds timeout{10000};   ///< the whole answer within this
    std::size_t maxBytes = 2u << 20;             ///< a longer answer fails
};

/// What came of one download: a picture, or the reason there is none.
struct PictureOutcome {
    TextureRef picture;   ///< none when the download failed
    std::string error;    ///< names the address and what was wrong ("http://x/a.png: the server answered with status 404")
};

/// Downloads one picture at a time for a main-thread owner. A new download calls off the one
/// before: only the latest one's outcome is ever handed back. Main thread only.
class PictureDownloader {
public:
    using Done = std::function<void(PictureOutcome)>;

    /// Hands outcomes back through `inbox`; a headless run waits for each before its next frame.
    explicit PictureDownloader(std::shared_ptr<MainThreadQueue::Inbox> inbox);
    /// Calls off every download and waits for the workers.
    ~PictureDownloader();
    PictureDownloader(const PictureDownloader&) = delete;
    PictureDownloader& operator=(const PictureDownloader&) = delete;

    /// Starts downloading `url` (http or https) within `limits`, after calling off the download
    /// before. `done` runs once on the main thread with the outcome, unless this download is
    /// called off or the downloader is gone first.
    void Start(const std::string& url, PictureLimits limits, Done done);
    /// Calls off the download under way: its `done` never runs. Does not wait.
    void CallOff();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished();

    std::shared_ptr<MainThreadQueue::Inbox> inbox;
    std::shared_ptr<std::atomic<bool>> current;   // the cancel flag of the latest download
    std::vector<Worker> workers;
};

/// Downloads `url` and decodes the picture from the bytes, blocking; stops early when `cancel`
/// turns true. A non-2xx status, a late, cut or oversized answer, an empty body or bytes that
/// are no picture give no picture and the reason.
PictureOutcome DownloadPicture(const std::string& url, PictureLimits limits, const std::atomic<bool>* cancel = nullptr);

}  // namespace jf
