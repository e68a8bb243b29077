// Several real grisk-server instances over one PostgreSQL database behind a
// real HAProxy, all on 127.0.0.1, as an operator would deploy them: the
// balancer appends the client's address to X-Forwarded-For and the
// instances trust it for that. An instance can be crashed and started
// again on its own port while the others serve.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/http_client.hpp"
#include "tests/server/server_process.hpp"

namespace server_test {

// Debian puts it in /usr/sbin, which a user's PATH may lack.
inline std::string haproxyPath() {
    if (std::system("command -v haproxy >/dev/null 2>&1") == 0) return "haproxy";
    return ::access("/usr/sbin/haproxy", X_OK) == 0 ? "/usr/sbin/haproxy" : "";
}

inline bool haproxyInstalled() { return !haproxyPath().empty(); }

inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class Cluster {
public:
    Cluster(const std::string& db, int instances, const std::vector<std::string>& extra) : db_(db) {
        for (int i = 0; i < instances; ++i) {
            ports_.push_back(freeLoopbackPort());
            args_.push_back(extra);
            args_.back().insert(args_.back().end(),
                                {"--port", std::to_string(ports_.back()), "--trusted-proxy", "127.0.0.1"});
            servers_.push_back(std::make_unique<ServerProcess>(db_, args_.back()));
        }
        port = freeLoopbackPort();
        const std::string config = (dir_.path / "haproxy.cfg").string();
        std::ofstream out(config);
        // Retries with redispatch send a request whose connection was refused
        // (an instance that is down, not yet marked so) to another instance;
        // a request already on a crashed instance fails, as it would anywhere.
        out << "global\n  maxconn 4000\n"
               "defaults\n  mode http\n  timeout connect 1s\n  timeout client 10s\n  timeout server 10s\n"
               "  option forwardfor\n  retries 3\n  option redispatch 1\n"
               "frontend leaderboard\n  bind 127.0.0.1:"
            << port
            << "\n  default_backend instances\n"
               "backend instances\n  balance roundrobin\n  option httpchk GET /v1/health\n"
               "  default-server check inter 200ms fall 1 rise 1\n";
        for (size_t i = 0; i < ports_.size(); ++i) out << "  server s" << i << " 127.0.0.1:" << ports_[i] << "\n";
        out.close();
        const std::string haproxy = haproxyPath();
        haproxy_ = ::fork();
        if (haproxy_ == 0) {
            const std::string log = (dir_.path / "haproxy.log").string();
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            ::execlp(haproxy.c_str(), "haproxy", "-db", "-f", config.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 100 && request(port, "GET", "/v1/health").status != 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~Cluster() {
        if (haproxy_ > 0) {
            ::kill(haproxy_, SIGTERM);
            int status = 0;
            ::waitpid(haproxy_, &status, 0);
        }
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    int port = 0;  // the balancer's

    bool ready() const {
        for (const auto& s : servers_) {
            if (s->port == 0) return false;
        }
        return request(port, "GET", "/v1/health").status == 200;
    }
    int instancePort(size_t i) const { return ports_[i]; }
    void crash(size_t i) { servers_[i]->crash(); }
    void restart(size_t i) { servers_[i] = std::make_unique<ServerProcess>(db_, args_[i]); }
    const ServerProcess& instance(size_t i) const { return *servers_[i]; }

private:
    TempDir dir_;
    std::string db_;
    std::vector<int> ports_;
    std::vector<std::vector<std::string>> args_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    pid_t haproxy_ = -1;
};

}  // namespace server_test
