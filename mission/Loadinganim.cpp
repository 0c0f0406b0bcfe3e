#include "mission/Loadinganim.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

std::string Loadinganim::Levelname;
rl::Ref<Loadinganim> Loadinganim::Obj;

void Loadinganim::bind(rl::ClassBuilder<Loadinganim>& b) {
    b.field("_ProgressBarSlider", &Loadinganim::_ProgressBarSlider);
    b.field("_Loadingnumbertext", &Loadinganim::_Loadingnumbertext);
    b.field("Minimumseconds", &Loadinganim::Minimumseconds);
}

float Loadinganim::Barfill(float progress) { return std::clamp(progress + 0.1f, 0.0f, 1.0f); }

int Loadinganim::Percent(float fill) {
    // Truncated, never rounded; the small bias only absorbs float error (0.7 must read 70).
    return int(std::trunc(fill * 100.0f + 1e-3f));
}

void Loadinganim::awake() { Obj = this; }

void Loadinganim::onEnable() {
    m_shown = 0;
    if (_ProgressBarSlider) _ProgressBarSlider->setFillAmount(0);
    startRoutine(loadNow());
}

rl::Routine Loadinganim::loadNow() {
    // An empty name loads nothing: the screen stays up with an empty bar.
    if (Levelname.empty()) co_return;
    _async = rl::SceneLoader::loadSceneAsync(Levelname);
    // Held at 0.9 until the tip has been up long enough (update lets it in).
    if (Minimumseconds > 0) _async.setAllowSceneActivation(false);
    // A named awaiter whose condition captures nothing that needs destroying: the
    // routine is usually destroyed while it waits here (the old scene goes away),
    // and this compiler mishandles temporaries of a destroyed co_await.
    rl::WaitUntil loaded{[this] { return _async.isDone(); }};
    co_await loaded;
}

void Loadinganim::update() {
    if (!_async.valid()) return;
    // Real time: a paused game must not hold the load forever.
    m_shown += rl::Time::unscaledDeltaTime();
    const bool readLongEnough = m_shown >= Minimumseconds;
    if (readLongEnough && !_async.allowSceneActivation()) _async.setAllowSceneActivation(true);
    if (!_ProgressBarSlider) return;
    float fill = Barfill(_async.progress());
    if (Minimumseconds > 0) fill = std::min(fill, m_shown / Minimumseconds);
    _ProgressBarSlider->setFillAmount(fill);
    if (_Loadingnumbertext) _Loadingnumbertext->setText(std::to_string(Percent(_ProgressBarSlider->fillAmount())));
}
