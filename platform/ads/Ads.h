#pragma once
// The ads layer: what a phone's ads SDK does for the game, done with house
// adverts the game draws itself. Interstitials, rewarded videos and app-open
// adverts are full-screen pages with a countdown and a close button; a banner is
// a rectangle in a corner. Each format is "loaded" (made ready) a short real-time
// while after it is requested, and is requested again after each showing.
//
// While a full-screen advert is up the game is covered, as on a phone where the
// advert's own activity pauses the game: the world's time scale is 0 and comes
// back to its earlier value when the advert closes.
//
// Everything runs on the main thread, inside the frame: a reward action and a
// close action are called from the ads system's frame step, never from inside
// show().
#include <functional>
#include <memory>
#include <string>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"

namespace rl::ads {

enum class Format { Interstitial = 0, Rewarded = 1, AppOpen = 2, Banner = 3 };
constexpr int kFormatCount = 4;
const char* formatName(Format f);

/// Timing of the house adverts, seconds of real time.
struct Timing {
    float fillSeconds = 0.5f;             ///< request → ready
    float interstitialSeconds = 5.0f;     ///< shown this long, then it closes itself
    float interstitialCloseAfter = 2.0f;  ///< the close button appears after this
    float rewardedSeconds = 5.0f;         ///< the video's length; the reward needs all of it
    float appOpenSeconds = 4.0f;
    float appOpenCloseAfter = 1.0f;
};

/// What a full-screen advert shows this frame.
struct AdView {
    Format format = Format::Interstitial;
    float elapsed = 0;      ///< seconds shown so far (real time)
    float duration = 0;     ///< seconds until it ends by itself
    bool closable = false;  ///< the close button is up
    std::string headline;   ///< house advert copy
    std::string body;
    int secondsLeft() const;
};

/// Draws the adverts. The default one builds a UI canvas above everything; tests
/// and the headless twin may set their own.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void open(const AdView& v) = 0;
    virtual void refresh(const AdView& v) = 0;
    virtual void close() = 0;
    virtual void setBanner(bool visible) = 0;
    /// Set by the ads system: the presenter calls it when its close button is pressed.
    std::function<void()> onCloseClicked;
};

class AdsSystem : public System {
public:
    AdsSystem(World& world, const Timing& timing);
    ~AdsSystem() override;

    /// Asks for an advert of this format; it is ready `fillSeconds` later.
    void request(Format f);
    bool isReady(Format f) const;
    /// Shows a ready full-screen advert. Returns false (and changes nothing) when
    /// none of that format is ready, another advert is up, or the format is the banner.
    /// `onReward` runs only when a rewarded video was watched to its end; `onClosed`
    /// runs whenever the advert goes away. Both run on the main thread in a later
    /// frame step.
    bool show(Format f, std::function<void()> onReward = {}, std::function<void()> onClosed = {});
    bool showing() const { return m_showing; }
    Format showingFormat() const { return m_view.format; }
    const AdView& view() const { return m_view; }
    /// The close button: closes an advert whose close button is up. Closing a
    /// rewarded video before its end forfeits the reward.
    void closeClicked();

    void setBanner(bool visible);
    bool bannerVisible() const { return m_banner; }

    /// Number of full-screen adverts shown per format since start.
    int shownCount(Format f) const { return m_shown[int(f)]; }

    Timing& timing() { return m_timing; }
    void setPresenter(std::unique_ptr<Presenter> p);
    Presenter* presenter() const { return m_presenter.get(); }

    void beginFrame() override;

private:
    void finish(bool completed);

    World& m_world;
    Timing m_timing;
    std::unique_ptr<Presenter> m_presenter;
    float m_readyIn[kFormatCount] = {-1, -1, -1, -1};  // <0 not requested; 0 ready; >0 filling
    int m_shown[kFormatCount] = {};
    bool m_showing = false;
    bool m_closePending = false;
    bool m_banner = false;
    float m_savedTimeScale = 1;
    AdView m_view;
    std::function<void()> m_onReward;
    std::function<void()> m_onClosed;
};

/// Adds the ads system to `world` (once; a second call returns the first) and
/// requests every full-screen format. Headless runs draw nothing but keep the
/// same timing and callbacks.
AdsSystem* install(World& world, const EngineConfig& config);
/// Registers the ads layer's own component classes (the advert's close button).
void registerClasses();
/// A presenter that draws nothing (headless, tests).
std::unique_ptr<Presenter> makeSilentPresenter();
/// The house-advert presenter drawn with the UI module.
std::unique_ptr<Presenter> makeCanvasPresenter(World& world);

}  // namespace rl::ads
