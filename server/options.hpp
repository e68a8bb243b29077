// grisk-server's command line: serve (the default), hide a document, or
// copy a SQLite store while it serves.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "server/api.hpp"
#include "server/http_server.hpp"

namespace server {

struct ServeCommand {
    std::string db = "grisk-server.db";
    HttpSettings http;
    Limits limits;
};

struct HideCommand {
    std::string db = "grisk-server.db";
    std::string deviceId;  // or the public id the rankings show
};

struct BackupCommand {
    std::string db = "grisk-server.db";
    std::string file;
};

struct HelpCommand {};

// The command, or what was wrong with the arguments (exit code 2, with the usage).
[[nodiscard]] std::variant<ServeCommand, HideCommand, BackupCommand, HelpCommand, std::string> parseCommandLine(
    const std::vector<std::string>& args);

// The usage lines, for a refusal.
[[nodiscard]] std::string usage();

// The usage and every option with what it does and its default, for --help.
[[nodiscard]] std::string help();

}  // namespace server
