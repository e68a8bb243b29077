/*
 * Answers HTTP requests from maps held in memory, so client code can be tested over a real socket.
 * handle() gathers a request's body over several calls, records the request, waits while hold() is
 * on, and then lets serve() work out the answer. Registering issues a token, and an update is
 * accepted only with the token of the device it names. Test threads and connection threads share
 * this state behind one mutex, and a condition variable wakes held requests. Check running()
 * before using url(), since a failed start does not throw.
 */
#pragma once
// A small stand-in for the leaderboard server at the HTTP boundary, on
// 127.0.0.1: registers devices, updates their documents behind their tokens,
// ranks them, and records every request it was sent. A test can make it
// answer every request with one status, or hold requests until it lets go.

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::testing_support {

class FakeLeaderboardServer {
public:
    struct Request {
        std::string method;
        std::string target;  // path and, for a ranking, "?orderBy=..&limit=.."
        std::string authorization;
        std::string body;
    };

    // Port 0 takes a free one; a given port serves a server started again.
    // No SO_REUSEPORT: a port shared with another test's server would split
    // the connections between the two.
    explicit FakeLeaderboardServer(uint16_t port = 0) {
        // Binding to the loopback address keeps the server unreachable from other machines. The
        // daemon starts in the constructor body, when the members below are already initialised,
        // because a request may arrive at once on another thread.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Each connection gets its own thread, so a request blocked by hold() does not stop the
        // others from being received and recorded.
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, port, nullptr,
                                   nullptr, &FakeLeaderboardServer::handle, this, MHD_OPTION_SOCK_ADDR, &addr,
                                   MHD_OPTION_NOTIFY_COMPLETED,
                                   &FakeLeaderboardServer::completed, this, MHD_OPTION_END);
        // With port 0 the system picks the number, so it has to be asked for after the start. If
        // the start failed, for instance because the port is taken, daemon_ stays null and port_
        // stays 0.
        if (daemon_) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    // Held requests must be let go first: stopping the daemon waits for the connection threads,
    // and one still waiting on released_ would never end.
    ~FakeLeaderboardServer() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    FakeLeaderboardServer(const FakeLeaderboardServer&) = delete;
    FakeLeaderboardServer& operator=(const FakeLeaderboardServer&) = delete;

    bool running() const { return daemon_ != nullptr; }
    uint16_t port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Returns a copy made under the lock, so the caller can walk through it while further requests
    // are being recorded.
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t count(const std::string& method) {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                 [&](const Request& r) { return r.method == method; }));
    }
    // The stored document of a device, or nothing when it is not registered.
    std::optional<nlohmann::json> document(const std::string& deviceId) {
        std::lock_guard lock(mutex_);
        const auto it = documents_.find(deviceId);
        if (it == documents_.end()) return std::nullopt;
        return it->second;
    }
    // A device registered earlier whose token this test never sees.
    void registerElsewhere(const std::string& deviceId, nlohmann::json fields = nlohmann::json::object()) {
        // The token is stored but handed to nobody. Registering the same id over HTTP then gives
        // 409, and an update with another device's token gives 403.
        std::lock_guard lock(mutex_);
        documents_[deviceId] = std::move(fields);
        tokens_[newToken()] = deviceId;
    }
    // Every request gets this answer instead, until cleared with status 0.
    void answerAll(int status, std::string body = R"({"error":"forced"})", std::string retryAfter = "") {
        // The answer is chosen when a request is served, not when it arrives, so a request held at
        // this moment gets the new answer once it is released.
        std::lock_guard lock(mutex_);
        forcedStatus_ = status;
        forcedBody_ = std::move(body);
        forcedRetryAfter_ = std::move(retryAfter);
    }
    // Held requests get no answer until released (or the server stops).
    void hold(bool on) {
        {
            std::lock_guard lock(mutex_);
            holding_ = on;
        }
        // Notifying after a change to true is harmless: the waiting threads test holding_ again
        // and go back to sleep.
        released_.notify_all();
    }

    // Waits (boundedly) until `ready` holds; false when it never did.
    template <class Ready>
    static bool eventually(Ready ready, std::chrono::milliseconds within = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + within;
        // The condition is tested at least once, even with a zero limit. It runs without the lock,
        // so it may call count(), requests() or document(), which take the lock themselves.
        while (!ready()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    struct Answer {
        int status;
        std::string body;
        std::string retryAfter;
    };

    // Needs the lock, since it changes issued_. The counter padded to 64 hex digits plus the
    // closing zero fills the 65 bytes exactly; the first token is 63 zeros and a 1.
    std::string newToken() {
        char buf[65];
        std::snprintf(buf, sizeof buf, "%064x", ++issued_);
        return buf;
    }

    static nlohmann::json error(const char* why) { return {{"error", why}}; }

    // Under the lock.
    Answer serve(const Request& r) {
        // Comes before any route, so a forced answer changes no document: a registration refused
        // this way can be sent again later and still get 201.
        if (forcedStatus_) return {forcedStatus_, forcedBody_, forcedRetryAfter_};
        // With exceptions turned off, malformed text gives a discarded value that is not an
        // object, so the POST and PATCH checks below turn it into a 400.
        const auto body = nlohmann::json::parse(r.body, nullptr, false);
        if (r.method == "POST" && r.target == "/v1/devices") {
            if (!body.is_object() || !body.contains("id") || !body["id"].is_string())
                return {400, error("bad id").dump(), ""};
            const std::string id = body["id"];
            // A second registration leaves the first document and its token as they were.
            if (documents_.count(id)) return {409, error("already registered").dump(), ""};
            documents_[id] = nlohmann::json::object();
            const std::string token = newToken();
            tokens_[token] = id;
            return {201, nlohmann::json{{"token", token}}.dump(), ""};
        }
        if (r.method == "PATCH" && r.target.rfind("/v1/users/", 0) == 0) {
            // Skips the 10 characters of "/v1/users/", and further down 7 for "Bearer ". The
            // checks run from the token to its owner to the body: device a's token on b's document
            // gives 403 even when the body is bad as well.
            const std::string id = r.target.substr(10);
            if (r.authorization.rfind("Bearer ", 0) != 0) return {401, error("no token").dump(), ""};
            const auto owner = tokens_.find(r.authorization.substr(7));
            if (owner == tokens_.end()) return {401, error("unknown token").dump(), ""};
            if (owner->second != id) return {403, error("not yours").dump(), ""};
            if (!documents_.count(id)) return {404, error("no such document").dump(), ""};
            if (!body.is_object() || body.empty()) return {400, error("bad body").dump(), ""};
            // Merges field by field, so fields absent from the body keep their stored values.
            for (const auto& [name, value] : body.items()) documents_[id][name] = value;
            return {200, nlohmann::json{{"document", documents_[id]}}.dump(), ""};
        }
        // The "?" is there because handle() has already appended the query to the target of a GET.
        if (r.method == "GET" && r.target.rfind("/v1/users?", 0) == 0) {
            const std::string field = orderBy_;
            std::vector<std::pair<std::string, nlohmann::json>> ranked;
            for (const auto& [id, doc] : documents_)
                if (doc.contains(field)) ranked.emplace_back(id, doc);
            // Highest value first. Documents with equal values keep the map's order, which is by
            // device id, so a tie always ranks the same way.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [&](const auto& a, const auto& b) { return a.second[field] > b.second[field]; });
            if (ranked.size() > limit_) ranked.resize(limit_);
            nlohmann::json documents = nlohmann::json::array();
            for (auto& [id, doc] : ranked) {
                nlohmann::json entry = doc;
                // The ranking shows a name made from a hash of the device id, so a client cannot
                // find itself in the list by its own id.
                entry["id"] = "public-" + std::to_string(std::hash<std::string>{}(id));
                documents.push_back(entry);
            }
            return {200, nlohmann::json{{"documents", documents}}.dump(), ""};
        }
        return {404, error("no route").dump(), ""};
    }

    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* upload, size_t* uploadSize, void** state) {
        auto* server = static_cast<FakeLeaderboardServer*>(self);
        // The library calls this function several times for one request: first with an empty state
        // and only the headers, then once for each piece of the body, and at last with no upload
        // data. The string made here collects the body between those calls, and completed() frees
        // it.
        if (!*state) {
            *state = std::make_unique<std::string>().release();
            return MHD_YES;
        }
        auto* body = static_cast<std::string*>(*state);
        // Setting the size to zero tells the library that the whole piece was taken; otherwise it
        // would offer the same bytes again.
        if (*uploadSize) {
            body->append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        Request request{method, url, "", *body};
        if (const char* auth = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Authorization"))
            request.authorization = auth;
        Answer answer;
        {
            std::unique_lock lock(server->mutex_);
            if (request.method == "GET") {
                const char* order = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "orderBy");
                const char* limit = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "limit");
                server->orderBy_ = order ? order : "";
                server->limit_ = limit ? static_cast<size_t>(std::atoi(limit)) : 0;
                // The library passes the path without its query, so the query is rebuilt here in a
                // fixed order. A missing limit becomes 0, which gives an empty ranking.
                request.target += "?orderBy=" + server->orderBy_ + "&limit=" + std::to_string(server->limit_);
            }
            // Recorded before the wait, so a test can see that a held request has arrived. The
            // wait gives up the mutex meanwhile, which keeps requests(), hold() and other
            // connections working.
            server->requests_.push_back(request);
            server->released_.wait(lock, [server] { return !server->holding_; });
            answer = server->serve(request);
        }
        // The library must copy the body, because answer is destroyed on return while the reply
        // may still be going out.
        MHD_Response* response =
            MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(response, "Content-Type", "application/json");
        if (!answer.retryAfter.empty()) MHD_add_response_header(response, "Retry-After", answer.retryAfter.c_str());
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
        // Gives up only this function's reference; a queued response keeps its own until it has
        // been sent.
        MHD_destroy_response(response);
        return queued;
    }

    static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        // The temporary owner deletes the body string at the end of this statement. A state that
        // is still null is fine, as deleting null does nothing.
        std::unique_ptr<std::string>(static_cast<std::string*>(*state));
        *state = nullptr;
    }

    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    std::vector<Request> requests_;
    std::map<std::string, nlohmann::json> documents_;
    std::map<std::string, std::string> tokens_;  // token -> device id
    unsigned issued_ = 0;
    int forcedStatus_ = 0;
    std::string forcedBody_;
    std::string forcedRetryAfter_;
    std::string orderBy_;
    size_t limit_ = 0;
};

}  // namespace platform::testing_support
