// Base of the scene singletons: the instance created last registers itself in
// a static slot per type when it is created (awake), so other components can
// reach it from their start step on through T::get().
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace game {

template <class T>
class SingletonWithGet : public engine::Component {
public:
    // The instance created last; null if none was created or it was destroyed.
    static T* get() { return someObject.get(); }

    void awake() final { someObject = engine::Handle<T>(getObject()); }

protected:
    SingletonWithGet() = default;
    virtual T* getObject() = 0;

private:
    static inline engine::Handle<T> someObject;
};

}  // namespace game
