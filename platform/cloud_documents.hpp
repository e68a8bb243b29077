// The online leaderboard's document database as the game sees it: named
// collections of documents, each a flat map of named texts and numbers. The
// embedded SQLite store stands in for it today; a client of our own
// leaderboard server can take its place without the game changing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using FieldValue = std::variant<std::string, int64_t, double>;
using Fields = std::map<std::string, FieldValue>;

struct Document {
    std::string id;
    Fields fields;
};

// A value as the game reads it back: integers in decimal, a double without a
// fraction as an integer (12.0 gives "12"), any other double in the shortest
// decimal that reads back as the same double ("12.5"), texts as they are.
std::string textForm(const FieldValue& value);

// Collection and field names: [A-Za-z_][A-Za-z0-9_]*. They may end up in a
// query, an index name or a URL path, so nothing else is ever accepted.
bool isValidName(std::string_view name);

// Outside text (an id, a rejected name) as it may appear in a message: in
// quotes, cut short, control characters replaced, so it stays one short line.
std::string quotedForMessage(std::string_view text);

// The rules every implementation enforces before touching its data: why a
// request is refused, or nothing when it is well-formed. Document ids are
// non-empty, at most kMaxIdBytes long and hold no '/'; texts are at most
// kMaxTextBytes; doubles are finite; an update names at least one field.
inline constexpr size_t kMaxIdBytes = 1500;
inline constexpr size_t kMaxTextBytes = 1 << 20;
inline constexpr int kMaxQueryLimit = 1000;
[[nodiscard]] std::optional<std::string> checkDocument(std::string_view collection, std::string_view id, const Fields& fields);
[[nodiscard]] std::optional<std::string> checkUpdate(std::string_view collection, std::string_view id, const Fields& fields);
[[nodiscard]] std::optional<std::string> checkQuery(std::string_view collection, std::string_view orderByField, int limit);

// Requests return at once; each callback runs later on the client's own
// worker thread, never on the thread that made the request, so whoever needs
// the answer elsewhere (the game: the main thread) must hand it over. Requests
// may be made from any thread. A refused or failed request still gets its
// callback, with ok false and a reason; nothing stored has changed then.
class CloudDocuments {
public:
    struct Result {
        bool ok = false;
        std::string error;  // why not, when !ok; never holds a stored value or a credential
    };
    struct QueryResult {
        bool ok = false;
        std::string error;
        std::vector<Document> documents;
    };
    struct PlacesResult {
        bool ok = false;
        std::string error;
        std::map<std::string, int64_t> places;  // by field, 1 for the first; absent where the document is not ranked
    };
    using UpdateCallback = std::function<void(Result)>;
    using QueryCallback = std::function<void(QueryResult)>;
    using PlacesCallback = std::function<void(PlacesResult)>;

    virtual ~CloudDocuments();

    // Sets these fields of an existing document and keeps its other fields.
    // Fails for a document that does not exist: an update never creates one.
    virtual void update(const std::string& collection, const std::string& id, Fields fields, UpdateCallback done) = 0;

    // At most `limit` documents that hold `orderByField`, ordered by its value
    // (numbers by value, integers and doubles alike, below all texts, which
    // order by their bytes), ties by document id in the same direction.
    // Documents without the field are left out.
    virtual void query(const std::string& collection, const std::string& orderByField, bool descending, int limit,
                       QueryCallback done) = 0;

    // Where this device's own document `id` stands in each descending
    // ranking the store keeps, as the store ranks. A store that keeps no
    // rankings of its own fails, at once and on the caller's thread.
    virtual void places(const std::string& collection, const std::string& id, PlacesCallback done);
};

}  // namespace platform
