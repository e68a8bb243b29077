// A minimal HTTP/1.1 client over a loopback socket, for talking to a real
// grisk-server: one request per connection, and raw access for the tests
// that must misbehave (trickled bytes, oversized bodies).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace server_test {

struct Reply {
    int status = 0;  // 0: no answer (refused, reset or timed out)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class Socket {
public:
    // `from`: the loopback address to connect from (all of 127/8 is this
    // machine), so a test can play two clients the server tells apart.
    explicit Socket(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Whether the server has closed the connection (read end at EOF or reset).
    bool closedByPeer(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_PEEK) <= 0;
    }

    // Sends all of data, stopping early when the server has answered (it may
    // refuse a body before reading it). False when the connection broke.
    bool send(const std::string& data) {
        size_t at = 0;
        while (at < data.size()) {
            pollfd p{fd_, POLLOUT | POLLIN, 0};
            // The five seconds apply to each wait, not to the whole body.
            if (::poll(&p, 1, 5000) <= 0) return false;
            // Checked before writing, so an early refusal is left for read() to collect and the
            // rest of the data is dropped. This is also reached when the server has closed, and
            // read() then finds out.
            if (p.revents & POLLIN) return true;
            // Pieces of at most 64 KiB let the loop notice an answer between them: a body of 10
            // MiB takes at least 160 turns. MSG_NOSIGNAL turns a broken connection into an error
            // return instead of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd_, data.data() + at, std::min<size_t>(data.size() - at, 65536), MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads one response; gives up after `timeout` without a complete one.
    Reply read(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // A fixed deadline, so a server that dribbles bytes cannot stretch the wait.
        const auto until = std::chrono::steady_clock::now() + timeout;
        std::string raw;
        char buf[65536];
        while (true) {
            if (auto r = parse(raw)) return *r;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Reply{};
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return Reply{};
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // The end of the stream completes a response that has no Content-Length. One cut off
            // before its headers or its stated length still yields status 0.
            if (n <= 0) return parse(raw, /*closed=*/true).value_or(Reply{});
            raw.append(buf, static_cast<size_t>(n));
        }
    }

private:
    static std::optional<Reply> parse(const std::string& raw, bool closed = false) {
        const size_t end = raw.find("\r\n\r\n");
        if (end == std::string::npos) return std::nullopt;
        Reply r;
        // A server killed mid-answer can leave anything behind: that is no answer.
        int status = 0;
        const auto [at, ec] = std::from_chars(raw.data() + std::min<size_t>(9, raw.size()),
                                              raw.data() + std::min<size_t>(12, raw.size()), status);
        if (raw.rfind("HTTP/1.", 0) != 0 || ec != std::errc() || at != raw.data() + 12) return Reply{};
        r.status = status;
        size_t line = raw.find("\r\n") + 2;
        while (line < end) {
            const size_t next = raw.find("\r\n", line);
            const std::string h = raw.substr(line, next - line);
            const size_t colon = h.find(':');
            std::string name = h.substr(0, colon);
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = h.substr(h.find_first_not_of(' ', colon + 1));
            line = next + 2;
        }
        const std::string rest = raw.substr(end + 4);
        const auto length = r.headers.find("content-length");
        if (length == r.headers.end()) {
            if (!closed) return std::nullopt;
            r.body = rest;
            return r;
        }
        const size_t want = std::stoul(length->second);
        if (rest.size() < want) return std::nullopt;
        r.body = rest.substr(0, want);
        return r;
    }

    int fd_ = -1;
};

inline std::string requestText(const std::string& method, const std::string& target, const std::string& body,
                               const std::optional<std::string>& authorization = std::nullopt,
                               const std::string& moreHeaders = "") {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + moreHeaders;
    if (authorization) text += "Authorization: " + *authorization + "\r\n";
    if (!body.empty() || method == "POST" || method == "PATCH") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}

inline Reply request(int port, const std::string& method, const std::string& target, const std::string& body = "",
                     const std::optional<std::string>& authorization = std::nullopt, const char* from = "127.0.0.1") {
    Socket s(port, from);
    if (!s.ok() || !s.send(requestText(method, target, body, authorization))) return Reply{};
    return s.read();
}

}  // namespace server_test

namespace server_test {

inline std::string bearer(const std::string& token) { return "Bearer " + token; }

}  // namespace server_test
