/*
 * Keeps one counter per receipt line and turns the counters into ticked texts when the receipt is
 * opened. addGovnoObject maps an item id to its line through slotOf, getGovnoObjects decides which
 * lines are complete, and updateTexts writes them.
 */
#include "game/survival/note_list.hpp"

#include "engine/core/debug.hpp"

namespace game {

namespace {

constexpr int kPhotoLine = 1;
constexpr int32_t kPhotos = 4;

// The total is part of the text, so a change to kPhotos needs one here too.
std::string photoLine(const char* mark, int32_t count) {
    return std::string(mark) + "photo (" + std::to_string(count) + "/4)";
}

}  // namespace

void noteList::start() { govnoObjects.fill(0); }

int noteList::slotOf(int32_t id) {
    if (id < 1 || id > 8) return -1;
    if (id >= 2 && id <= 5) return kPhotoLine;
    return id > 5 ? id - 4 : id - 1;
}

void noteList::addGovnoObject(int32_t id) {
    engine::Debug::log("id" + std::to_string(id));
    const int slot = slotOf(id);
    if (slot < 0) {
        engine::Debug::log("receipt: no line for item id " + std::to_string(id));
        return;
    }
    ++govnoObjects[static_cast<size_t>(slot)];
}

std::array<bool, 5> noteList::getGovnoObjects() const {
    std::array<bool, 5> ticked{};
    // The photo line needs a count above 3, so at least four; each other line ticks from its first
    // item.
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = govnoObjects[i] > (static_cast<int>(i) == kPhotoLine ? kPhotos - 1 : 0);
    return ticked;
}

void noteList::onBtnClicked() {
    if (auto* r = receiptImage.get()) r->gameObject().setActive(true);
    if (auto* j = joysticks.get()) j->gameObject().transform().setLocalScale({0, 0, 0});
    updateTexts();
}

void noteList::updateTexts() {
    static const char* const kTicked[5] = {"V  candlE", nullptr, "V  gingEr", "V  doll", "V  knifE"};
    const int32_t photos = govnoObjects[kPhotoLine];
    // Written on each update to show progress, then overwritten below with the ticked form once
    // the line is complete.
    if (auto* t = texts[kPhotoLine].get()) t->setText(photoLine("   ", photos));
    const auto ticked = getGovnoObjects();
    for (size_t i = 0; i < ticked.size(); ++i) {
        if (!ticked[i]) continue;
        if (auto* t = texts[i].get()) t->setText(kTicked[i] ? kTicked[i] : photoLine("V  ", photos));
    }
}

void noteList::onReceiptClicked() {
    if (auto* j = joysticks.get()) j->gameObject().transform().setLocalScale({1, 1, 1});
    if (auto* r = receiptImage.get()) r->gameObject().setActive(false);
}

}  // namespace game
