#include "game/settings/brightness_calibration.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/input.hpp"
#include "engine/render/brightness.hpp"
#include "game/shell/settings_prefs.hpp"

namespace game {

namespace {

const SettingsPrefs::Setting& brightnessSetting() {
    static const SettingsPrefs::Setting* s = SettingsPrefs::find("brightness");
    return *s;
}

}  // namespace

bool BrightnessCalibration::isOpen() const {
    auto* p = panel.get();
    return p && p->activeSelf();
}

void BrightnessCalibration::open() {
    engine::Debug::log("brightness calibration open");
    // Opened from the settings screen, it takes that screen's place (and its
    // keys) until DONE brings it back.
    auto* screen = settings.get();
    fromSettings_ = screen && screen->isOpen();
    if (fromSettings_) screen->back();
    if (auto* p = panel.get()) p->setActive(true);
    show();
}

void BrightnessCalibration::update() {
    if (!isOpen()) return;
    using engine::Input;
    using engine::Key;
    // Back (Escape) comes through the panel's back action, as on every screen.
    if (Input::getKeyDown(Key::Return)) {
        done();
        return;
    }
    if (Input::getKeyDown(Key::Left)) step(-1);
    if (Input::getKeyDown(Key::Right)) step(+1);
}

void BrightnessCalibration::done() {
    // Closing is a choice too: the middle, if the player never stepped, is
    // then what they saw and took.
    const SettingsPrefs::Setting& s = brightnessSetting();
    SettingsPrefs::setValue(s, SettingsPrefs::value(s));
    engine::Debug::log("brightness calibration closed at " + std::to_string(SettingsPrefs::value(s)));
    if (auto* p = panel.get()) p->setActive(false);
    if (auto* screen = settings.get(); screen && fromSettings_) screen->open();
    fromSettings_ = false;
}

void BrightnessCalibration::step(int direction) {
    const SettingsPrefs::Setting& s = brightnessSetting();
    SettingsPrefs::setValue(s, SettingsScreen::stepped(s, SettingsPrefs::value(s), direction));
    show();
}

void BrightnessCalibration::show() {
    const SettingsPrefs::Setting& s = brightnessSetting();
    if (auto* t = value.get()) t->setText(SettingsPrefs::describe(s, SettingsPrefs::value(s)));
    if (auto* img = symbol.get()) {
        const engine::Vec3 grey = engine::BrightnessStep::of(SettingsPrefs::Brightness()).shade(engine::Vec3(kSymbolLight));
        img->color = {grey, 1};
    }
}

bool BrightnessCalibration::openOnFirstStart(engine::Scene& scene) {
    if (SettingsPrefs::BrightnessChosen()) return false;
    auto* c = scene.findObjectOfType<BrightnessCalibration>(true);
    if (!c) return false;
    c->open();
    return true;
}

}  // namespace game
