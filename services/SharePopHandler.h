/*
 * Declares the sharing popup; its object pointers start null and are exposed by name through bind,
 * and the static reference lets other code reach the popup that woke last.
 */
#pragma once
// The sharing prompt offered after configured missions.
#include "platform/core/Registry.h"

namespace rl {
class Text;
}

class SharePopHandler : public rl::Component {
    RL_CLASS(SharePopHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<SharePopHandler>& b);
    static rl::Ref<SharePopHandler> instance;

    rl::GameObject* Root = nullptr;
    rl::GameObject* PopUp = nullptr;
    rl::GameObject* CloseBtn = nullptr;
    rl::Text* Desc = nullptr;

    void Open();
    void ShareClick();
    void Close();
    bool isOpen() const;

    void awake() override;
    void onDestroy() override;
};
