// The service's HTTP/1.1 side on libmicrohttpd: an event loop per thread of
// a fixed pool, so a client that trickles its request holds a connection
// slot but never a thread; connection count, idle time and request size are
// bounded. Each request is handed to the Api and logged in one line.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "server/api.hpp"

struct MHD_Daemon;

namespace server {

struct HttpContext;

struct HttpSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0: any free port, see HttpServer::port()
    int threads = 8;
    int maxConnections = 1000;
    int perAddressConnections = 0;  // 0: no limit of its own
    int idleTimeoutSeconds = 10;
    // Peers whose X-Forwarded-For is believed (normal address text).
    std::vector<std::string> trustedProxies;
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

private:
    HttpServer() = default;
    HttpSettings settings_;
    std::unique_ptr<HttpContext> context_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
};

}  // namespace server
