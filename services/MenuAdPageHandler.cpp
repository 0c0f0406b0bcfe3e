/*
 * Runs the menu advert page through three states: hidden, open with only the backdrop, and open
 * with the picture panel in place. Open starts a named delayed call to showMenuAd, which makes the
 * step from the second state to the third. Close cancels that call and hides the page. The advert
 * manager supplies the index, delay and links, and is told through IsMenuadloaded whether the page
 * is up.
 */
#include "services/MenuAdPageHandler.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

namespace {
const rl::NameId kShowMenuAdId = rl::intern("showMenuAd");
}  // namespace

rl::Ref<MenuAdPageHandler> MenuAdPageHandler::instance;

void MenuAdPageHandler::bind(rl::ClassBuilder<MenuAdPageHandler>& b) {
    b.field("Root", &MenuAdPageHandler::Root);
    b.field("AdPanel", &MenuAdPageHandler::AdPanel);
    b.field("AdImage", &MenuAdPageHandler::AdImage);
    b.field("CloseBtn", &MenuAdPageHandler::CloseBtn);
    b.method<&MenuAdPageHandler::showMenuAd>("showMenuAd");
    b.method<&MenuAdPageHandler::Close>("Close");
    b.method<&MenuAdPageHandler::AdClick>("AdClick");
}

void MenuAdPageHandler::awake() {
    instance = this;
    services::show(Root, false);
}

void MenuAdPageHandler::onDestroy() {
    // Cleared only by the current holder, since a newer page may have taken over the slot in its
    // awake.
    if (instance.get() == this) instance = nullptr;
}

void MenuAdPageHandler::SetPicture(std::shared_ptr<rl::Texture> tex) {
    m_picture = std::move(tex);
    if (AdImage) AdImage->texture = m_picture;
}

bool MenuAdPageHandler::isOpen() const { return services::shown(Root); }

void MenuAdPageHandler::Open() {
    AdManager* m = AdManager::instance.get();
    // The index is fixed at opening, so AdClick follows the link for this advert even if the
    // manager's own index moves meanwhile. Without a manager, -1 makes clicks do nothing.
    m_index = m ? m->CurrentMenuAdIndex : -1;
    services::show(Root, true);
    services::show(AdPanel, false);
    invoke(kShowMenuAdId, m ? m->menuAdDelay : 1.0f);
    if (m) m->IsMenuadloaded = true;
}

void MenuAdPageHandler::showMenuAd() {
    // Root may have been hidden by some way other than Close, which would leave the delayed call
    // pending.
    if (!isOpen()) return;
    if (AdImage) AdImage->texture = m_picture;
    services::show(AdPanel, true);
    services::panelEntrance(AdPanel);
    services::buttonEntrance(CloseBtn, 1.0f, 0.4f);
}

void MenuAdPageHandler::Close() {
    // A call left pending could fire after a quick reopening and bring the panel in before the new
    // delay has passed.
    cancelInvoke(kShowMenuAdId);
    AdManager* m = AdManager::instance.get();
    if (m) m->SetCurrentMenuAdIndex();
    services::show(Root, false);
    if (m) m->IsMenuadloaded = false;
}

void MenuAdPageHandler::AdClick() {
    AdManager* m = AdManager::instance.get();
    if (!m || m_index < 0 || m_index >= int(m->MenuAdLinkTo.size())) return;
    const std::string& link = m->MenuAdLinkTo[std::size_t(m_index)];
    rl::logInfo("MenuAdLink=", link);
    rl::device::openURL(link);
}
