/*
 * Fetches named configuration values from a file or a web address and serves them as text, and
 * supplies the HTTP download that does it. Each fetch runs on its own thread: `Fetch` gathers the
 * values without holding the lock, then the worker stores them under `mutex` as `fetched`. They
 * reach `GetValue` only after `ActivateAsync` copies them to `active`, and a failed fetch leaves
 * both maps as they were. `HttpGet` goes through function pointers that `Curl` looks up on first
 * use. Destruction raises the shared cancel flag and joins the workers, because they use the
 * object itself.
 */
#include "platform/services/remote_config.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include <dlfcn.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {
namespace {

using Values = std::map<std::string, std::string>;

// A value of the configuration as the text the service keeps; nothing for the kinds it has no
// text for (null, arrays, objects).
std::optional<std::string> ValueText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Numbers keep their JSON spelling, so 3 becomes "3" and 1.0 becomes "1.0"; `LongValue`
    // accepts the first and not the second.
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

// All or nothing: {"a": 1, "b": null} gives no values at all, and the error names "b". An empty
// object is a valid, empty set.
std::optional<Values> ValuesOf(const nlohmann::json& object, const std::string& where, std::string& error) {
    if (!object.is_object()) {
        error = where + ": expected a JSON object of values";
        return std::nullopt;
    }
    Values out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<std::string> text = ValueText(it.value());
        if (!text) {
            error = where + ": value \"" + it.key() + "\" is " + std::string(it.value().type_name()) +
                    "; expected a number, a text or true/false";
            return std::nullopt;
        }
        out[it.key()] = *text;
    }
    return out;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The body of an answer, cut off (and the transfer stopped) once it passes the limit.
struct Download {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLong = false;
    const std::atomic<bool>* cancel = nullptr;
};

// libcurl calls this for each piece that arrives and takes any return other than `n` as a failed
// write. With a limit of 2048 bytes, 2000 held and 100 arriving make 2100, so the piece is dropped
// and the transfer ends; `tooLong` lets `HttpGet` tell this from other write errors.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& d = *static_cast<Download*>(user);
    std::size_t n = size * count;
    if (d.body.size() + n > d.maxBytes) {
        d.tooLong = true;
        return 0;   // stops the transfer
    }
    d.body.append(data, n);
    return n;
}

// A nonzero return makes libcurl end the transfer with `CURLE_ABORTED_BY_CALLBACK`. It is also
// called while no data flows, so a stalled download can still be called off.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& d = *static_cast<Download*>(user);
    return d.cancel && d.cancel->load() ? 1 : 0;
}

// libcurl, read on the first download rather than at start: with the libraries it brings along
// (TLS, Kerberos, LDAP, ...) it is some twenty-five files, and mapping them cost every start
// 7 ms, most of which never download anything.
struct CurlLibrary {
    // These types must match the declarations in curl.h, since `dlsym` checks nothing. The two
    // option calls have to stay variadic, as they are in libcurl.
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    std::string problem;  ///< why there is no downloading, empty when there is
};

#if defined(__APPLE__)
constexpr const char* kCurlFile = "libcurl.4.dylib";
#else
constexpr const char* kCurlFile = "libcurl.so.4";
#endif

// Loaded and set up once, by the thread that first needs it (static initialisation is
// thread-safe; libcurl's global set-up is not, so it happens here, before any worker uses it).
const CurlLibrary& Curl() {
    // The result is kept for the whole run, failure included: a library that could not be loaded
    // is not tried again. The handle is never closed, because the pointers lead into the library.
    static const CurlLibrary library = [] {
        CurlLibrary c;
        void* handle = dlopen(kCurlFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // `dlerror` clears its message when read, so it is called once and the result kept.
            const char* why = dlerror();
            c.problem = std::string("the download library ") + kCurlFile + " cannot be loaded" + (why ? std::string(": ") + why : "");
            return c;
        }
        std::string missing;
        // Looks up one function and casts it to the type of the field it fills. Only the first
        // missing name is remembered for the message.
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && missing.empty()) missing = name;
        };
        find(c.globalInit, "curl_global_init");
        find(c.easyInit, "curl_easy_init");
        find(c.easySetopt, "curl_easy_setopt");
        find(c.easyPerform, "curl_easy_perform");
        find(c.easyGetinfo, "curl_easy_getinfo");
        find(c.easyCleanup, "curl_easy_cleanup");
        find(c.easyStrerror, "curl_easy_strerror");
        // The set-up call comes only after every name was found, since `globalInit` itself could
        // be null otherwise.
        if (!missing.empty()) c.problem = std::string("the download library ") + kCurlFile + " has no " + missing;
        else if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.problem = std::string("the download library ") + kCurlFile + " cannot start";
        return c;
    }();
    return library;
}

}  // namespace

