#pragma once
// The more-games list view: each opening shows the next promoted game.
#include <vector>

#include "platform/core/Registry.h"

namespace rl {
class RawImage;
}

class MoreGamesHandler : public rl::Component {
    RL_CLASS(MoreGamesHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<MoreGamesHandler>& b);
    static rl::Ref<MoreGamesHandler> instance;

    rl::GameObject* View = nullptr;
    std::vector<rl::GameObject*> MGList;  ///< entries, each with a RawImage
    bool IsCreatedMGList = false;
    int MgListCount = 0;

    void CreateMGList(int count);
    void Open();
    void SetMGList();
    void Close();
    void MGBtnClick(int index);
    /// The entry on show (its index), or -1.
    int shownEntry() const;

    void awake() override;
    void onDestroy() override;
};
