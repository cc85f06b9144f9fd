#pragma once
// Remote configuration: named values that the publisher can change without a new release of
// the game. The game ships with `LocalRemoteConfig`, which reads them from a file or fetches
// them from an HTTP(S) address; a phone build can put a real service behind the same interface.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace jf {

/// How an asynchronous operation of a service ended (or that it has not ended yet).
enum class TaskStatus { Running, Completed, Faulted, Canceled };

/// The state of one asynchronous operation; any thread may read it.
class ServiceTask {
public:
    /// Where the operation stands.
    TaskStatus status() const { return state.load(std::memory_order_acquire); }
    /// True once it has ended in any way.
    bool IsCompleted() const { return status() != TaskStatus::Running; }
    /// True when it ended with an error.
    bool IsFaulted() const { return status() == TaskStatus::Faulted; }
    /// True when it was called off before it could end.
    bool IsCanceled() const { return status() == TaskStatus::Canceled; }
    /// Ends the operation with `how` (the service that runs it calls this once).
    void Finish(TaskStatus how) { state.store(how, std::memory_order_release); }

private:
    std::atomic<TaskStatus> state{TaskStatus::Running};
};
using ServiceTaskRef = std::shared_ptr<ServiceTask>;

/// The outcome of the last fetch, as the service reports it.
enum class LastFetchStatus { Success, Failure, Pending };
/// Why the last fetch failed (`None` when it did not).
enum class FetchFailureReason { None, Throttled, Error };

/// What the service knows about its last fetch.
struct RemoteConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;   ///< before any fetch: pending
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    std::chrono::system_clock::time_point throttledEndTime{};      ///< when throttled: the end of it
};

/// Where a value read from the service came from.
enum class ValueSource { Static, Default, Remote };

/// A value read by key. The service keeps every value as text.
struct RemoteConfigValue {
    std::string text;                        ///< the value; "" for a key nobody set
    ValueSource source = ValueSource::Static;

    /// The value as a 64-bit integer, when the text is a whole number in range (an optional
    /// sign and decimal digits, nothing else); nothing otherwise.
    std::optional<std::int64_t> LongValue() const;
};

/// The analytics provider's remote configuration. Values fetched are kept aside until
/// activated; reads see the activated values, then the registered defaults, then "". Any
/// thread may call it; completions run on a worker thread of the service.
class RemoteConfigService {
public:
    /// Called with the fetch's own task when it ends, on a worker thread.
    using FetchDone = std::function<void(const ServiceTaskRef&)>;

    virtual ~RemoteConfigService() = default;
    /// Registers the values read for keys that no fetch has set.
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults) = 0;
    /// Fetches the values, unless the ones fetched last are younger than `cacheExpiration` (0:
    /// always fetch). `done` runs on a worker thread when the fetch ends, before the service is
    /// destroyed; the task returned is the same one it receives.
    virtual ServiceTaskRef FetchAsync(std::chrono::seconds cacheExpiration, FetchDone done) = 0;
    /// What is known about the last fetch.
    virtual RemoteConfigInfo Info() const = 0;
    /// Makes the values of the last successful fetch the ones read.
    virtual ServiceTaskRef ActivateAsync() = 0;
    /// The value under `key`.
    virtual RemoteConfigValue GetValue(std::string_view key) const = 0;
};

/// Where `LocalRemoteConfig` finds its values, and how far it goes for them.
struct RemoteConfigSource {
    /// The shipped document (content/config/remote.json).
    std::string contentFile;
    /// A document in the data directory that replaces the shipped one when it exists.
    std::string dataDirFile;
    /// An address given on the command line; it wins over the document's "url".
    std::string url;
    /// An HTTP fetch that takes longer than this fails.
    std::chrono::milliseconds timeout{5000};
    /// An answer longer than this many bytes fails.
    std::size_t maxBytes = 64 * 1024;
};

/// The file name of the remote configuration document, in content/config/ and in the data directory.
inline constexpr std::string_view kRemoteConfigFileName = "remote.json";

/// Remote configuration from a local document or an HTTP(S) address.
///
/// The document is a JSON object: `{"url": "", "values": {"TimeOffsetShowAds": 45}}`. With no
/// address (neither on the command line nor in "url") the values are those of "values"; with
/// one, each fetch asks the address with a GET, fetched by libcurl on a worker thread, and the
/// answer must be a JSON object of values (`{"TimeOffsetShowAds": 30}`). A value is a number,
/// a text or true/false. Every fetch reads the document or asks the address again. A fetch
/// fails, with a warning that names the file or the address and what was wrong, when the
/// document cannot be read, the address answers with an error status, does not answer in time
/// or sends more than the limit, or the JSON is not as described; the values in use stay.
/// It never throttles and keeps no cache: the cache expiry of a fetch is not needed.
class LocalRemoteConfig final : public RemoteConfigService {
public:
    explicit LocalRemoteConfig(RemoteConfigSource source);
    /// Calls off a fetch under way and waits for its worker.
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    ServiceTaskRef FetchAsync(std::chrono::seconds cacheExpiration, FetchDone done) override;
    RemoteConfigInfo Info() const override;
    ServiceTaskRef ActivateAsync() override;
    RemoteConfigValue GetValue(std::string_view key) const override;

    /// Waits for every fetch started so far (tests).
    void WaitForFetches();

private:
    struct Outcome;
    Outcome Fetch() const;

    RemoteConfigSource source;
    mutable std::mutex mutex;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    bool haveFetched = false;
    RemoteConfigInfo info;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::thread> workers;
};

/// The answer of an HTTP(S) GET: the body when the server answered 2xx within the limits,
/// else an error that says what went wrong.
struct HttpAnswer {
    bool ok = false;
    long status = 0;        ///< the HTTP status (0: no answer)
    std::string body;
    std::string error;
};

/// Asks `url` with a GET through libcurl, giving up after `timeout` or once the body passes
/// `maxBytes`, or when `cancel` turns true. Blocks: call it off the main thread.
HttpAnswer HttpGet(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                   const std::atomic<bool>* cancel = nullptr);

/// The values of a JSON object of values as texts, or an error naming `where` and the key.
std::optional<std::map<std::string, std::string>> ParseRemoteValues(const std::string& text, const std::string& where,
                                                                    std::string& error);

}  // namespace jf
