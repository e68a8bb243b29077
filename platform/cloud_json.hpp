#pragma once
// Document fields as JSON, the form the leaderboard server speaks and the
// kept update is stored in: texts as strings, integers and doubles as numbers.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "platform/cloud_documents.hpp"

namespace platform {

// The fields as a JSON object's text; nothing when a text is not valid UTF-8,
// which JSON cannot carry.
std::optional<std::string> fieldsAsJson(const Fields& fields);

// The number and text members of a JSON object as fields; members of other
// kinds (null, true, arrays) and the names in `skip` are left out, so a
// document holds only values the game can read.
Fields fieldsFromJson(const nlohmann::json& object, std::string_view skip = {});

}  // namespace platform
