#pragma once
// A second, browser-based event reporter: opens EventURL with the event name
// (percent-encoded) in the system browser. No page of the game calls it today.
#include <string>

#include "platform/core/Registry.h"

class PhpEventHandler : public rl::Component {
    RL_CLASS(PhpEventHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<PhpEventHandler>& b);
    static rl::Ref<PhpEventHandler> Instance;
    std::string EventURL;
    void PassEvent(std::string Reference);
    void awake() override;
    void onDestroy() override;
};
