#include "server/http_server.hpp"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/log.hpp"
#include "server/request.hpp"
#include "server/validation.hpp"

namespace server {

// What every request handler needs: the service and the settings it was started with.
struct HttpContext {
    Api& api;
    const HttpSettings& settings;
};

namespace {

// Headers and the small bodies we accept fit well inside this; it also
// bounds what one connection can make the server hold.
constexpr size_t kConnectionMemoryBytes = 32 * 1024;

struct Pending {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::string body;
    bool tooLarge = false;
};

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
    MHD_Response* response =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "application/json; charset=utf-8");
    if (r.retryAfterSeconds > 0) {
        MHD_add_response_header(response, "Retry-After", std::to_string(r.retryAfterSeconds).c_str());
    }
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char* /*version*/,
                     const char* uploadData, size_t* uploadSize, void** state) {
    auto& context = *static_cast<HttpContext*>(cls);
    auto* pending = static_cast<Pending*>(*state);
    if (!pending) {
        // MHD holds it for the request's life and hands it back to onCompleted.
        pending = std::make_unique<Pending>().release();
        *state = pending;
        // A declared size over the limit is refused before a byte of it is read.
        if (auto length = value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            if (length->size() > 9 || std::stoull("0" + *length) > kMaxBodyBytes) pending->tooLarge = true;
        }
        if (!pending->tooLarge) return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (pending->body.size() + *uploadSize > kMaxBodyBytes) {
            pending->tooLarge = true;
            pending->body.clear();
        }
        if (!pending->tooLarge) pending->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        if (!pending->tooLarge) return MHD_YES;
    }

    Request request;
    request.method = method;
    request.path = url;
    request.orderBy = value(c, MHD_GET_ARGUMENT_KIND, "orderBy");
    request.limit = value(c, MHD_GET_ARGUMENT_KIND, "limit");
    request.authorization = value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
    request.body = std::move(pending->body);
    request.address = clientAddress(peerAddress(c), forwardedFor(c), context.settings.trustedProxies);
    request.bodyTooLarge = pending->tooLarge;
    const Response response = context.api.handle(request);

    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pending->started).count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", millis);
    // Never the body or the headers: they carry tokens and personal data.
    base::log(base::Level::Info, std::string(method) + " " + loggablePath(request.path) + " " +
                                     std::to_string(response.status) + " " + took + "ms");
    return send(c, response);
}

void onCompleted(void* /*cls*/, MHD_Connection* /*c*/, void** state, MHD_RequestTerminationCode /*why*/) {
    const std::unique_ptr<Pending> done(static_cast<Pending*>(*state));
    *state = nullptr;
}

void logFromMhd(void* /*cls*/, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    base::log(base::Level::Error, "http: " + text);
}

}  // namespace

std::variant<std::unique_ptr<HttpServer>, std::string> HttpServer::start(Api& api, const HttpSettings& settings) {
    std::unique_ptr<HttpServer> server(new HttpServer);
    server->settings_ = settings;
    server->context_ = std::make_unique<HttpContext>(HttpContext{api, server->settings_});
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
    server->daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &onRequest, server->context_.get(),
        MHD_OPTION_EXTERNAL_LOGGER, &logFromMhd, nullptr,  // first, so every message takes this way
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr*>(&bind),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(settings.threads),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(settings.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(settings.perAddressConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(settings.idleTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemoryBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr,
        MHD_OPTION_END);
    if (!server->daemon_) return "could not listen on " + settings.address + " port " + std::to_string(settings.port);
    const auto* info = MHD_get_daemon_info(server->daemon_, MHD_DAEMON_INFO_BIND_PORT);
    server->port_ = info ? info->port : settings.port;
    return server;
}

HttpServer::~HttpServer() {
    if (daemon_) MHD_stop_daemon(daemon_);
}

}  // namespace server
