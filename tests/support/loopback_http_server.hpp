#pragma once
// A small HTTP server on 127.0.0.1 with a port the system picks, for tests of downloads: each
// path answers with a given status and body, at once or after a delay. One connection at a
// time, each closed after its answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace jf::testing {

class LoopbackHttpServer {
public:
    /// How one path answers.
    struct Answer {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};   ///< wait this long before answering
        bool sendLength = true;               ///< false: no Content-Length, the end is the close
        std::size_t claimedLength = 0;        ///< more than the body: announce this length, send less
    };

    LoopbackHttpServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener < 0) throw std::runtime_error("no socket for the test server");
        int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("the test server cannot listen on 127.0.0.1");
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Loop(); });
    }
    ~LoopbackHttpServer() {
        stop.store(true);
        worker.join();
        ::close(listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// Makes `path` answer with `answer`; any other path answers 404.
    void Serve(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex);
        answers[path] = std::move(answer);
    }
    /// The address of `path` on this server.
    std::string Url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port) + std::string(path); }
    /// Requests answered or begun so far.
    int requests() const { return requestCount.load(); }

private:
    void Loop() {
        while (!stop.load()) {
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            Handle(client);
            ::close(client);
        }
    }

    void Handle(int client) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{client, POLLIN, 0};
            if (stop.load() || ::poll(&readable, 1, 20) < 0) return;
            if (!(readable.revents & POLLIN)) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        ++requestCount;
        std::size_t from = request.find(' ') + 1;
        std::string path = request.substr(from, request.find(' ', from) - from);
        Answer answer{404, "not here"};
        {
            std::lock_guard lock(mutex);
            if (auto it = answers.find(path); it != answers.end()) answer = it->second;
        }
        auto until = std::chrono::steady_clock::now() + answer.delay;
        while (std::chrono::steady_clock::now() < until)
            if (stop.load()) return;
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + (answer.status < 400 ? " OK" : " Error") +
                           "\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (answer.sendLength)
            head += "Content-Length: " + std::to_string(std::max(answer.claimedLength, answer.body.size())) + "\r\n";
        std::string whole = head + "\r\n" + answer.body;
        for (std::size_t sent = 0; sent < whole.size();) {
            ssize_t n = ::send(client, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> requestCount{0};
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::thread worker;
};

}  // namespace jf::testing
