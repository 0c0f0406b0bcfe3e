#pragma once
// A like button: reports "FBlikeEvent" once per installation, then opens the share page.
#include "platform/core/Registry.h"

class FBLikeNewHandler : public rl::Component {
    RL_CLASS(FBLikeNewHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<FBLikeNewHandler>& b);
    void LikeBtnClick();
};
