#pragma once
// The loading screen: when its panel is switched on it loads the scene named in
// `Levelname` asynchronously and shows the progress as a bar and a number.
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

    void awake() override;
    void onEnable() override;
    void update() override;

    /// The load under way; empty before the first load.
    rl::AsyncLoad _async;

private:
    rl::Routine loadNow();
};
