/*
 * Fills the leaderboard screen from three independent requests sent at start: the kills ranking,
 * the waves ranking and the player's own places. Each answer arrives later through its listener
 * method and touches only its own labels and rows, so their order does not matter. Both rankings
 * share one routine that replaces the old rows with copies of a template, which lets a later
 * answer refresh a list already on screen. A status text per ranking tells an empty answer from a
 * failed query.
 */
#include "game/menu/top_manager.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/countries_manager.hpp"

namespace game {

namespace {

// Child `i` of a row's transform, or null (with a debug line) when the row is shorter.
template <class T>
T* rowPart(engine::Transform& t, size_t i, const char* what) {
    // The bounds test comes first because a row shorter than expected has no child to ask for a
    // component.
    if (i >= t.children().size()) {
        engine::Debug::logError(std::string("leaderboard row ") + t.gameObject().name + " has no " + what);
        return nullptr;
    }
    T* part = t.child(i).gameObject().getComponent<T>();
    if (!part) engine::Debug::logError(std::string("leaderboard row ") + t.gameObject().name + ": " + what + " missing");
    return part;
}

}  // namespace

void TopManager::start() {
    const engine::Handle<TopManager> self(*this);
    CloudStoreManager::GetTop20Players(self);
    CloudStoreManager::GetWavesTopsPlayers(self);
    CloudStoreManager::GetOwnPlaces(self);
}

void TopManager::OnSuccessOwnPlaces(std::optional<int64_t> killsPlace, std::optional<int64_t> wavesPlace) {
    const auto show = [](engine::Handle<engine::Text>& label, const std::optional<int64_t>& place) {
        // A missing place clears the label, so a number from an earlier answer does not linger;
        // place 12 reads "You: #12".
        if (label.get()) label->setText(place ? "You: #" + std::to_string(*place) : "");
    };
    show(killsOwnPlace, killsPlace);
    show(wavesOwnPlace, wavesPlace);
}

namespace {
void say(engine::Handle<engine::Text>& status, const char* what) {
    if (auto* t = status.get()) t->setText(what);
}
}  // namespace

void TopManager::OnSuccessTop10(const std::vector<UserInfo>& topPlayers) {
    Fill(playersTopLayout.get() ? &playersTopLayout->transform() : nullptr, topPlayers, "kills: ", false);
    // The empty string also wipes a message left by an earlier failure or an empty ranking.
    say(playersTopStatus, topPlayers.empty() ? kNoPlayers : "");
}

void TopManager::OnSuccessWaves(const std::vector<UserInfo>& topWavesPlayers) {
    Fill(wavesTopLayout.get() ? &wavesTopLayout->transform() : nullptr, topWavesPlayers, "waves: ", true);
    say(wavesTopStatus, topWavesPlayers.empty() ? kNoPlayers : "");
}

// The rows of an earlier answer stay: they are still the last known rankings.
void TopManager::OnFailureTop10() {
    // Only a list without rows shows the message; a missing layout shows nothing.
    if (playersTopLayout.get() && playersTopLayout->transform().children().empty()) say(playersTopStatus, kUnreachable);
}

void TopManager::OnFailureWaves() {
    if (wavesTopLayout.get() && wavesTopLayout->transform().children().empty()) say(wavesTopStatus, kUnreachable);
}

// Rebuilds one ranking in the order given, without sorting. `waves` picks which result is printed:
// with false and a score of 25 the row reads "kills: 25". An empty ranking just removes the old
// rows.
void TopManager::Fill(engine::Transform* layout, const std::vector<UserInfo>& ranking, const char* resultPrefix,
                      bool waves) {
    if (!layout) {
        engine::Debug::logError("TopManager: no layout for the ranking");
        return;
    }
    // The old rows go at the end of the frame; the new ones follow them in the list meanwhile.
    const std::vector<engine::Transform*> oldRows = layout->children();
    // Walks a copy of the child list, so the loop does not depend on what destroying a row does to
    // the layout's own list.
    for (engine::Transform* child : oldRows) engine::destroy(child->gameObject());
    CountriesManager* countries = CountriesManager::get();
    for (size_t i = 0; i < ranking.size(); ++i) {
        const UserInfo& entry = ranking[i];
        std::shared_ptr<const engine::Sprite> flag;
        // A country name not in the table gets the flag of row 0. Without a countries manager the
        // flag stays null and the row is still built.
        if (countries) flag = countries->GetCountryByName(entry.country).sprite;
        FillTopItem(static_cast<int>(i), *layout, std::move(flag), entry.nickname,
                    resultPrefix + std::to_string(waves ? entry.maxWave : entry.score));
    }
}

void TopManager::FillTopItem(int index, engine::Transform& parentLayout, std::shared_ptr<const engine::Sprite> icon,
                             const std::string& name, const std::string& scoreText) {
    if (!playersTopItemTemplate) {
        engine::Debug::logError("TopManager: no row template");
        return;
    }
    engine::GameObject& row =
        engine::instantiate(playersTopItemTemplate, parentLayout.position(), parentLayout.rotation(), &parentLayout);
    engine::Transform& t = row.transform();
    // The template's child order is a contract: 0 is the rank, 1 the flag, 2 the nickname. The
    // index is zero-based, so the first row shows "1.". A missing part is logged and the remaining
    // ones are still filled.
    if (auto* rank = rowPart<engine::Text>(t, 0, "rank label")) rank->setText(std::to_string(index + 1) + ".");
    if (auto* flag = rowPart<engine::Image>(t, 1, "flag image")) flag->sprite = std::move(icon);
    if (auto* nick = rowPart<engine::Text>(t, 2, "nickname label")) {
        nick->setText(name);
        // The result label is the first child of the nickname's object, so it is looked up only
        // once that child is known to exist; without a nickname label the result is skipped too.
        if (auto* result = rowPart<engine::Text>(t.child(2), 0, "result label")) result->setText(scoreText);
    }
}

}  // namespace game
