#pragma once
// The leaderboard's documents in one SQLite file in the data directory: the
// default document store until our leaderboard server is up, and the store
// the game runs against offline. One worker thread owns the connection and
// runs the requests one at a time in the order they were made; every
// callback runs on that thread.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud_documents.hpp"
#include "platform/worker_queue.hpp"

namespace platform {

class SqliteCloudDocuments final : public CloudDocuments {
public:
    // The collection that holds one document per device.
    static constexpr const char* kDeviceCollection = "users";

    // Never returns null and never blocks on the file: the store is opened on
    // the worker, which first makes sure the document kDeviceCollection/deviceId
    // exists (with no fields when it is new), so the game's updates find it.
    // A store that does not exist yet is made by the first update or put; till
    // then a query finds nothing, and a run that writes nothing leaves no file.
    // A damaged file (it fails the integrity check or is not a store of ours)
    // is moved aside to "<file>.corrupt-<unix-millis>" with its -wal and -shm
    // and a fresh store is started, with one error line. A file that cannot be
    // used otherwise (a newer game's, an unusable folder) is left as it is, one
    // error line goes to the log and every request fails.
    [[nodiscard]] static std::unique_ptr<SqliteCloudDocuments> open(const std::filesystem::path& file, const std::string& deviceId);

    // Runs every request already made (callbacks included), then closes the
    // store: no callback of this store runs after the destructor has returned.
    ~SqliteCloudDocuments() override;
    SqliteCloudDocuments(const SqliteCloudDocuments&) = delete;
    SqliteCloudDocuments& operator=(const SqliteCloudDocuments&) = delete;

    void update(const std::string& collection, const std::string& id, Fields fields, UpdateCallback done) override;
    void query(const std::string& collection, const std::string& orderByField, bool descending, int limit,
               QueryCallback done) override;

    // Creates each document or replaces all of its fields, all in one
    // transaction: for filling a store (tests, benchmarks, imports), never
    // used by the game, whose documents come to exist only as above.
    void put(const std::string& collection, std::vector<Document> documents, UpdateCallback done);

    // Blocks until every request made before the call has run and its callback
    // has returned. Not from a callback of this store (that would wait forever;
    // it returns at once there).
    void waitUntilIdle();

private:
    struct Connection;

    SqliteCloudDocuments(std::filesystem::path file, std::string deviceId);

    WorkerQueue<Connection> worker_;
};

}  // namespace platform
