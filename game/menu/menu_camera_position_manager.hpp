// Turns the main menu's camera between its two views, the home view and the
// leaderboard with the profile form, sliding the leaderboard panel in with it.
// Only the control of the view the camera rests in can be touched: the other
// is enabled when the move has finished.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class MenuCameraPositionManager : public SingletonWithGet<MenuCameraPositionManager> {
public:
    // Transforms are reached through their objects, which handles can follow.
    engine::Handle<engine::GameObject> cam;
    engine::Handle<engine::GameObject> pos1;  // the home view's pose
    engine::Handle<engine::GameObject> pos2;  // the leaderboard view's pose
    engine::Handle<engine::RectTransform> phone;
    engine::Handle<engine::Image> touchImage;  // opens the leaderboard view
    engine::Handle<engine::Image> backBtn;     // returns to the home view
    // An opaque cover behind the panel, shown with the leaderboard view: the
    // home view's buttons neither show through nor take a press under it.
    engine::Handle<engine::GameObject> cover;

    // Where `phone` rests in each view (anchored y, canvas units down).
    static constexpr float kPhoneShownY = 0;
    static constexpr float kPhoneHiddenY = 996.5f;

    void start() override;
    void GoToTop();
    void GoBackFromTop();

protected:
    MenuCameraPositionManager* getObject() override { return this; }

private:
    void MoveTo(engine::Transform* pose, float phoneY, engine::Handle<engine::Image> enableWhenDone, bool covered);

    engine::Sequence move_;
};

}  // namespace game
