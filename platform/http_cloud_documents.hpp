#pragma once
// The leaderboard's documents on our leaderboard server, over HTTP with
// libcurl: the store the game uses when it is given a server. Only what the
// server offers is asked of it: this device's document in "users", and the
// two rankings (descending by "score" or "maxWave"). One worker thread owns
// the connection, runs the requests one at a time in the order they were
// made and runs every callback; the caller never waits for the network.
//
// An update that cannot reach the server (no connection, a timeout, a 5xx, a
// 429) is kept on the device and sent when the server answers again; its
// callback says so with ok false, so the game refreshes as for any failure.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud_documents.hpp"
#include "platform/worker_queue.hpp"

namespace platform {

class HttpCloudDocuments final : public CloudDocuments {
public:
    struct Settings {
        std::string serverUrl;           // http://host:port or https://host[/prefix]
        std::filesystem::path dataDir;   // where the token and the kept update live
        std::string deviceId;            // names this device's document
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds requestTimeout{10000};
        // Retries of a kept update wait this long at first, doubling up to the most.
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds mostRetry{120000};
    };

    // The reason a URL cannot name a server (wrong scheme, no host, a user
    // name, query or fragment in it), or nothing when it can.
    [[nodiscard]] static std::optional<std::string> checkServerUrl(std::string_view url);

    // Never blocks: the token and any kept update are read on the worker. A
    // bad URL is logged once and every request then fails.
    [[nodiscard]] static std::unique_ptr<HttpCloudDocuments> open(Settings settings);

    // Stops promptly: a transfer under way is aborted, requests not yet sent
    // get their callbacks with ok false (updates among them kept on the
    // device), and no callback runs after the destructor has returned.
    ~HttpCloudDocuments() override;
    HttpCloudDocuments(const HttpCloudDocuments&) = delete;
    HttpCloudDocuments& operator=(const HttpCloudDocuments&) = delete;

    void update(const std::string& collection, const std::string& id, Fields fields, UpdateCallback done) override;
    void query(const std::string& collection, const std::string& orderByField, bool descending, int limit,
               QueryCallback done) override;
    // GET /v1/users/<device id>/rank with the device's token.
    void places(const std::string& collection, const std::string& id, PlacesCallback done) override;

    // Blocks until every request made before the call has run and its callback
    // has returned (tests, and a program about to exit). Returns at once on
    // the worker itself.
    void waitUntilIdle();
    // The same, waiting at most `within`; false when requests were still
    // under way then (a program that exits lets them finish if they are quick).
    bool waitUntilIdle(std::chrono::milliseconds within);

private:
    // The worker's connection and what it keeps of the device's state.
    struct Client;

    explicit HttpCloudDocuments(Settings settings);

    Settings settings_;
    std::atomic<bool> aborting_{false};  // read by transfers under way; set once, by the destructor
    std::unique_ptr<WorkerQueue<Client>> worker_;  // last: it starts once everything above is ready
};

}  // namespace platform
