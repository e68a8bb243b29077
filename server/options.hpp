// grisk-server's command line: serve (the default) or hide a document.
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

struct HelpCommand {};

// The command, or the reason the arguments are not one (exit code 2).
[[nodiscard]] std::variant<ServeCommand, HideCommand, HelpCommand, std::string> parseCommandLine(
    const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace server
