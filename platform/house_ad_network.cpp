/*
 * Plays one house ad at a time as a small state machine that tick() advances. A call to show()
 * leaves behind either a pending request or a decline. The next tick ends an ad whose time is up
 * or starts the pending one with the next creative, and then tells the listener what happened. The
 * time given to tick() is the sole clock, so an ad neither starts nor ends between ticks.
 */
#include "platform/house_ad_network.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/error_log.hpp"

namespace platform {

namespace {

// Returns the empty list as well as logging, so each failed check in loadCreatives() can end with
// a single return.
std::vector<HouseAdNetwork::Creative> badCreatives(const std::filesystem::path& file, const std::string& why) {
    logError("house ad creatives " + file.string() + ": " + why + "; no house ads will be shown");
    return {};
}

}  // namespace

HouseAdNetwork::HouseAdNetwork() : HouseAdNetwork(builtInCreatives()) {}

HouseAdNetwork::HouseAdNetwork(std::vector<Creative> creatives) : creatives_(std::move(creatives)) {}

std::vector<HouseAdNetwork::Creative> HouseAdNetwork::builtInCreatives() {
    return {{"The Shop Is Open", "New lights and charms to keep the dark at bay."}};
}

std::vector<HouseAdNetwork::Creative> HouseAdNetwork::loadCreatives(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return badCreatives(file, "cannot be read");

    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before any member is looked up.
    const auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return badCreatives(file, "not valid JSON");
    if (!doc.is_object() || !doc.contains("creatives") || !doc["creatives"].is_array()) {
        return badCreatives(file, "expected an object with a \"creatives\" array");
    }

    std::vector<Creative> creatives;
    const auto& list = doc["creatives"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (!entry.is_object() || !entry.contains("title") || !entry["title"].is_string() || !entry.contains("text") ||
            !entry["text"].is_string()) {
            // One bad entry rejects the whole file, including the good entries before it.
            return badCreatives(file,
                                "creative " + std::to_string(i) + " needs a string \"title\" and a string \"text\"");
        }
        creatives.push_back({entry["title"].get<std::string>(), entry["text"].get<std::string>()});
    }
    return creatives;
}

void HouseAdNetwork::setCreatives(std::vector<Creative> creatives) {
    creatives_ = std::move(creatives);
    // A new list starts from its first creative. An ad already on screen is unaffected, since it
    // holds its own copy of the texts.
    nextCreative_ = 0;
}

void HouseAdNetwork::setDurationSeconds(double seconds) {
    // NaN compares false with everything, so the range test alone would let it through.
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        logError("house ad duration must be a positive number of seconds, got " + std::to_string(seconds) +
                 "; keeping " + std::to_string(duration_));
        return;
    }
    duration_ = seconds;
}

void HouseAdNetwork::initialize(const std::string&, bool) { readyPending_ = true; }

void HouseAdNetwork::show() { show(kDefaultPlacement); }

void HouseAdNetwork::show(const std::string& placementId) {
    notifyShowRequested(placementId);
    // A request that tick() has not picked up yet blocks too: two calls before one tick give one
    // ad and one decline.
    if (showing_ || requested_) {
        declined_.push_back("Ad already showing");
    } else {
        requested_ = placementId;
    }
}

void HouseAdNetwork::tick(double realNowSeconds) {
    if (!std::isfinite(realNowSeconds)) {
        // Once is enough: a broken clock would otherwise print every frame.
        if (!reportedBadClock_) {
            logError("house ads were ticked with a non-finite time; ignoring such ticks");
            reportedBadClock_ = true;
        }
        return;
    }

    // State moves first and the listener hears about it afterwards, so a
    // listener that calls show() from a callback sees a consistent network.
    struct Event {
        enum Kind { Ready, Error, Started, Finished } kind;
        std::string text;
    };
    std::vector<Event> events;

    if (readyPending_) {
        readyPending_ = false;
        // With no creatives the pending flag is still used up, so filling the list later brings no
        // ready report without another initialize().
        if (!creatives_.empty()) events.push_back({Event::Ready, kDefaultPlacement});
    }
    // Declined requests were made while the current ad was up, so they come
    // before its end.
    for (auto& message : declined_) events.push_back({Event::Error, std::move(message)});
    declined_.clear();

    if (showing_) {
        // A clock that steps back counts as no time passed. A 3 s ad started at 10.0 has 0.5 s
        // left at 12.5 and ends at the first tick from 13.0 on.
        const double elapsed = std::max(0.0, realNowSeconds - showing_->startedAt);
        if (elapsed >= showing_->duration) {
            events.push_back({Event::Finished, std::move(showing_->placement)});
            showing_.reset();
        } else {
            showing_->view.secondsLeft = showing_->duration - elapsed;
        }
    }

    if (requested_ && !showing_) {
        std::string placement = std::move(*requested_);
        requested_.reset();
        if (creatives_.empty()) {
            events.push_back({Event::Error, "No fill for placement " + placement});
        } else {
            const Creative& c = creatives_[nextCreative_ % creatives_.size()];
            nextCreative_ = (nextCreative_ + 1) % creatives_.size();
            // The duration is copied into the ad, so a later setDurationSeconds() leaves this one
            // alone.
            showing_ = Showing{placement, Interstitial{c.title, c.text, duration_}, realNowSeconds, duration_};
            events.push_back({Event::Started, std::move(placement)});
        }
    }

    // The events are local, so a show() made from a callback changes only the members and is dealt
    // with at the next tick.
    for (const auto& e : events) {
        // Re-read each time: a callback may swap or clear the listener.
        if (!listener_) continue;
        switch (e.kind) {
            case Event::Ready:
                listener_->onAdReady(e.text);
                break;
            case Event::Error:
                listener_->onAdError(e.text);
                break;
            case Event::Started:
                listener_->onAdStarted(e.text);
                break;
            case Event::Finished:
                listener_->onAdFinished(e.text, ShowResult::Finished);
                break;
        }
    }
}

}  // namespace platform
