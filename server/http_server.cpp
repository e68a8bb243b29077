#include "server/http_server.hpp"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "base/log.hpp"
#include "server/request.hpp"
#include "server/validation.hpp"

namespace server {

namespace {

// Headers and the small bodies we accept fit well inside this; it also
// bounds what one connection can make the server hold.
constexpr size_t kConnectionMemoryBytes = 32 * 1024;

// An oversize body is read to its end and dropped, so the client, still
// sending, reads the 413 instead of a reset; past this much it gets the
// 413 at once and the connection closes under it.
constexpr size_t kMostDrainedBytes = 1024 * 1024;

// How often the deadlines are looked at: the slack a deadline may overrun.
constexpr auto kDeadlineCheckEvery = std::chrono::milliseconds(200);

// Requests that write wait for the store's commit on a worker of their own
// while their connection is suspended, so a thread's event loop goes on
// reading its other connections and their writes share the commit.
constexpr int kWorkersPerThread = 8;

struct Pending {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::string body;
    size_t bodyBytes = 0;
    bool tooLarge = false;
    std::string loggedPath;
    std::optional<Response> answer;  // set by a worker before it resumes the connection
};

// Copies the value out of MHD's memory; a missing key gives nullopt, which differs from an empty
// value.
std::optional<std::string> value(MHD_Connection* c, MHD_ValueKind kind, const char* key) {
    const char* v = MHD_lookup_connection_value(c, kind, key);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string peerAddress(MHD_Connection* c) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "unknown";
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* sa = info->client_addr;
    if (sa->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    } else if (sa->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
    }
    // A dual-stack socket reports IPv4 clients as ::ffff:a.b.c.d.
    const std::string normal = normalAddress(text);
    return normal.empty() ? text : normal;
}

std::vector<std::string> forwardedFor(MHD_Connection* c) {
    std::vector<std::string> lines;
    MHD_get_connection_values(
        c, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
            if (key && value && strcasecmp(key, "X-Forwarded-For") == 0) {
                static_cast<std::vector<std::string>*>(cls)->emplace_back(value);
            }
            return MHD_YES;
        },
        &lines);
    return lines;
}

MHD_Result send(MHD_Connection* c, const Response& r) {
    // MHD sends after this function has returned and the Response is gone, so it must take its own
    // copy of the body.
    MHD_Response* response =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "application/json; charset=utf-8");
    if (r.retryAfterSeconds > 0) {
        MHD_add_response_header(response, "Retry-After", std::to_string(r.retryAfterSeconds).c_str());
    }
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
    // Drops our reference only; a queued response keeps MHD's own until it is sent. It is needed
    // when queueing failed too.
    MHD_destroy_response(response);
    return queued;
}

MHD_Result answer(MHD_Connection* c, const char* method, const Pending& pending) {
    const Response& response = *pending.answer;
    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pending.started).count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", millis);
    // Never the body or the headers: they carry tokens and personal data.
    base::log(base::Level::Info, std::string(method) + " " + pending.loggedPath + " " +
                                     std::to_string(response.status) + " " + took + "ms");
    return send(c, response);
}

MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                     const char* uploadData, size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(cls);
    auto* pending = static_cast<Pending*>(*state);
    if (!pending) {
        // MHD holds it for the request's life and hands it back to onCompleted.
        pending = std::make_unique<Pending>().release();
        *state = pending;
        // A declared size over the limit is refused; one far over it before
        // a byte of it is read.
        if (auto length = value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            if (length->size() > 9 || std::stoull("0" + *length) > kMaxBodyBytes) pending->tooLarge = true;
            if (length->size() > 9 || std::stoull("0" + *length) > kMostDrainedBytes) pending->bodyBytes = kMostDrainedBytes;
        }
        if (pending->bodyBytes < kMostDrainedBytes) return MHD_YES;
    }
    if (*uploadSize > 0) {
        pending->bodyBytes += *uploadSize;
        if (pending->bodyBytes > kMaxBodyBytes) {
            pending->tooLarge = true;
            pending->body.clear();
        }
        if (!pending->tooLarge) pending->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        if (pending->bodyBytes <= kMostDrainedBytes) return MHD_YES;
    }

    if (pending->answer) return answer(c, method, *pending);

    server.requestAnswering(c);
    Request request;
    request.method = method;
    request.path = url;
    request.orderBy = value(c, MHD_GET_ARGUMENT_KIND, "orderBy");
    request.limit = value(c, MHD_GET_ARGUMENT_KIND, "limit");
    request.authorization = value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
    request.body = std::move(pending->body);
    request.address = clientAddress(peerAddress(c), forwardedFor(c), server.settings().trustedProxies);
    request.bodyTooLarge = pending->tooLarge;
    pending->loggedPath = loggablePath(request.path);
    if (std::string_view(version) == MHD_HTTP_VERSION_1_1 && !value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST)) {
        pending->answer = refusalResponse(Refusal{400, "an HTTP/1.1 request needs a Host header"});
    } else if (request.method == "GET" && !request.path.ends_with("/rank")) {
        // The rankings come from their cache; a player's place reads the
        // store several times and waits for it on a worker, as a write does.
        pending->answer = server.api().handle(request);
    } else {
        MHD_suspend_connection(c);
        server.handOff([&server, c, pending, request = std::move(request)] {
            pending->answer = server.api().handle(request);
            MHD_resume_connection(c);
        });
        return MHD_YES;
    }
    return answer(c, method, *pending);
}

