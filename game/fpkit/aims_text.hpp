// The objective line: each new objective blanks it and appears 5 s later.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/ui/text.hpp"

namespace game {

class AimsText : public engine::Component {
public:
    static AimsText* get() { return INSTANCE.get(); }

    void start() override;

    void setAim_FindFlashLight();
    void setAim_FindElectricShield();
    void setAim_FindCrowbar();
    void setAim_FixLight();
    void setAim_FindSafe();
    void setAim_FindBook();
    void setAim_TakeGun();
    void setAim_FindWayOut();
    void setAim_PutALlItemsOnFloor();
    // Blanks the line at once; objectives still waiting are written when due.
    void setAim_emptyAim();
    // The objective asked for last, shown or still on its way ("" once blanked).
    const std::string& lastAim() const { return lastAim_; }

private:
    engine::Routine delayedText(std::string aim);
    void setAim(const char* aim);

    std::string lastAim_;
    static inline engine::Handle<AimsText> INSTANCE;
    static inline engine::Handle<engine::Text> text;
};

}  // namespace game
