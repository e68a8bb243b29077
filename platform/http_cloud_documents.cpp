#include "platform/http_cloud_documents.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/cloud_device_files.hpp"
#include "platform/cloud_json.hpp"
#include "platform/error_log.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsers = "users";
constexpr std::array<std::string_view, 4> kDocumentFields = {"nick", "country", "score", "maxWave"};
constexpr std::array<std::string_view, 2> kRankingFields = {"score", "maxWave"};
constexpr int kMostRankedByServer = 100;
constexpr size_t kMostDeviceIdBytes = 128;
// A hundred ranked documents of short fields are a few kilobytes; a server
// that sends far more is not ours, and the game must not hold it.
constexpr size_t kMostAnswerBytes = 1 << 20;
// A Retry-After past this is a misconfigured server, not a plan to wait on.
constexpr std::chrono::seconds kMostRetryAfter{3600};
constexpr const char* kKept = "kept until the server can be reached";

// The id is pasted unescaped into the request path, so it may hold only characters that need no
// escaping there.
bool isDeviceIdForServer(std::string_view id) {
    if (id.empty() || id.size() > kMostDeviceIdBytes) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What came back from one request.
struct Answer {
    bool reached = false;  // an HTTP status arrived
    long status = 0;
    std::string body;
    std::string why;  // the transfer's failure, when !reached
    std::chrono::seconds retryAfter{0};

    // Something in between answered, not the service, which always answers
    // in JSON and never redirects: a captive portal's page, a proxy's redirect,
    // or (set by the caller) a 2xx that lacks what the service sends with it.
    bool notTheService = false;

    bool fromSomethingElse() const {
        if (!reached) return false;
        if (notTheService || status / 100 == 3) return true;
        const auto j = json();
        return !j || !j->is_object();
    }
    // Worth keeping an update for: the server may take it later.
    bool unreachable() const { return !reached || status >= 500 || status == 429 || fromSomethingElse(); }
    std::optional<nlohmann::json> json() const {
        auto j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }
    // The service's short reason ("unknown token"), or "".
    std::string error() const {
        if (auto j = json(); j && j->is_object() && j->contains("error") && (*j)["error"].is_string())
            return (*j)["error"].get<std::string>();
        return {};
    }
    // "409 \"already registered\"": the status and the server's short reason, fit for one log line.
    std::string describe() const {
        if (!reached) return why;
        std::string text = std::to_string(status);
        if (const std::string e = error(); !e.empty()) text += " " + quotedForMessage(e);
        if (fromSomethingElse()) text += ", not the leaderboard service's answer";
        return text;
    }
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMostAnswerBytes) return 0;  // ends the transfer with a write error
    body->append(data, n);
    return n;
}

// libcurl calls this during a transfer, and a non-zero return ends it. That is how the destructor
// gets out of a request without waiting for its timeout.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The request's header list, freed with it.
struct Headers {
    curl_slist* list = nullptr;
    ~Headers() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list as it was, so the old
        // pointer must be kept or the list would leak.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    }
};

CloudDocuments::Result refused(std::string why) { return {false, std::move(why)}; }

}  // namespace