void onCompleted(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode /*why*/) {
    const std::unique_ptr<Pending> done(static_cast<Pending*>(*state));
    *state = nullptr;
    static_cast<HttpServer*>(cls)->requestDone(c);
}

void onConnection(void* cls, MHD_Connection* c, void** /*socketState*/, MHD_ConnectionNotificationCode what) {
    auto& server = *static_cast<HttpServer*>(cls);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info) server.connectionStarted(c, info->connect_fd);
    } else {
        server.connectionClosed(c);
    }
}

void logFromMhd(void* /*cls*/, const char* format, va_list args) {
    char line[512];
    // Cuts a longer message to 511 characters and always ends it with a NUL.
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    base::log(base::Level::Error, "http: " + text);
}

}  // namespace

std::variant<std::unique_ptr<HttpServer>, std::string> HttpServer::start(Api& api, const HttpSettings& settings) {
    std::unique_ptr<HttpServer> server(new HttpServer);
    server->api_ = &api;
    server->settings_ = settings;
    server->deadline_ = std::chrono::seconds(settings.requestDeadlineSeconds);
    sockaddr_storage bind{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bind);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&bind);
    if (inet_pton(AF_INET, settings.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(settings.port));
    } else if (inet_pton(AF_INET6, settings.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(settings.port));
        // "::" takes IPv4 clients too, as every dual-stack server does.
        flags |= IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr) ? MHD_USE_DUAL_STACK : MHD_USE_IPv6;
    } else {
        return "not an IPv4 or IPv6 address: " + settings.address;
    }
    // Behind a balancer every connection comes from the balancer's address,
    // so a limit per peer would cap all players together; the balancer
    // limits its clients' connections (README) and the instances listen
    // where only it reaches them.
    const int perAddress = settings.trustedProxies.empty() ? settings.perAddressConnections : 0;
    server->daemon_ = MHD_start_daemon(
        flags | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &onRequest, server.get(),
        MHD_OPTION_EXTERNAL_LOGGER, &logFromMhd, nullptr,  // first, so every message takes this way
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr*>(&bind),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(settings.threads),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(settings.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(perAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(settings.idleTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemoryBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, server.get(),
        MHD_OPTION_NOTIFY_CONNECTION, &onConnection, server.get(),
        MHD_OPTION_END);
    if (!server->daemon_) return "could not listen on " + settings.address + " port " + std::to_string(settings.port);
    const auto* info = MHD_get_daemon_info(server->daemon_, MHD_DAEMON_INFO_BIND_PORT);
    server->port_ = info ? info->port : settings.port;
    server->reaper_ = std::thread([s = server.get()] { s->enforceDeadlines(); });
    for (int i = 0; i < settings.threads * kWorkersPerThread; ++i) {
        server->workers_.emplace_back([s = server.get()] { s->work(); });
    }
    return server;
}

HttpServer::~HttpServer() {
    if (reaper_.joinable()) {
        {
            std::lock_guard lock(watchMutex_);
            stopping_ = true;
        }
        stop_.notify_one();
        reaper_.join();
    }
    // Every suspended connection is answered and resumed before the daemon
    // goes, which it requires. The listening socket is ours once quiesced.
    const MHD_socket listening = daemon_ ? MHD_quiesce_daemon(daemon_) : MHD_INVALID_SOCKET;
    {
        std::lock_guard lock(jobsMutex_);
        jobsStopping_ = true;
    }
    jobsReady_.notify_all();
    for (auto& w : workers_) w.join();
    if (daemon_) MHD_stop_daemon(daemon_);
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
}

void HttpServer::handOff(std::function<void()> job) {
    {
        std::lock_guard lock(jobsMutex_);
        if (!jobsStopping_) {
            jobs_.push_back(std::move(job));
            jobsReady_.notify_one();
            return;
        }
    }
    job();  // the workers have gone: a request that came while stopping is answered here
}

void HttpServer::work() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(jobsMutex_);
            jobsReady_.wait(lock, [&] { return jobsStopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void HttpServer::connectionStarted(MHD_Connection* c, int fd) {
    std::lock_guard lock(watchMutex_);
    watched_[c] = Watched{fd, Clock::now()};
}

// libmicrohttpd tells of a closed connection before it closes the socket,
// so a socket in the map is always still this connection's.
void HttpServer::connectionClosed(MHD_Connection* c) {
    std::lock_guard lock(watchMutex_);
    watched_.erase(c);
}

void HttpServer::requestAnswering(MHD_Connection* c) {
    std::lock_guard lock(watchMutex_);
    if (auto it = watched_.find(c); it != watched_.end()) it->second.answering = true;
}

void HttpServer::requestDone(MHD_Connection* c) {
    std::lock_guard lock(watchMutex_);
    if (auto it = watched_.find(c); it != watched_.end()) it->second = Watched{it->second.fd, Clock::now()};
}

void HttpServer::enforceDeadlines() {
    std::unique_lock lock(watchMutex_);
    while (!stop_.wait_for(lock, kDeadlineCheckEvery, [&] { return stopping_; })) {
        const auto now = Clock::now();
        for (auto& [c, w] : watched_) {
            if (w.answering || now - w.since <= deadline_) continue;
            // The event loop sees the connection end and closes it; the
            // request never reached the service, so there is nothing to answer.
            ::shutdown(w.fd, SHUT_RDWR);
            w.answering = true;
        }
    }
}

}  // namespace server
