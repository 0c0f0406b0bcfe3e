/*
 * Runs the settings pop-up: the sound switch, the two legal buttons and the player's own options.
 * Opening refreshes the captions and the sound buttons from the state in force, and each change
 * writes that state first and then refreshes what shows it. The mute flag is class-wide and picks
 * which sound button is visible, while the option values are kept by Gamesettings.
 */
#include "menus/Settingspage.h"

#include <algorithm>

#include "menus/Menupage.h"
#include "mission/AdvertLink.h"
#include "mission/Gamesettings.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

rl::Ref<Settingspage> Settingspage::Obj;
bool Settingspage::IsMute = false;

void Settingspage::bind(rl::ClassBuilder<Settingspage>& b) {
    b.field("Soundon", &Settingspage::Soundon);
    b.field("Soundoff", &Settingspage::Soundoff);
    b.method<&Settingspage::Settingsup>("Settingsup");
    b.method<&Settingspage::SettingsDown>("SettingsDown");
    b.method<&Settingspage::ShowMenunow>("ShowMenunow");
    b.method<&Settingspage::Soundonfunc>("Soundonfunc");
    b.method<&Settingspage::Soundofffunc>("Soundofffunc");
    b.method<&Settingspage::Privacybuttonclicked>("Privacybuttonclicked");
    b.method<&Settingspage::Termsandconditionclicked>("Termsandconditionclicked");
    b.method<&Settingspage::CheckSoundStatus>("CheckSoundStatus");
    b.field("Optionlabels", &Settingspage::Optionlabels);
    b.method<&Settingspage::Cyclesetting>("Cyclesetting");
    b.method<&Settingspage::Showsettings>("Showsettings");
}

void Settingspage::awake() {
    Obj = this;
    gameObject()->setActive(false);
}

void Settingspage::Settingsup() {
    openPanel();
    Showsettings();
    // This also plays the click, so opening the pop-up is heard without a call of its own.
    CheckSoundStatus();
}

void Settingspage::SettingsDown() {
    closePanel();
    Menupage::Playbuttonsound();
}

// Only closes: the pop-up lies over the menu page, so there is no page to schedule.
void Settingspage::ShowMenunow() { SettingsDown(); }

void Settingspage::Soundonfunc() {
    // The flag has to change before CheckSoundStatus(), which reads it to choose the button.
    IsMute = false;
    CheckSoundStatus();
    rl::AudioListener::setVolume(1);
}

void Settingspage::Soundofffunc() {
    IsMute = true;
    rl::AudioListener::setVolume(0);
    CheckSoundStatus();
}

void Settingspage::CheckSoundStatus() {
    if (Soundon) Soundon->setActive(false);
    if (Soundoff) Soundoff->setActive(false);
    // The button offers the opposite of the present state: muted shows Soundon, otherwise
    // Soundoff. Both were hidden just above, so the two are never left on together.
    if (rl::GameObject* b = IsMute ? Soundon : Soundoff) b->setActive(true);
    Menupage::Playbuttonsound();
}

void Settingspage::Privacybuttonclicked() {
    Menupage::Playbuttonsound();
    if (AdvertLink* ads = AdvertLink::instance) ads->Privacypolicybuttonfunction();
}

void Settingspage::Termsandconditionclicked() {
    Menupage::Playbuttonsound();
    if (AdvertLink* ads = AdvertLink::instance) ads->Termsofserviceuttonfunction();
}

void Settingspage::Cyclesetting(int option) {
    // Checked before the cast, because the number comes from the button's argument in the scene.
    // Count itself is already out of range.
    if (option < 0 || option >= Gamesettings::Count) {
        rl::logError("Settingspage.Cyclesetting: no setting ", option, " (0..", Gamesettings::Count - 1,
                     "); check the button's argument");
        return;
    }
    Gamesettings::cycle(Gamesettings::Option(option));
    // Rewrites the whole row of captions from the stored values, the changed one included.
    Showsettings();
    Menupage::Playbuttonsound();
}

void Settingspage::Showsettings() {
    // Stops at the shorter of the two: with fewer labels than settings the remaining settings have
    // no caption here, and surplus labels keep their text.
    const int n = std::min(int(Optionlabels.size()), int(Gamesettings::Count));
    for (int i = 0; i < n; ++i) {
        rl::GameObject* o = Optionlabels[std::size_t(i)];
        // An empty slot, or an object without a text component, is skipped and the labels after it
        // keep their own setting.
        if (rl::Text* t = o ? o->getComponent<rl::Text>() : nullptr)
            t->setText(Gamesettings::Caption(Gamesettings::Option(i)));
    }
}
