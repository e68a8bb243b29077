// grisk-server: the online leaderboard service. Serves until SIGINT or
// SIGTERM; `hide` takes one document out of the rankings (named by its device id
// or its public id) and exits; `backup` copies a SQLite store, also while
// another process serves it.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "base/log.hpp"
#include "server/api.hpp"
#include "server/http_server.hpp"
#include "server/options.hpp"
#include "server/sqlite_store.hpp"
#include "server/store.hpp"
#include "server/tokens.hpp"

namespace {

// Returns the process's exit status: 1 when the store or the listener cannot start, 0 after a stop
// signal.
int serve(const server::ServeCommand& cmd) {
    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    // Sized by the number of HTTP threads; hide() has one caller and asks for 1.
    auto opened = server::openStore(cmd.db, cmd.http.threads);
    if (auto* e = std::get_if<server::StoreError>(&opened)) {
        base::log(base::Level::Error, "cannot open the store: " + e->message);
        return 1;
    }
    auto& store = *std::get<std::unique_ptr<server::Store>>(opened);
    server::Api api(store, cmd.limits);
    auto started = server::HttpServer::start(api, cmd.http);
    if (auto* why = std::get_if<std::string>(&started)) {
        base::log(base::Level::Error, *why);
        return 1;
    }
    auto& http = *std::get<std::unique_ptr<server::HttpServer>>(started);
    // Tests and scripts read the port from this line when they asked for port 0.
    std::cout << "grisk-server listening on " << cmd.http.address << ":" << http.port() << std::endl;

    int signal = 0;
    // The main thread sleeps here while MHD's threads serve, until either signal arrives.
    sigwait(&stop, &signal);
    base::log(base::Level::Info, "stopping");
    // Locals are destroyed in reverse order: the HTTP server stops first, then the Api goes, then
    // the store. Keep their declarations in this order, or request threads could use an object
    // already destroyed.
    return 0;
}

int hide(const server::HideCommand& cmd) {
    auto opened = server::openStore(cmd.db, 1);
    if (auto* e = std::get_if<server::StoreError>(&opened)) {
        base::log(base::Level::Error, "cannot open the store: " + e->message);
        return 1;
    }
    const auto hidden = std::get<std::unique_ptr<server::Store>>(opened)->hide(cmd.deviceId);
    if (auto* e = std::get_if<server::StoreError>(&hidden)) {
        base::log(base::Level::Error, "hiding failed: " + e->message);
        return 1;
    }
    if (!std::get<bool>(hidden)) {
        std::cerr << "no document with that device id or public id\n";
        return 1;
    }
    std::cout << "hidden\n";
    return 0;
}

int backup(const server::BackupCommand& cmd) {
    if (auto e = server::backupSqliteStore(cmd.db, cmd.file)) {
        std::cerr << "grisk-server: backup failed: " << e->message << "\n";
        return 1;
    }
    std::cout << "copied " << cmd.db << " to " << cmd.file << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (!server::initTokens()) {
        base::log(base::Level::Error, "libsodium could not start");
        return 1;
    }
    const auto parsed = server::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* why = std::get_if<std::string>(&parsed)) {
        std::cerr << "grisk-server: " << *why << "\n" << server::usage();
        return 2;
    }
    if (std::holds_alternative<server::HelpCommand>(parsed)) {
        std::cout << server::help();
        return 0;
    }
    if (auto* h = std::get_if<server::HideCommand>(&parsed)) return hide(*h);
    if (auto* b = std::get_if<server::BackupCommand>(&parsed)) return backup(*b);
    return serve(std::get<server::ServeCommand>(parsed));
}
