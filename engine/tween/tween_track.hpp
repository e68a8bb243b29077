// What one tween animates: it reads the value it starts from and writes the
// value for each eased fraction. tweenValue builds these from a getter and a
// setter; write your own only for a value that does not interpolate linearly.
#pragma once

namespace engine {

class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    // Called once, when the tween first starts playing.
    virtual void capture() = 0;
    // 0 is the captured start, 1 the end; Back curves go a little beyond both.
    virtual void apply(float fraction) = 0;
};

}  // namespace engine
