// The service's HTTP/1.1 side on libmicrohttpd: an event loop per thread of
// a fixed pool, so a client that trickles its request holds a connection
// slot but never a thread; connections in all and per address, idle time,
// the time a whole request may take and its size are bounded. Each request
// is handed to the Api and logged in one line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/api.hpp"

struct MHD_Daemon;
struct MHD_Connection;

namespace server {

struct HttpSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0: any free port, see HttpServer::port()
    int threads = 8;
    int maxConnections = 1000;
    // Far above what the players behind one carrier NAT hold at once, and
    // far below maxConnections, so one address cannot take every slot.
    int perAddressConnections = 64;  // 0: no limit of its own
    int idleTimeoutSeconds = 10;
    // Peers whose X-Forwarded-For is believed (normal address text).
    std::vector<std::string> trustedProxies;
    // From a connection's start (or its previous answer) to the whole
    // request read; bytes that trickle in do not restart it.
    int requestDeadlineSeconds = 10;
};

class HttpServer {
public:
    // Listening when it returns, or the reason it could not.
    [[nodiscard]] static std::variant<std::unique_ptr<HttpServer>, std::string> start(Api& api,
                                                                                       const HttpSettings& settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }

    // The connections whose request is still coming in, for the deadline.
    // Called by libmicrohttpd's threads; public for its C callbacks only.
    void connectionStarted(MHD_Connection* c, int fd);
    void connectionClosed(MHD_Connection* c);
    void requestAnswering(MHD_Connection* c);
    void requestDone(MHD_Connection* c);
    Api& api() { return *api_; }
    const HttpSettings& settings() const { return settings_; }
    // Runs `job` on a worker thread.
    void handOff(std::function<void()> job);

private:
    using Clock = std::chrono::steady_clock;
    struct Watched {
        int fd;
        Clock::time_point since;
        bool answering = false;
    };

    HttpServer() = default;
    HttpSettings settings_;
    void enforceDeadlines();
    void work();

    MHD_Daemon* daemon_ = nullptr;
    Api* api_ = nullptr;
    int port_ = 0;
    Clock::duration deadline_{};
    std::mutex watchMutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::unordered_map<MHD_Connection*, Watched> watched_;
    std::thread reaper_;
    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    bool jobsStopping_ = false;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
};

}  // namespace server
