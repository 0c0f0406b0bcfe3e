#pragma once
// The menu-advert page: a full-screen house advert whose pictures come from the
// remote configuration. Opening it remembers the advert on show and puts the
// picture up `menuAdDelay` seconds later; a click on the picture opens the
// advert's link; closing it moves the rotation on to the next picture.
#include <memory>

#include "platform/core/Registry.h"

namespace rl {
class RawImage;
class Texture;
}  // namespace rl

class MenuAdPageHandler : public rl::Component {
    RL_CLASS(MenuAdPageHandler, rl::Component)
public:
    static void bind(rl::ClassBuilder<MenuAdPageHandler>& b);
    static rl::Ref<MenuAdPageHandler> instance;

    rl::GameObject* Root = nullptr;      ///< the page (backdrop and all)
    rl::GameObject* AdPanel = nullptr;   ///< the picture and its frame, shown after the delay
    rl::RawImage* AdImage = nullptr;     ///< the advert picture
    rl::GameObject* CloseBtn = nullptr;  ///< grows in with the picture

    /// The picture the page shows next (set by the remote configuration and by
    /// the advert manager's menu-advert step).
    void SetPicture(std::shared_ptr<rl::Texture> tex);
    bool HasPicture() const { return m_picture != nullptr; }
    const std::shared_ptr<rl::Texture>& picture() const { return m_picture; }

    void Open();
    void showMenuAd();
    void Close();
    void AdClick();
    bool isOpen() const;
    int advertOnShow() const { return m_index; }

    void awake() override;
    void onDestroy() override;

private:
    std::shared_ptr<rl::Texture> m_picture;
    int m_index = -1;
};