// Gives a number only when the whole text is one integer that fits 64 bits. "12" and "+12" give
// 12, while "", "+", "12.5" and "12 " give nothing, as does a number out of range.
std::optional<std::int64_t> RemoteConfigValue::LongValue() const {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // `std::from_chars` accepts a leading minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<Values> ParseRemoteValues(const std::string& text, const std::string& where, std::string& error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = where + ": not valid JSON";
        return std::nullopt;
    }
    return ValuesOf(doc, where, error);
}

// Blocks the calling thread until the answer is complete or has failed. `ok` and `body` are set
// only in the last branch, so a failed answer never carries part of a body. `status` is filled in
// whenever the server sent one, even if the download then fails.
HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                   const std::atomic<bool>* cancel) {
    HttpAnswer answer;
    const CurlLibrary& lib = Curl();
    if (!lib.problem.empty()) {
        answer.error = url + ": " + lib.problem;
        return answer;
    }
    CURL* curl = lib.easyInit();
    if (!curl) {
        answer.error = url + ": the download could not be set up";
        return answer;
    }
    Download d;
    d.maxBytes = maxBytes;
    d.cancel = cancel;
    char message[CURL_ERROR_SIZE] = {};
    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);   // worker threads: no alarm signals
    // The option call is variadic and converts nothing, so each number must already have the type
    // libcurl reads: `long` here, `curl_off_t` for the size below.
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    // Refuses an answer by its announced length; `WriteBody` counts the bytes for answers that
    // announce none.
    lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &d);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &d);
    // libcurl calls the progress function only while this is 0; without it `cancel` would go
    // unnoticed.
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, message);
    CURLcode code = lib.easyPerform(curl);
    // Must come before the cleanup, which frees the handle the status is read from.
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    lib.easyCleanup(curl);

    std::string limit = std::to_string(maxBytes / 1024) + " KB";
    // The size test comes first because a stop by `WriteBody` reaches here as a plain write error.
    // The limit is shown in whole kilobytes: 2097152 bytes read "2048 KB".
    if (d.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
        answer.error = url + ": the answer is longer than " + limit;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        answer.error = url + ": no complete answer within " + std::to_string(timeout.count()) + " ms";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        answer.error = url + ": the download was called off";
    } else if (code != CURLE_OK) {
        // The buffer stays empty when libcurl has no details to add; the general text for the code
        // stands in.
        answer.error = url + ": " + (message[0] ? std::string(message) : std::string(lib.easyStrerror(code)));
    } else if (answer.status < 200 || answer.status >= 300) {
        answer.error = url + ": the server answered with status " + std::to_string(answer.status);
    } else {
        answer.ok = true;
        answer.body = std::move(d.body);
    }
    return answer;
}

// What one fetch brought: the values, or why there are none.
struct LocalRemoteConfig::Outcome {
    std::optional<Values> values;
    std::string error;
    // Set when the fetch was called off; `values` and `error` are then both empty.
    bool canceled = false;
};

LocalRemoteConfig::LocalRemoteConfig(RemoteConfigSource source_) : source(std::move(source_)) {}

LocalRemoteConfig::~LocalRemoteConfig() {
    cancel->store(true);
    WaitForFetches();
}

void LocalRemoteConfig::SetDefaults(const std::map<std::string, std::string>& values) {
    std::lock_guard lock(mutex);
    defaults = values;
}

