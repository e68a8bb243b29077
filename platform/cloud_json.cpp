/*
 * Turns fields into JSON text and a parsed JSON object back into fields, keeping integers and
 * doubles apart both ways.
 */
#include "platform/cloud_json.hpp"

#include <cstdint>
#include <limits>

namespace platform {

std::optional<std::string> fieldsAsJson(const Fields& fields) {
    nlohmann::json object = nlohmann::json::object();
    // Each value is stored under its own type: the integer 12 is written as 12, the double 12.0 as
    // 12.0.
    for (const auto& [name, value] : fields)
        std::visit([&, &key = name](const auto& v) { object[key] = v; }, value);
    // dump() throws on text that is not valid UTF-8.
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

Fields fieldsFromJson(const nlohmann::json& object, std::string_view skip) {
    Fields fields;
    if (!object.is_object()) return fields;
    for (const auto& [name, value] : object.items()) {
        if (name == skip) continue;
        // Booleans, nulls, arrays and nested objects match no branch and are dropped without an
        // error.
        if (value.is_string()) {
            fields.emplace(name, value.get<std::string>());
        } else if (value.is_number_unsigned()) {
            // Past int64 a count is only a magnitude; the reader then finds no 32-bit integer in it.
            const auto u = value.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                fields.emplace(name, static_cast<int64_t>(u));
            else
                fields.emplace(name, static_cast<double>(u));
        } else if (value.is_number_integer()) {
            // Negative integers end up here. The unsigned test must come first, because
            // is_number_integer() is true for unsigned values too.
            fields.emplace(name, value.get<int64_t>());
        } else if (value.is_number_float()) {
            fields.emplace(name, value.get<double>());
        }
    }
    return fields;
}

}  // namespace platform