// Created, used and destroyed on the worker thread only.
struct HttpCloudDocuments::Client {
    Client(const Settings& settings, const std::atomic<bool>& aborting)
        : s(settings), aborting(aborting), files(settings.dataDir), backoff(settings.firstRetry) {
        // The first failed check names the reason. The curl handle is created in the last one, so
        // it stays null when the URL or the id is unfit, and the later code relies on closedWhy to
        // keep away from it.
        if (auto why = checkServerUrl(s.serverUrl)) {
            closedWhy = "the leaderboard server URL " + quotedForMessage(s.serverUrl) + " " + *why;
        } else if (!isDeviceIdForServer(s.deviceId)) {
            closedWhy = "this device's id cannot name a document on the leaderboard server";
        } else if (!(curl = curl_easy_init())) {
            closedWhy = "the HTTP client could not start";
        }
        if (!closedWhy.empty()) {
            logError(closedWhy + "; the leaderboard is not saved this run");
            return;
        }
        // Request paths begin with a slash, so trailing ones are taken off the base to avoid a
        // double slash in the joined URL.
        base = s.serverUrl;
        while (!base.empty() && base.back() == '/') base.pop_back();
        token = files.loadToken();
        pending = files.loadPending();
        // A kept update from an earlier run goes out as soon as the server answers.
        if (pending) retryAt = Clock::now();
    }
    ~Client() {
        if (curl) curl_easy_cleanup(curl);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- the requests ---

    Result update(const std::string& collection, const std::string& id, const Fields& fields) {
        // All checks come before the kept update is touched, so a request that can't be sent
        // neither overwrites it nor gets merged into it.
        if (auto why = checkUpdate(collection, id, fields)) return refused(*why);
        if (collection != kUsers) return refused("the leaderboard server holds only the \"users\" collection");
        if (id != s.deviceId) return refused("only this device's own document can be updated");
        for (const auto& [name, value] : fields)
            if (!oneOf(kDocumentFields, name)) return refused("the leaderboard server has no field " + quotedForMessage(name));
        if (!fieldsAsJson(fields)) return refused("a text of the update is not valid UTF-8");
        if (!closedWhy.empty()) return refused(closedWhy);

        // The older kept update goes first, so the server sees the changes in order.
        if (pending) {
            // The server has just failed to take the older update, so the new fields are merged in
            // and not tried separately. A kept score 10 and nick "A" with a new score 12 become
            // score 12 and nick "A". If the older update was delivered or refused, nothing is
            // pending any more and the new one goes out alone below.
            if (const Outcome o = sendPending(); o.kind == Outcome::Kept) {
                for (const auto& [name, value] : fields) (*pending)[name] = value;
                keep();
                return refused(kKept);
            }
        }
        // Kept before it is sent, so a run killed mid-request still has it.
        pending = fields;
        keep();
        const Outcome o = sendPending();
        switch (o.kind) {
            case Outcome::Delivered:
                return {true, {}};
            case Outcome::Kept:
                // The caller hears a failure although the update is still waiting; this text is
                // what tells it apart from a refusal for good.
                return refused(kKept);
            case Outcome::Refused:
                break;
        }
        return refused(o.why);
    }

    QueryResult query(const std::string& collection, const std::string& field, bool descending, int limit) {
        if (auto why = checkQuery(collection, field, limit)) return {false, *why, {}};
        if (collection != kUsers) return {false, "the leaderboard server holds only the \"users\" collection", {}};
        if (!descending) return {false, "the leaderboard server ranks only in descending order", {}};
        if (!oneOf(kRankingFields, field))
            return {false, "the leaderboard server ranks only by \"score\" or \"maxWave\"", {}};
        if (limit > kMostRankedByServer)
            return {false, "the leaderboard server ranks at most " + std::to_string(kMostRankedByServer), {}};
        if (!closedWhy.empty()) return {false, closedWhy, {}};

        if (pending && sendPending().kind == Outcome::Kept && !lastReached)
            return {false, "the leaderboard server cannot be reached", {}};

        // The field goes into the URL unescaped, which works because it was checked above to be
        // one of the two ranking names.
        const Answer a = send("GET", "/v1/users?orderBy=" + field + "&limit=" + std::to_string(limit), nullptr, false);
        noteReach(a);
        if (!a.reached) return {false, "the leaderboard server cannot be reached (" + a.why + ")", {}};
        if (a.status != 200) return {false, "the leaderboard server refused the ranking (" + a.describe() + ")", {}};
        const auto json = a.json();
        if (!json || !json->is_object() || !json->contains("documents") || !(*json)["documents"].is_array())
            return {false, "the leaderboard server's ranking could not be read", {}};
        QueryResult result{true, {}, {}};
        for (const auto& entry : (*json)["documents"]) {
            // An entry without a text id is skipped, so one odd document does not cost the player
            // the whole ranking.
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
            // The id becomes the document's name, so it is left out of the fields.
            result.documents.push_back(Document{entry["id"].get<std::string>(), fieldsFromJson(entry, "id")});
            // The server's count is not relied on: a longer list is cut at the limit the caller
            // asked for.
            if (result.documents.size() == static_cast<size_t>(limit)) break;
        }
        return result;
    }

    PlacesResult places(const std::string& collection, const std::string& id) {
        if (collection != kUsers) return {false, "the leaderboard server holds only the \"users\" collection", {}};
        if (id != s.deviceId) return {false, "only this device's own place can be asked for", {}};
        if (!closedWhy.empty()) return {false, closedWhy, {}};
        // A kept update goes first, so the place counts it.
        if (pending) (void)sendPending();
        if (!token || tokenLost) return {false, "this device has no document on the leaderboard server yet", {}};
        const Answer a = send("GET", "/v1/users/" + s.deviceId + "/rank", nullptr, true);
        noteReach(a);
        if (!a.reached) return {false, "the leaderboard server cannot be reached (" + a.why + ")", {}};
        if (a.status != 200) return {false, "the leaderboard server refused the place (" + a.describe() + ")", {}};
        const auto json = a.json();
        if (!json || !json->is_object()) return {false, "the leaderboard server's place could not be read", {}};
        PlacesResult result{true, {}, {}};
        for (std::string_view field : kRankingFields) {
            const auto it = json->find(field);
            if (it != json->end() && it->is_number_integer() && it->get<int64_t>() >= 1)
                result.places[std::string(field)] = it->get<int64_t>();
        }
        return result;
    }

    // The worker's timer: one more try at the kept update.
    void onTimer() {
        retryAt.reset();
        if (pending && closedWhy.empty()) (void)sendPending();
    }

    std::optional<Clock::time_point> timerDue() const {
        if (!pending || tokenLost || !closedWhy.empty()) return std::nullopt;
        return retryAt;
    }

private:
    struct Outcome {
        enum Kind { Delivered, Kept, Refused } kind;
        std::string why;  // for Refused
    };

    // Sends the kept update; on anything but a refusal for good it stays kept.
    Outcome sendPending() {
        if (tokenLost) return {Outcome::Kept, {}};
        // Twice at most: once more with a new token when the server has forgotten ours.
        for (bool registeredAgain = false;; registeredAgain = true) {
            if (!token) {
                if (const Outcome o = registerDevice(); o.kind != Outcome::Delivered) {
                    if (o.kind == Outcome::Refused) dropPending(o.why);
                    return o;
                }
            }
            const auto body = fieldsAsJson(*pending);
            Answer a = send("PATCH", "/v1/users/" + s.deviceId, &*body, true);
            // The service answers an update it took with the document.
            if (a.reached && a.status / 100 == 2) {
                const auto json = a.json();
                if (a.status != 200 || !json || !json->is_object() || !json->contains("document"))
                    a.notTheService = true;
            }
            noteReach(a);
            if (a.unreachable()) {
                scheduleRetry(a);
                return {Outcome::Kept, {}};
            }
            if (a.status == 200) {
                files.clearPending();
                pending.reset();
                retryAt.reset();
                backoff = s.firstRetry;
                return {Outcome::Delivered, {}};
            }
            if (a.status == 401 && a.error() == "unknown token" && !registeredAgain) {
                // The server has lost its store (or this device): the token is
                // worth nothing now, and a new registration gives a new one.
                logError("the leaderboard server no longer knows this device's token; registering it again");
                token.reset();
                files.clearToken();
                continue;
            }
            const std::string why = "the leaderboard server refused the update (" + a.describe() + ")";
            dropPending(why);
            return {Outcome::Refused, why};
        }
    }

    Outcome registerDevice() {
        const std::string body = nlohmann::json{{"id", s.deviceId}}.dump();
        Answer a = send("POST", "/v1/devices", &body, false);
        const auto json = a.json();
        const bool gotToken = json && json->is_object() && json->contains("token") && (*json)["token"].is_string() &&
                              isDeviceToken((*json)["token"].get<std::string>());
        // The service answers a registration with a token or refuses it.
        if (a.reached && a.status / 100 == 2 && !gotToken) a.notTheService = true;
        noteReach(a);
        if (a.unreachable()) {
            scheduleRetry(a);
            return {Outcome::Kept, {}};
        }
        if (a.status == 409) {
            // The server hands a token out once; asking again cannot help, so the update waits.
            tokenLost = true;
            logError("the leaderboard server already knows this device but its token is lost; "
                     "leaderboard updates stay on the device");
            return {Outcome::Kept, {}};
        }
        if (!gotToken)
            return {Outcome::Refused, "the leaderboard server did not register this device (" + a.describe() + ")"};
        token = (*json)["token"].get<std::string>();
        if (auto why = files.saveToken(*token))
            logError("cannot save the leaderboard token to " + files.tokenFile().string() + " (" + *why +
                     "); it lasts this run only");
        return {Outcome::Delivered, {}};
    }

    void keep() {
        // The copy in memory stays valid when the write fails, so sending goes on and only a
        // restart would lose the update.
        if (auto why = files.savePending(*pending))
            logError("cannot keep the leaderboard update in " + files.pendingFile().string() + " (" + *why +
                     "); it lasts this run only");
    }

    void dropPending(const std::string& why) {
        logError(why + "; the update is dropped");
        files.clearPending();
        pending.reset();
        retryAt.reset();
    }

    void scheduleRetry(const Answer& a) {
        // Waits for the longer of our own backoff and the server's wish. With a backoff of 2 s and
        // a Retry-After of 30 s the try comes after 30 s and the backoff grows to 4 s, if
        // mostRetry allows it. A Retry-After of 7200 s counts as 3600 s. mostRetry limits only the
        // doubling, so a Retry-After can lead to a longer wait.
        const auto wait = std::max<std::chrono::milliseconds>(backoff, std::min(a.retryAfter, kMostRetryAfter));
        retryAt = Clock::now() + wait;
        backoff = std::min(backoff * 2, s.mostRetry);
    }

    // One line when the server goes out of reach and one when it is back, not one per try.
    void noteReach(const Answer& a) {
        // This records whether any HTTP status arrived, while the log lines below follow
        // unreachable(): a 503 sets lastReached to true and still counts as out of reach for the
        // log.
        lastReached = a.reached;
        // A transfer cut short by our own shutdown says nothing about the server, so it is not
        // logged.
        if (aborting.load()) return;
        if (a.unreachable() && !outOfReach) {
            outOfReach = true;
            logError("the leaderboard server cannot be reached or is busy (" + a.describe() +
                     "); updates wait on the device");
        } else if (!a.unreachable() && outOfReach) {
            outOfReach = false;
            logError("the leaderboard server answers again");
        }
    }

    Answer send(const char* method, const std::string& path, const std::string* body, bool withToken) {
        Answer a;
        // Once the store is closing, the jobs still queued fail here at once. Their callbacks run
        // without network waits, and an update among them has already been kept on disk.
        if (aborting.load()) {
            a.why = "the store is closing";
            return a;
        }
        // Reset keeps the open connection, so the next request to the server reuses it.
        curl_easy_reset(curl);
        // libcurl does not copy the header list, so it has to live until the transfer is over.
        Headers headers;
        headers.add("Accept: application/json");
        if (body) headers.add("Content-Type: application/json");
        headers.add("Expect:");  // small bodies go at once, without a round trip first
        if (withToken) headers.add("Authorization: Bearer " + *token);
        const std::string url = base + path;
        std::array<char, CURL_ERROR_SIZE> error{};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Without this libcurl may use signals for its timeouts, which does not work in a program
        // with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s.requestTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
        // The progress callback is off by default; without this line checkAbort would not be
        // called.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &aborting);
        if (body) {
            // The body is not copied either, so the caller's string must outlast the transfer.
            // Setting it also turns the request into a POST.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
        // PATCH needs its name set by hand, because the body options above would send it as a
        // POST.
        if (std::string_view(method) != "GET" && std::string_view(method) != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        const CURLcode rc = curl_easy_perform(curl);
        // Nothing of the request (its token, its body) outlives it in the handle.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        if (rc != CURLE_OK) {
            // libcurl does not fill the buffer for each failure, so the general text for the code
            // stands in when it is empty.
            a.why = error[0] ? std::string(error.data()) : curl_easy_strerror(rc);
            // Part of an answer may have arrived before the failure; it is thrown away so that
            // nobody parses half a document.
            a.body.clear();
            return a;
        }
        // Any status counts as reached, even a 500; unreachable() decides which of them are worth
        // another try.
        a.reached = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
        curl_off_t retryAfter = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
            a.retryAfter = std::chrono::seconds(retryAfter);
        return a;
    }

    // Both references point into the store, which stays alive long enough because its destructor
    // joins the worker.
    const Settings& s;
    const std::atomic<bool>& aborting;
    CloudDeviceFiles files;
    CURL* curl = nullptr;
    std::string base;
    std::string closedWhy;  // why every request fails, when set
    std::optional<std::string> token;
    bool tokenLost = false;
    // The update not yet delivered. keep() writes the same fields to disk, so a change here needs
    // a keep() or a clearPending() beside it.
    std::optional<Fields> pending;
    std::optional<Clock::time_point> retryAt;
    std::chrono::milliseconds backoff;
    bool outOfReach = false;
    bool lastReached = true;
};

std::optional<std::string> HttpCloudDocuments::checkServerUrl(std::string_view url) {
    // Checked before parsing, as the URL is later quoted in log lines and joined with paths as
    // plain text.
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return std::string("holds a space, a control or a non-ASCII character");
    }
    if (!url.starts_with("http://") && !url.starts_with("https://")) return std::string("is not http:// or https://");
    CURLU* parsed = curl_url();
    if (!parsed) return std::string("cannot be read");
    std::optional<std::string> why;
    const std::string text(url);
    if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        why = "is not a URL";
    } else {
        // curl_url_get hands out an allocated string, which has to go back through curl_free. A
        // query or a fragment is refused because request paths are appended to the end of this URL
        // and would become part of it.
        auto has = [parsed](CURLUPart part) {
            char* value = nullptr;
            const bool present = curl_url_get(parsed, part, &value, 0) == CURLUE_OK && value && *value;
            curl_free(value);
            return present;
        };
        if (!has(CURLUPART_HOST)) why = "names no host";
        else if (has(CURLUPART_USER) || has(CURLUPART_PASSWORD)) why = "holds a user name or password";
        else if (has(CURLUPART_QUERY) || has(CURLUPART_FRAGMENT)) why = "holds a query or a fragment";
    }
    curl_url_cleanup(parsed);
    return why;
}

