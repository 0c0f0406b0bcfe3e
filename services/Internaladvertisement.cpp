/*
 * Shows a promotion for one game and opens its link on a tap. ShowFor picks the game and calls
 * Refresh, which takes links and pictures from AdManager and either shows the panel or hides it.
 * Clicked relies on the index and links that Refresh stored.
 */
#include "services/Internaladvertisement.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<Internaladvertisement> Internaladvertisement::instance;

void Internaladvertisement::bind(rl::ClassBuilder<Internaladvertisement>& b) {
    b.field("Panel", &Internaladvertisement::Panel);
    b.field("Gameimage", &Internaladvertisement::Gameimage);
    b.field("Advertisementgames", &Internaladvertisement::Advertisementgames);
    b.field("Gamenavigationlinks", &Internaladvertisement::Gamenavigationlinks);
    b.method<&Internaladvertisement::Clicked>("Clicked");
    b.method<&Internaladvertisement::Hide>("Hide");
}

void Internaladvertisement::awake() {
    instance = this;
    services::show(Panel, false);
}

void Internaladvertisement::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void Internaladvertisement::ShowFor(Games game) {
    Advertisementgames = game;
    Refresh();
}

void Internaladvertisement::Hide() { services::show(Panel, false); }

void Internaladvertisement::Refresh() {
    AdManager* m = AdManager::instance.get();
    if (!m || m->IsMoreGamesOn == 0 || m->MgLinkToList.empty() || m->MgImgList.empty()) {
        Hide();
        return;
    }
    Gameindexvalue = int(Advertisementgames);
    // With three links, Game4 has index 3 and falls back to the first entry.
    if (Gameindexvalue >= int(m->MgLinkToList.size())) Gameindexvalue = 0;
    if (Gamenavigationlinks.size() < 5) Gamenavigationlinks.resize(5);
    // Overwrites as many slots as there are links, up to the slot count; later slots keep their
    // earlier text.
    for (std::size_t i = 0; i < m->MgLinkToList.size() && i < Gamenavigationlinks.size(); ++i)
        Gamenavigationlinks[i] = m->MgLinkToList[i];
    // Pictures are checked apart from links, since their list may be shorter or hold an empty
    // entry.
    if (std::size_t(Gameindexvalue) >= m->MgImgList.size() || !m->MgImgList[std::size_t(Gameindexvalue)]) {
        rl::logError("------ MoreGame Image not loaded yet");
        Hide();
        return;
    }
    if (Gameimage) Gameimage->texture = m->MgImgList[std::size_t(Gameindexvalue)];
    services::show(Panel, true);
}

void Internaladvertisement::Clicked() {
    // The index is public and the link list is a bound field, so the range is checked again before
    // use.
    if (Gameindexvalue >= 0 && Gameindexvalue < int(Gamenavigationlinks.size()))
        rl::device::openURL(Gamenavigationlinks[std::size_t(Gameindexvalue)]);
}
