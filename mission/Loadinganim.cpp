#include "mission/Loadinganim.h"

#include <cmath>

std::string Loadinganim::Levelname;
rl::Ref<Loadinganim> Loadinganim::Obj;

void Loadinganim::bind(rl::ClassBuilder<Loadinganim>& b) {
    b.field("_ProgressBarSlider", &Loadinganim::_ProgressBarSlider);
    b.field("_Loadingnumbertext", &Loadinganim::_Loadingnumbertext);
}

void Loadinganim::awake() { Obj = this; }

void Loadinganim::onEnable() {
    if (_ProgressBarSlider) _ProgressBarSlider->setFillAmount(0);
    startRoutine(loadNow());
}

rl::Routine Loadinganim::loadNow() {
    // An empty name loads nothing: the screen stays up with an empty bar.
    if (Levelname.empty()) co_return;
    _async = rl::SceneLoader::loadSceneAsync(Levelname);
    // A named awaiter whose condition captures nothing that needs destroying: the
    // routine is usually destroyed while it waits here (the old scene goes away),
    // and this compiler mishandles temporaries of a destroyed co_await.
    rl::WaitUntil loaded{[this] { return _async.isDone(); }};
    co_await loaded;
}

void Loadinganim::update() {
    if (!_async.valid() || !_ProgressBarSlider) return;
    // The load's progress runs 0..0.9; the image keeps its fill within 0..1.
    _ProgressBarSlider->setFillAmount(_async.progress() + 0.1f);
    // Truncated, never rounded; the small bias only absorbs float error (0.7 must read 70).
    const int percent = int(std::trunc(_ProgressBarSlider->fillAmount() * 100.0f + 1e-3f));
    if (_Loadingnumbertext) _Loadingnumbertext->setText(std::to_string(percent));
}
