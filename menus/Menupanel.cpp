/*
 * Opens and closes the menu pages. Closing sets m_closing and leaves one timed Disablenow call
 * pending; opening clears both, so an earlier close cannot switch off a reopened page. Isshown()
 * reads the flag, so a page counts as gone as soon as its close begins.
 */
#include "menus/Menupanel.h"

#include "menus/Menupage.h"
#include "platform/core/Log.h"

namespace {
const rl::NameId kDisablenowId = rl::intern("Disablenow");
}  // namespace

void Menupanel::bind(rl::ClassBuilder<Menupanel>& b) {
    b.field("Setanim", &Menupanel::Setanim);
    b.method<&Menupanel::Closepopup>("Closepopup");
    b.method<&Menupanel::Disablenow>("Disablenow");
}

void Menupanel::Closepopup() {
    Menupage::Showfadeobj();
    m_closing = true;
    // Closing twice restarts the one-second wait, so a single switch-off stays pending.
    cancelInvoke(kDisablenowId);
    invoke(kDisablenowId, kCloseSeconds);
}

void Menupanel::Disablenow() {
    m_closing = false;
    gameObject()->setActive(false);
}

bool Menupanel::Isshown() const { return gameObject()->activeInHierarchy() && !m_closing; }

void Menupanel::openPanel() {
    cancelInvoke(kDisablenowId);
    m_closing = false;
    gameObject()->setActive(true);
    if (Setanim) {
        Setanim->resetTrigger("Setout");
        Setanim->setTrigger("Setin");
    }
}

void Menupanel::closePanel() {
    if (Setanim) {
        Setanim->resetTrigger("Setin");
        Setanim->setTrigger("Setout");
    }
    Closepopup();
}

void Menupanel::missingPage(const char* pageName) {
    rl::logError("Menu pages: ", pageName, " is not in the menu scene; it is not opened");
}
