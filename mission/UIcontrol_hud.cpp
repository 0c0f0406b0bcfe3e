// What the mission controller shows on screen and plays: texts, pictures, the
// countdown ring, the sound cues and the ambience loop.
#include <string>

#include "menus/Upgradepage.h"
#include "mission/Gamesettings.h"
#include "mission/PlayerLink.h"
#include "mission/UIcontrol.h"
#include "platform/audio/Audio.h"
#include "platform/render/Render.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

void UIcontrol::setText(rl::Text* t, const std::string& s) {
    if (t) t->setText(s);
}

// A missing widget reads as an empty string, so Gotohomenow() takes its failed branch when there
// is no button text to compare.
std::string UIcontrol::getText(const rl::Text* t) { return t ? t->text() : std::string(); }

void UIcontrol::setFill(rl::Image* img, float fill) {
    if (img) img->setFillAmount(fill);
}

void UIcontrol::setImageEnabled(rl::Image* img, bool on) {
    if (img) img->setEnabled(on);
}

void UIcontrol::setTitle(const std::shared_ptr<rl::Sprite>& sprite) {
    if (!Levelstatustitle) return;
    Levelstatustitle->sprite = sprite;
    // Sized to the picture's own size.
    if (sprite)
        if (rl::RectTransform* rt = Levelstatustitle->rectTransform()) rt->sizeDelta = sprite->size();
}

void UIcontrol::setAmbience(bool playing) {
    if (!Ambiencesource) return;
    // Mission 1 reads entry 0. A Levelselected of 0 wraps round to the largest size_t here, so the
    // range tests below must pass before the value is used as an index.
    const std::size_t mission = std::size_t(Levelselected - 1);
    if (playing && Levelselected >= 1 && mission < Levelambiences.size() && Levelambiences[mission])
        Ambiencesource->setClip(Levelambiences[mission]);
    // Starts the source even when no clip was set above, so a mission without an entry plays what
    // the source already holds.
    if (playing)
        Ambiencesource->play();
    else
        Ambiencesource->stop();
}

void UIcontrol::Showscope(bool on) {
    setImageEnabled(Sniperscope, on);
    // The active state is compared first, so repeated calls with the same value leave the object
    // alone.
    if (Scopeset && Scopeset->activeSelf() != on) Scopeset->setActive(on);
}

// The scope's black shades cover the screen beside its lens (close to half a wide
// window), so while they are up the world is drawn only inside the lens's square;
// under a software rasteriser that is most of what the scoped frame costs.
void UIcontrol::fitViewToScope() {
    rl::Camera* cam = rl::Camera::main();
    if (!cam) return;
    const rl::Rect full{0, 0, 1, 1};
    const bool scoped = Sniperscope && Sniperscope->enabled() && Scopeset && Scopeset->activeInHierarchy();
    const rl::Rect view = cam->pixelRect();
    if (!scoped || view.width <= 0 || view.height <= 0) {
        cam->drawRect = full;
        return;
    }
    const rl::Rect lens = rl::ui::screenRectOf(Sniperscope->gameObject());
    cam->drawRect = {(lens.x - view.x) / view.width, (lens.y - view.y) / view.height, lens.width / view.width,
                     lens.height / view.height};
}

// Hides the scope, then gives it the picture of the current gun, so the right picture is in place
// before Showscope(true) next reveals it.
void UIcontrol::setScopePicture() {
    Showscope(false);
    if (!Sniperscope) return;
    const int gun = Upgradepage::Gunindexvalue;
    // The negative test comes before the cast to size_t below, which would turn -1 into a huge
    // index.
    if (gun < 0 || gun >= int(Allsniperscopes.size())) {
        rl::logError("UIcontrol: gun ", gun, " has no scope picture (", Allsniperscopes.size(),
                     " in Allsniperscopes); the scope keeps its picture");
        return;
    }
    Sniperscope->sprite = Allsniperscopes[std::size_t(gun)];
}

// The crosshair belongs to the unzoomed view; the scope picture replaces it.
void UIcontrol::showCrosshair(bool on) { setImageEnabled(Crosshair, on); }

void UIcontrol::Showhealthbar(float hitpoints) {
    const float left = hitpoints / PlayerLink::kFullHitpoints;
    setFill(Healthvalue, left);
    // The bar also says by colour how much is left (in the colour-safe pair when chosen).
    if (Healthvalue) Healthvalue->color = Gamesettings::Healthcolour(left);
}

void UIcontrol::Showplayerhealth(float hitpoints) {
    Showhealthbar(hitpoints);
    if (!Hiteffect) return;
    // Both limits are exclusive: 61 hit points pick Bloodlevel1, exactly 60 pick Bloodlevel2 and
    // exactly 30 pick Bloodlevel3.
    Hiteffect->sprite = hitpoints > kBloodLevel1Above   ? Bloodlevel1
                        : hitpoints > kBloodLevel2Above ? Bloodlevel2
                                                        : Bloodlevel3;
    // The image's enabled flag and its object's active flag are separate switches; the overlay
    // needs both on to be seen.
    Hiteffect->setEnabled(true);
    Hiteffect->gameObject()->setActive(true);
}

bool UIcontrol::Countkill() {
    ++Noofenemieskilled;
    if (UIcontrol* u = Obj.get()) u->Settarget();
    // Equality makes this true for a single kill: with a target of 5 the fifth kill returns true,
    // the fourth and a sixth return false, so the mission is not completed twice. The count itself
    // goes on even without a controller to show it.
    return Noofenemieskilled == Leveltarget;
}

void UIcontrol::Settarget() {
    setText(Targettext, std::to_string(Noofenemieskilled) + " / " + std::to_string(Leveltarget + Waitingtarget));
}

void UIcontrol::CheckCash() { setText(Totalcoinstext, std::to_string(Upgradepage::CheckCash())); }

void UIcontrol::Playothersoundsource(int indexvalue) {
    if (!Othersoundsource) return;
    // The index is a position in the scene's clip list, so the order of Othersoundclips has to
    // match the soundcue::Cue values.
    if (indexvalue < 0 || indexvalue >= int(Othersoundclips.size())) {
        rl::logError("UIcontrol.Playothersoundsource: no sound cue ", indexvalue, " (", Othersoundclips.size(),
                     " in Othersoundclips)");
        return;
    }
    // A new cue cuts off the one playing.
    Othersoundsource->setClip(Othersoundclips[std::size_t(indexvalue)]);
    Othersoundsource->play();
}