// Runs on a worker without the lock, reading only `source` and the cancel flag. An address in
// `source` wins and the file is not opened; otherwise the file supplies either an address to ask
// or the values themselves.
LocalRemoteConfig::Outcome LocalRemoteConfig::Fetch() const {
    Outcome out;
    std::error_code ec;
    // The error code overload does not throw: a path that cannot be examined counts as absent, and
    // the content file is used.
    const std::string& file =
        !source.dataDirFile.empty() && std::filesystem::exists(source.dataDirFile, ec) ? source.dataDirFile : source.contentFile;
    std::string url = source.url;
    std::optional<Values> documentValues;
    if (url.empty()) {
        std::optional<std::string> text = ReadFile(file, out.error);
        if (!text) return out;
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded()) {
            out.error = file + ": not valid JSON";
            return out;
        }
        if (!doc.is_object()) {
            out.error = file + ": expected a JSON object with \"url\" and \"values\"";
            return out;
        }
        // One unknown field refuses the whole file, so a misspelt "value" is reported instead of
        // passing as an empty set.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "url" && it.key() != "values") {
                out.error = file + ": unknown field \"" + it.key() + "\" (expected \"url\" or \"values\")";
                return out;
            }
        if (doc.contains("url")) {
            if (!doc["url"].is_string()) {
                out.error = file + ": field \"url\" must be a text (an http:// or https:// address, or \"\")";
                return out;
            }
            url = doc["url"].get<std::string>();
        }
        if (url.empty()) {
            // A file without "values" is a successful fetch of nothing, not a failure.
            out.values = doc.contains("values") ? ValuesOf(doc["values"], file + ", field \"values\"", out.error) : Values{};
            return out;
        }
    }
    HttpAnswer answer = HttpGet(url, source.timeout, source.maxBytes, cancel.get());
    // Tested before the answer, so a call-off is reported as canceled and logs no warning.
    if (cancel->load()) {
        out.canceled = true;
        return out;
    }
    if (!answer.ok) {
        out.error = answer.error;
        return out;
    }
    out.values = ParseRemoteValues(answer.body, url, out.error);
    return out;
}

ServiceTaskRef LocalRemoteConfig::FetchAsync(std::chrono::seconds, FetchDone done) {
    // Reading a file or asking an address is cheap enough to do at every fetch: nothing is
    // kept for a cache expiry to spare.
    auto task = std::make_shared<ServiceTask>();
    std::lock_guard lock(mutex);
    info.lastFetchStatus = LastFetchStatus::Pending;
    // The new thread may start at once, but it cannot store its outcome before this call releases
    // the lock. When fetches overlap, the last to succeed decides `fetched`.
    workers.emplace_back([this, task, done = std::move(done)] {
        Outcome out = Fetch();
        {
            std::lock_guard inner(mutex);
            if (out.values) {
                // Moving the map out leaves the optional engaged, so the tests of `out.values`
                // below still see a success.
                fetched = std::move(*out.values);
                haveFetched = true;
                info.lastFetchStatus = LastFetchStatus::Success;
                info.lastFetchFailureReason = FetchFailureReason::None;
            } else {
                info.lastFetchStatus = LastFetchStatus::Failure;
                info.lastFetchFailureReason = FetchFailureReason::Error;
            }
        }
        if (!out.values && !out.canceled) Log::Warning("remote configuration: " + out.error + "; the values in use stay");
        // The state is stored and the lock released first, so whoever sees the task finished finds
        // the new status, and `done` can call `GetValue` or `ActivateAsync` without blocking on
        // this thread's own lock. `done` runs on the worker thread.
        task->Finish(out.values ? TaskStatus::Completed : out.canceled ? TaskStatus::Canceled : TaskStatus::Faulted);
        if (done) done(task);
    });
    return task;
}

RemoteConfigInfo LocalRemoteConfig::Info() const {
    std::lock_guard lock(mutex);
    return info;
}

ServiceTaskRef LocalRemoteConfig::ActivateAsync() {
    // Activating only swaps two maps: it is over when the call returns.
    auto task = std::make_shared<ServiceTask>();
    std::lock_guard lock(mutex);
    // The map is copied, so activating again without a new fetch changes nothing. Before the first
    // successful fetch `active` stays as it is, and the task still completes.
    if (haveFetched) active = fetched;
    task->Finish(TaskStatus::Completed);
    return task;
}

RemoteConfigValue LocalRemoteConfig::GetValue(std::string_view key) const {
    std::lock_guard lock(mutex);
    std::string k(key);
    // Activated values hide defaults of the same name. A key in neither map gives an empty text
    // marked `Static`, which `LongValue` turns into nothing.
    if (auto it = active.find(k); it != active.end()) return {it->second, ValueSource::Remote};
    if (auto it = defaults.find(k); it != defaults.end()) return {it->second, ValueSource::Default};
    return {"", ValueSource::Static};
}

void LocalRemoteConfig::WaitForFetches() {
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex);
        // The threads are taken out under the lock but joined after it is released: a worker needs
        // the same mutex to store its outcome, so joining while holding it would never end.
        running.swap(workers);
    }
    for (std::thread& t : running)
        if (t.joinable()) t.join();
}

}  // namespace jf
