// Runs the real grisk-server binary on 127.0.0.1 with a free port for a
// test, and the throwaway databases it stores into: a SQLite file in a
// temporary folder, or a fresh database in the PostgreSQL cluster that
// scripts/test starts (GRISK_TEST_PG_URL).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace server_test {

using TempDir = testing_support::TempDir;

inline const char* postgresUrl() {
    const char* url = std::getenv("GRISK_TEST_PG_URL");
    return url && *url ? url : nullptr;
}

// A database of its own in the test cluster, dropped at the end; `url` is
// what --db takes.
class PostgresDatabase {
public:
    PostgresDatabase() {
        const std::string admin = postgresUrl();
        std::random_device rd;
        name_ = "grisk_test_" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 1000000000);
        // A later dbname in the query wins over the URL's own.
        url = admin + (admin.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name_;
        exec(admin, "CREATE DATABASE " + name_);
    }
    ~PostgresDatabase() { exec(postgresUrl(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;
    std::string url;

    // Cuts every connection to the database and refuses new ones, as an
    // outage does; false lets them in again.
    void refuseConnections(bool refuse) {
        exec(postgresUrl(), "ALTER DATABASE " + name_ + " ALLOW_CONNECTIONS " + (refuse ? "false" : "true"));
        if (refuse) {
            exec(postgresUrl(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name_ + "'");
        }
    }

private:
    static void exec(const std::string& url, const std::string& sql) {
        PGconn* c = PQconnectdb(url.c_str());
        PQclear(PQexec(c, sql.c_str()));
        PQfinish(c);
    }
    std::string name_;
};

// The storage a test's server uses: "sqlite" or "postgres".
class Backend {
public:
    explicit Backend(const std::string& kind) {
        if (kind == "postgres") {
            pg_ = std::make_unique<PostgresDatabase>();
            db = pg_->url;
        } else {
            db = (dir_.path / "leaderboard.db").string();
        }
    }
    std::string db;
    PostgresDatabase* postgres() { return pg_.get(); }

private:
    TempDir dir_;
    std::unique_ptr<PostgresDatabase> pg_;
};

class ServerProcess {
public:
    // Starts `grisk-server --db db --port 0 extra...` and waits for its port.
    ServerProcess(const std::string& db, const std::vector<std::string>& extra = {}) { start(db, extra); }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port = 0;

    void stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Ends the server as a crash would: no chance to finish a request.
    void crash() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Everything the server wrote to its log so far.
    std::string log() const {
        std::ifstream in(logFile_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    void start(const std::string& db, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {GRISK_SERVER_PATH, "--db", db, "--listen", "127.0.0.1", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        logFile_ = (logDir_.path / "server.log").string();
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int err = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
            ::close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The first line names the bound address; nothing else comes on stdout.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const size_t colon = line.rfind(':');
        if (line.find("listening on") != std::string::npos && colon != std::string::npos) {
            port = std::stoi(line.substr(colon + 1));
        }
    }

    TempDir logDir_;
    std::string logFile_;
    pid_t pid_ = -1;
};

}  // namespace server_test
