#pragma once
// The loading screen: when its panel is switched on it loads the scene named in
// `Levelname` asynchronously and shows the progress as a bar and a number. The
// screen stays up at least `Minimumseconds`, so its tip can be read even when
// the scene loads at once: the bar never runs ahead of the load, nor ahead of
// that reading time.
#include <string>

#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Graphic.h"

class Loadinganim : public rl::Component {
    RL_CLASS(Loadinganim, rl::Component)
public:
    static void bind(rl::ClassBuilder<Loadinganim>& b);

    /// Scene to load next; set by the caller before it shows the loading set.
    static std::string Levelname;
    static rl::Ref<Loadinganim> Obj;

    rl::Image* _ProgressBarSlider = nullptr;  ///< fill 0..1
    rl::Text* _Loadingnumbertext = nullptr;   ///< whole percent, truncated
    /// Real seconds the screen stays up at least (0 = switch as soon as loaded).
    float Minimumseconds = 2.5f;

    void awake() override;
    void onEnable() override;
    void update() override;

    /// The bar for a load progress of 0..0.9: progress + 0.1, kept within 0..1.
    static float Barfill(float progress);
    /// The number for a bar fill: whole percent, truncated (0.999 reads 99).
    static int Percent(float fill);

    /// The load under way; empty before the first load.
    rl::AsyncLoad _async;

private:
    rl::Routine loadNow();
    float m_shown = 0;  // real seconds since the screen came up
};
