/*
 * Runs full-screen house adverts on a simple timed cycle. A format is requested, becomes ready
 * after a fill delay, is shown once and is requested again when it ends. show() freezes the world
 * and stores the caller's actions; beginFrame() advances the clock and ends the advert through
 * finish(), which thaws the world and runs those actions. Drawing is left to a replaceable
 * presenter, which hands close clicks back. One advert is up at a time, and the banner is kept
 * apart from this cycle.
 */
#include "platform/ads/Ads.h"

#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace rl::ads {

const char* formatName(Format f) {
    switch (f) {
        case Format::Interstitial:
            return "interstitial";
        case Format::Rewarded:
            return "rewarded";
        case Format::AppOpen:
            return "app-open";
        case Format::Banner:
            return "banner";
    }
    return "?";
}

// Rounds up so that the countdown shows 1 until the end: 4.2 seconds left reads 5. The small
// subtraction absorbs float error, so 3.00005 reads 3 and not 4.
int AdView::secondsLeft() const {
    const float left = duration - elapsed;
    return left <= 0 ? 0 : int(std::ceil(left - 1e-4f));
}

namespace {
// Draws nothing, so timing, rewards and callbacks run the same without a screen, and m_presenter
// can be called without a null test.
class SilentPresenter : public Presenter {
public:
    void open(const AdView&) override {}
    void refresh(const AdView&) override {}
    void close() override {}
    void setBanner(bool) override {}
};

struct Copy {
    const char* headline;
    const char* body;
};
// House adverts: the game promotes itself.
constexpr Copy kCopy[] = {
    {"RIDGELINE", "Thirty-five missions. One ridge. Every shot counts."},
    {"NEW GUNS", "Earn cash in missions and upgrade your rifle."},
    {"HEADSHOT BONUS", "Steady your aim: the last bullet is always worth watching."},
};
}  // namespace

std::unique_ptr<Presenter> makeSilentPresenter() { return std::make_unique<SilentPresenter>(); }

AdsSystem::AdsSystem(World& world, const Timing& timing) : m_world(world), m_timing(timing) {
    setPresenter(makeSilentPresenter());
}

AdsSystem::~AdsSystem() = default;

// May be called while an advert is up: the old presenter is closed and the new one takes over the
// banner state and the running view, with its elapsed time. Null selects the silent presenter.
void AdsSystem::setPresenter(std::unique_ptr<Presenter> p) {
    if (m_presenter && m_showing) m_presenter->close();
    m_presenter = p ? std::move(p) : makeSilentPresenter();
    m_presenter->onCloseClicked = [this] { closeClicked(); };
    m_presenter->setBanner(m_banner);
    if (m_showing) m_presenter->open(m_view);
}

void AdsSystem::request(Format f) {
    float& r = m_readyIn[int(f)];
    // m_readyIn holds a state per format: below 0 not requested, above 0 seconds until ready,
    // exactly 0 ready. Starting only from below 0 keeps a repeated request from restarting the
    // wait or discarding a ready advert.
    if (r < 0) r = std::max(m_timing.fillSeconds, 0.0f);
}

bool AdsSystem::isReady(Format f) const { return m_readyIn[int(f)] == 0; }

bool AdsSystem::show(Format f, std::function<void()> onReward, std::function<void()> onClosed) {
    if (f == Format::Banner) {
        logError("ads: a banner is shown with setBanner, not show()");
        return false;
    }
    if (m_showing) {
        logWarning("ads: ", formatName(f), " refused: a ", formatName(m_view.format), " advert is already up");
        return false;
    }
    // On a false return the callbacks are dropped and neither will run, so the caller has to carry
    // on by itself.
    if (!isReady(f)) return false;
    m_readyIn[int(f)] = -1;
    ++m_shown[int(f)];
    m_showing = true;
    m_closePending = false;
    m_onReward = std::move(onReward);
    m_onClosed = std::move(onClosed);
    // Rotates the texts by the number of adverts shown: a sum of 1 picks the second entry, and a
    // sum of 3 wraps round to the first.
    const Copy& c = kCopy[(m_shown[0] + m_shown[1] + m_shown[2]) % std::size(kCopy)];
    m_view = AdView{};
    m_view.format = f;
    m_view.headline = c.headline;
    m_view.body = c.body;
    m_view.duration = f == Format::Rewarded  ? m_timing.rewardedSeconds
                      : f == Format::AppOpen ? m_timing.appOpenSeconds
                                             : m_timing.interstitialSeconds;
    // A rewarded video can be left at any time (forfeiting the reward); the others
    // hold the player for a moment first.
    m_view.closable = f == Format::Rewarded;
    // finish() restores this value, so an advert opened over a paused game, at scale 0, returns to
    // a paused game.
    m_savedTimeScale = m_world.time().timeScale;
    m_world.setTimeScale(0);
    m_presenter->open(m_view);
    return true;
}

void AdsSystem::closeClicked() {
    // The click is only noted; beginFrame() acts on it, so the presenter is not closed from inside
    // its own click handler.
    if (m_showing && m_view.closable) m_closePending = true;
}

void AdsSystem::setBanner(bool visible) {
    if (m_banner == visible) return;
    m_banner = visible;
    m_presenter->setBanner(visible);
}

void AdsSystem::finish(bool completed) {
    // Cleared before the actions run, or show() would refuse an advert started from one of them.
    m_showing = false;
    m_closePending = false;
    m_presenter->close();
    m_world.setTimeScale(m_savedTimeScale);
    // Taken out first: an action may show the next advert.
    auto reward = std::move(m_onReward);
    auto closed = std::move(m_onClosed);
    m_onReward = nullptr;
    m_onClosed = nullptr;
    const Format f = m_view.format;
    request(f);
    // The reward needs a completed rewarded video and comes before the closed action, which also
    // runs when the player left early.
    if (completed && f == Format::Rewarded && reward) reward();
    if (closed) closed();
}

void AdsSystem::beginFrame() {
    // Unscaled time is needed because show() sets the time scale to 0; with scaled time the advert
    // would never end.
    const float dt = m_world.time().unscaledDeltaTime;
    // The clamp lands on exactly 0, the value isReady() compares with; formats not requested stay
    // below 0 and are skipped.
    for (float& r : m_readyIn)
        if (r > 0) r = std::max(0.0f, r - dt);
    if (!m_showing) return;
    if (m_closePending) {
        finish(m_view.elapsed >= m_view.duration);
        return;
    }
    m_view.elapsed += dt;
    // Decided before refresh() below, so the presenter learns in the same frame that closing is
    // now allowed.
    if (m_view.format == Format::Interstitial && m_view.elapsed >= m_timing.interstitialCloseAfter)
        m_view.closable = true;
    if (m_view.format == Format::AppOpen && m_view.elapsed >= m_timing.appOpenCloseAfter) m_view.closable = true;
    if (m_view.elapsed >= m_view.duration) {
        m_view.elapsed = m_view.duration;
        finish(true);
        return;
    }
    m_presenter->refresh(m_view);
}

AdsSystem* install(World& world, const EngineConfig& config) {
    // A second call returns the system already in the world, keeping its state and presenter.
    if (AdsSystem* s = world.system<AdsSystem>()) return s;
    AdsSystem* s = world.addSystem(std::make_unique<AdsSystem>(world, Timing{}));
    if (!config.headless) s->setPresenter(makeCanvasPresenter(world));
    // Requested up front so that the fill delay is already running before the game first asks for
    // an advert.
    s->request(Format::Interstitial);
    s->request(Format::Rewarded);
    s->request(Format::AppOpen);
    return s;
}

}  // namespace rl::ads
