/*
 * Shows the sharing prompt and handles its one action. Open reveals the page, takes the text from
 * the advert manager when there is one, and starts the entrances. ShareClick records the share,
 * passes the posting and any coin reward to the manager, then closes.
 */
#include "services/SharePopHandler.h"

#include "platform/store/Prefs.h"
#include "platform/ui/Graphic.h"
#include "services/AdManager.h"
#include "services/PopupMotion.h"

rl::Ref<SharePopHandler> SharePopHandler::instance;

void SharePopHandler::bind(rl::ClassBuilder<SharePopHandler>& b) {
    b.field("Root", &SharePopHandler::Root);
    b.field("PopUp", &SharePopHandler::PopUp);
    b.field("CloseBtn", &SharePopHandler::CloseBtn);
    b.field("Desc", &SharePopHandler::Desc);
    b.method<&SharePopHandler::ShareClick>("ShareClick");
    b.method<&SharePopHandler::Close>("Close");
}

void SharePopHandler::awake() {
    instance = this;
    services::show(Root, false);
}

void SharePopHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool SharePopHandler::isOpen() const { return services::shown(Root); }

void SharePopHandler::Open() {
    services::show(Root, true);
    AdManager* m = AdManager::instance.get();
    if (m && !m->ShareDesc.empty() && Desc) Desc->setText(m->ShareDesc);
    services::panelEntrance(PopUp);
    // The close button starts growing 2.5 seconds after opening, well after the panel's 0.4 second
    // drop.
    services::buttonEntrance(CloseBtn, 2.5f);
}

void SharePopHandler::ShareClick() {
    // Recorded on the click itself, even when no manager exists to post.
    rl::prefs::setString("IsFBShared", "true");
    if (AdManager* m = AdManager::instance.get()) {
        m->FacebookShare(0);
        // A reward of zero or less starts no routine.
        if (m->ShareCoins > 0)
            m->startRoutine(m->AddCoinsWithDelay(2, m->ShareCoins, AdManager::RewardDescType::Sharing));
    }
    Close();
}

void SharePopHandler::Close() { services::show(Root, false); }
