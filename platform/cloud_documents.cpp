/*
 * Turns field values into text and decides whether a request is well-formed before a store acts on
 * it. The checks build on one another: the update check runs the document check first, and they
 * share the name rule and the quoting of rejected text. Each stops at the first broken rule and
 * returns its reason, so an empty optional means the request may proceed. Nothing here keeps state
 * between calls.
 */
#include "platform/cloud_documents.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform {

namespace {

std::string doubleText(double d) {
    // Wide enough for the fixed form of the largest finite double.
    char buf[400];
    std::to_chars_result r;
    if (std::isfinite(d) && std::trunc(d) == d) {
        // Adding 0.0 turns -0.0 into 0.0, which has no sign to print.
        r = std::to_chars(buf, buf + sizeof buf, d + 0.0, std::chars_format::fixed);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, d);
    }
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}

}  // namespace

CloudDocuments::~CloudDocuments() = default;

void CloudDocuments::places(const std::string&, const std::string&, PlacesCallback done) {
    if (done) done(PlacesResult{false, "this store keeps no rankings of its own", {}});
}

std::string quotedForMessage(std::string_view text) {
    constexpr size_t kShown = 64;
    std::string out = "\"";
    for (char c : text.substr(0, kShown)) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters, turning UTF-8 text into question marks.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    // A text of exactly 64 bytes is shown whole; one of 65 shows 64 and the dots.
    if (text.size() > kShown) out += "...";
    return out + "\"";
}

std::string textForm(const FieldValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    return doubleText(std::get<double>(value));
}

bool isValidName(std::string_view name) {
    if (name.empty()) return false;
    // Plain ASCII ranges keep the answer independent of the locale.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front())) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::optional<std::string> checkDocument(std::string_view collection, std::string_view id, const Fields& fields) {
    if (!isValidName(collection)) return "collection name " + quotedForMessage(collection) + " is not a valid name";
    if (id.empty()) return std::string("document id is empty");
    if (id.size() > kMaxIdBytes) return "document id " + quotedForMessage(id) + " is too long";
    if (id.find('/') != std::string_view::npos) return "document id " + quotedForMessage(id) + " holds a '/'";
    // The map iterates in name order, so of several bad fields the first by name is reported.
    for (const auto& [name, value] : fields) {
        if (!isValidName(name)) return "field name " + quotedForMessage(name) + " is not a valid name";
        if (const auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
            return "field " + quotedForMessage(name) + " is not a finite number";
        if (const auto* s = std::get_if<std::string>(&value); s && s->size() > kMaxTextBytes)
            return "field " + quotedForMessage(name) + " is too long";
    }
    return std::nullopt;
}

std::optional<std::string> checkUpdate(std::string_view collection, std::string_view id, const Fields& fields) {
    // An empty map passes this check, so emptiness needs its own test below.
    if (auto why = checkDocument(collection, id, fields)) return why;
    if (fields.empty()) return std::string("an update names no field");
    return std::nullopt;
}

std::optional<std::string> checkQuery(std::string_view collection, std::string_view orderByField, int limit) {
    if (!isValidName(collection)) return "collection name " + quotedForMessage(collection) + " is not a valid name";
    if (!isValidName(orderByField))
        return "order-by field " + quotedForMessage(orderByField) + " is not a valid field name";
    // Both ends are allowed: 1 and 1000 pass, 0 and 1001 are refused.
    if (limit < 1 || limit > kMaxQueryLimit)
        return "query limit " + std::to_string(limit) + " is outside 1.." + std::to_string(kMaxQueryLimit);
    return std::nullopt;
}

}  // namespace platform