std::unique_ptr<HttpCloudDocuments> HttpCloudDocuments::open(Settings settings) {
    // libcurl's global set-up is counted: each store takes its share here, on
    // the caller's thread before any worker runs, and gives it back when it goes.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return std::unique_ptr<HttpCloudDocuments>(new HttpCloudDocuments(std::move(settings)));
}

HttpCloudDocuments::HttpCloudDocuments(Settings settings)
    : settings_(std::move(settings)),
      worker_(std::make_unique<WorkerQueue<Client>>([this] { return std::make_unique<Client>(settings_, aborting_); })) {}

HttpCloudDocuments::~HttpCloudDocuments() {
    aborting_ = true;
    worker_.reset();  // requests not yet sent still get their callbacks
    curl_global_cleanup();
}

void HttpCloudDocuments::update(const std::string& collection, const std::string& id, Fields fields,
                                UpdateCallback done) {
    worker_->post([collection, id, fields = std::move(fields), done = std::move(done)](Client& c) {
        Result r = c.update(collection, id, fields);
        if (done) done(std::move(r));
    });
}

void HttpCloudDocuments::query(const std::string& collection, const std::string& orderByField, bool descending,
                               int limit, QueryCallback done) {
    worker_->post([collection, orderByField, descending, limit, done = std::move(done)](Client& c) {
        QueryResult r = c.query(collection, orderByField, descending, limit);
        if (done) done(std::move(r));
    });
}

void HttpCloudDocuments::places(const std::string& collection, const std::string& id, PlacesCallback done) {
    worker_->post([collection, id, done = std::move(done)](Client& c) {
        PlacesResult r = c.places(collection, id);
        if (done) done(std::move(r));
    });
}

void HttpCloudDocuments::waitUntilIdle() { (void)worker_->waitUntilIdle(); }

bool HttpCloudDocuments::waitUntilIdle(std::chrono::milliseconds within) { return worker_->waitUntilIdle(within); }

}  // namespace platform
