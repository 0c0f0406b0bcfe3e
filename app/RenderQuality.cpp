#include "app/RenderQuality.h"

#include "platform/core/Log.h"
#include "platform/render/Render.h"
#include "platform/store/Prefs.h"

namespace rl::app {

namespace {
// The launcher's own key in the preference store; the game never reads it.
constexpr const char* kTierKey = "RenderQualityTier";
}  // namespace

void applyRenderQuality(const Options& opt) {
    RenderSystem* rs = render::system();
    if (!rs || rs->headless()) return;
    QualityTier tier = QualityTier::Medium;
    const char* from = "forced";
    if (!opt.quality.empty()) {
        render::parseTier(opt.quality, tier);
    } else if (!opt.remeasure && render::parseTier(prefs::getString(kTierKey), tier)) {
        from = "kept from the first launch";
    } else {
        float fillMs = 0;
        tier = render::measureTier(&fillMs);
        prefs::setString(kTierKey, render::tierName(tier));
        logInfo("render: one window of lit surface takes ", fillMs, " ms here; quality tier ", render::tierName(tier),
                " kept for the next launches (--measure-quality measures again)");
        from = "measured";
    }
    Quality q = Quality::forTier(tier);
    // A scale given on the command line stays put unless the budget is asked for too;
    // asking for the budget on a tier that has none lets the scale range over 50-100 %.
    if (opt.renderScale > 0) {
        q.renderScale = opt.renderScale;
        q.dynamicScale = false;
    }
    if (opt.dynamicScale && !q.dynamicScale) {
        q.dynamicScale = true;
        q.minScale = 0.5f;
        q.maxScale = 1;
    }
    render::setQuality(q);
    logInfo("render: quality ", render::tierName(tier), " (", from, "), 3-D at ", q.renderScale * 100, " %",
            q.dynamicScale ? " and following the frame budget" : "", q.fxaa ? ", FXAA" : "");
}

}  // namespace rl::app
