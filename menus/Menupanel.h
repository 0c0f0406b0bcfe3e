#pragma once
// What every page of the menu scene shares: it opens by switching itself on and
// playing "Setin", and closes by playing "Setout", showing the menu's fade object
// and switching itself off one second later ("Disablenow"). Pages are stored
// switched on in the scene, register themselves when created and hide at once,
// so the other pages can reach them (and their timed calls) from the first frame.
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

class Menupanel : public rl::Component {
    RL_CLASS(Menupanel, rl::Component)
public:
    static void bind(rl::ClassBuilder<Menupanel>& b);

    /// Seconds a closing page stays on while "Setout" plays.
    static constexpr float kCloseSeconds = 1.0f;
    /// Seconds between closing one page and opening the next.
    static constexpr float kNextPageSeconds = 0.5f;

    rl::Animator* Setanim = nullptr;  ///< triggers "Setin" and "Setout"

    /// Fade object on, and the page off in one second.
    void Closepopup();
    /// Switches the page off (pages with more to hide add their own steps).
    virtual void Disablenow();

    /// Switched on and not closing: the page the player is looking at.
    bool Isshown() const;
    /// The back key on this page; false when the page has nothing to go back to.
    virtual bool Backkey() { return false; }

protected:
    /// Switches the page on and plays "Setin". A close still under way is called
    /// off, so a page opened again within its closing second stays up.
    void openPanel();
    /// Plays "Setout", then Closepopup().
    void closePanel();
    /// Calls `Fn` on `page` after `delay` seconds (a typed timed call), at once when
    /// `delay` is 0; an error line names a page that is missing from the scene.
    template <auto Fn, class Page>
    static void later(Page* page, float delay, const char* pageName) {
        if (!page) return missingPage(pageName);
        if (delay <= 0)
            (page->*Fn)();
        else
            page->template callAfter<Fn>(delay);
    }

private:
    static void missingPage(const char* pageName);

    bool m_closing = false;
};
