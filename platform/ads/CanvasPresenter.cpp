// The house adverts on screen: one canvas above everything, built in code and
// kept across scene loads. The full-screen page blocks every touch beneath it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/core/Registry.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace rl::ads {

namespace {

/// The advert's close button: a tap on its picture asks the ads system to close.
class AdCloseButton : public Component {
    RL_CLASS(AdCloseButton, Component)
public:
    std::function<void()> onClick;
    // A press does nothing until a handler is set, so the button can exist before it is wired up.
    void onPointerClick(const PointerEvent&) override {
        if (onClick) onClick();
    }
};

constexpr int kSortOrder = 30000;  // above every game canvas

// A white ring (anti-aliased edges) for the countdown: the fill is cut radially from it.
std::shared_ptr<Sprite> ringSprite() {
    constexpr int n = 128;
    constexpr float outer = 63.0f, inner = 50.0f;  // pixels from the centre
    // Every byte starts at 255, so the colour is white across the whole square and only alpha is
    // written below. The soft edges therefore blend from white to clear white, with no dark
    // fringe.
    std::vector<std::uint8_t> px(std::size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from pixel centres, which keeps the ring symmetric: columns 63 and 64 lie
            // at -0.5 and +0.5 from the middle.
            const float dx = float(x) + 0.5f - n * 0.5f, dy = float(y) + 0.5f - n * 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Each factor ramps over one pixel, which softens both rims. At d = 62.5 the outer
            // factor is 0.5 and the inner 1, giving alpha 128; at d = 55 both are 1, giving 255;
            // beyond 63 or within 50 the product is 0.
            const float a = std::clamp(outer - d, 0.0f, 1.0f) * std::clamp(d - inner, 0.0f, 1.0f);
            px[(std::size_t(y) * n + x) * 4 + 3] = std::uint8_t(a * 255.0f + 0.5f);
        }
    return Sprite::fromTexture(Texture::fromPixels(n, n, px.data()));
}

// Gives an object its place. With anchors at opposite corners a size of {0, 0} fills the parent,
// as the page does; with both anchors at one point the size is the widget's own.
RectTransform* addRect(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos = {}) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(pos);
    return rt;
}

// With `catches` true the image stops touches; with false they pass on to what lies beneath.
Image* addImage(World& w, Transform* parent, const char* name, Vec2 amin, Vec2 amax, Vec2 size, Vec2 pos, Color c,
                bool catches) {
    GameObject* o = w.createObject(name, parent);
    addRect(o, amin, amax, size, pos);
    auto* img = o->addComponent<Image>();
    img->color = c;
    img->raycastTarget = catches;
    return img;
}

Text* addText(World& w, Transform* parent, const char* name, Vec2 amin, Vec2 amax, Vec2 size, Vec2 pos, int fontSize,
              bool bold, Color c) {
    GameObject* o = w.createObject(name, parent);
    addRect(o, amin, amax, size, pos);
    auto* t = o->addComponent<Text>();
    t->fontSize = fontSize;
    t->fontStyle = bold ? Text::Bold : Text::Normal;
    t->alignment = Text::MiddleCenter;
    t->color = c;
    // Labels never take a touch, so a tap on the cross reaches the square under it.
    t->raycastTarget = false;
    return t;
}

class CanvasPresenter : public Presenter {
public:
    explicit CanvasPresenter(World& w) : m_world(w) {}

    // Destroying the root takes the whole canvas with it, including the close button whose handler
    // holds a pointer to this presenter. The root is looked up first because it may already be
    // gone.
    ~CanvasPresenter() override {
        if (GameObject* root = m_root.get()) m_world.destroy(root);
    }

    void open(const AdView& v) override {
        // The canvas is made at first use, and made again if its root has been destroyed since.
        build();
        if (!m_page) return;
        m_headline->setText(v.headline);
        m_body->setText(v.body);
        m_kind->setText(v.format == Format::Rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT");
        // The page is refreshed in the same call that shows it, so the ring, seconds and hint of
        // the previous advert are not seen.
        m_page->setActive(true);
        refresh(v);
    }

    void refresh(const AdView& v) override {
        // The widget pointers below are raw, so a live page must be confirmed before any of them
        // is touched.
        if (!m_page.get()) return;
        // The share of time left: 2 s into a 5 s advert gives 0.6. A zero duration gives an empty
        // ring instead of a division by zero.
        const float left = v.duration > 0 ? std::clamp(1.0f - v.elapsed / v.duration, 0.0f, 1.0f) : 0.0f;
        m_ring->setFillAmount(left);
        m_seconds->setText(std::to_string(v.secondsLeft()));
        m_close->setActive(v.closable);
        // For a rewarded video the hint follows the time watched, not the close button, and
        // changes once elapsed reaches the duration.
        if (v.format == Format::Rewarded)
            m_hint->setText(v.elapsed < v.duration ? "Watch to the end to earn your reward" : "Reward earned");
        else
            m_hint->setText(v.closable ? "" : "You can close this advert in a moment");
    }

    void close() override {
        // The page is only hidden, ready for the next open().
        if (GameObject* page = m_page.get()) page->setActive(false);
    }

    void setBanner(bool visible) override {
        // Hiding a banner that was never shown builds nothing.
        if (visible) build();
        if (GameObject* b = m_banner.get()) b->setActive(visible);
    }

private:
    void build() {
        if (m_root.get()) return;
        // Registered here too, so the button can be added even when registerClasses() was not
        // called first.
        registerClass<AdCloseButton>();
        World& w = m_world;
        GameObject* root = w.createObject("HouseAdverts");
        w.keepAcrossLoads(root);
        root->addComponent<RectTransform>();
        auto* canvas = root->addComponent<Canvas>();
        canvas->sortOrder = kSortOrder;
        canvas->referenceResolution = {1280, 720};
        canvas->matchWidthOrHeight = 0.5f;
        m_root = root;
        Transform* rt = &root->transform();

        // The full-screen page: it catches every touch so nothing under it is pressed.
        Image* page = addImage(w, rt, "Page", {0, 0}, {1, 1}, {0, 0}, {}, {0.06f, 0.08f, 0.12f, 0.97f}, true);
        m_page = page->gameObject();
        Transform* pt = &page->transform();
        addImage(w, pt, "Stripe", {0, 0.5f}, {1, 0.5f}, {0, 220}, {0, 30}, {0.75f, 0.42f, 0.12f, 1}, false);
        m_kind = addText(w, pt, "Kind", {0.5f, 1}, {0.5f, 1}, {600, 40}, {0, -40}, 22, true, {1, 1, 1, 0.6f});
        m_headline =
            addText(w, pt, "Headline", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 110}, {0, 70}, 72, true, Color::white());
        m_body = addText(w, pt, "Body", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 60}, {0, -20}, 30, false, Color::white());
        m_hint = addText(w, pt, "Hint", {0.5f, 0}, {0.5f, 0}, {900, 50}, {0, 80}, 24, false, {1, 1, 1, 0.8f});

        // Countdown ring with the seconds left inside it, top left.
        std::shared_ptr<Sprite> ring = ringSprite();
        // Both rings share one sprite; this faint full one stays visible where the bright one has
        // been cut away.
        addImage(w, pt, "RingBack", {0, 1}, {0, 1}, {84, 84}, {70, -70}, {1, 1, 1, 0.15f}, false)->sprite = ring;
        m_ring = addImage(w, pt, "Ring", {0, 1}, {0, 1}, {84, 84}, {70, -70}, {0.95f, 0.75f, 0.2f, 1}, false);
        m_ring->sprite = ring;
        m_ring->type = Image::Filled;
        m_ring->fillMethod = Image::Radial360;
        m_ring->fillOrigin = 2;
        m_seconds = addText(w, pt, "Seconds", {0, 1}, {0, 1}, {64, 64}, {70, -70}, 30, true, Color::white());

        // Close button, top right: a square with a cross. The tap lands on the
        // square and is taken by the button component on their common parent.
        GameObject* close = w.createObject("Close", pt);
        addRect(close, {1, 1}, {1, 1}, {72, 72}, {-60, -60});
        auto* button = close->addComponent<AdCloseButton>();
        // onCloseClicked is read at the moment of the press, so the ads system may set or replace
        // it after the canvas is built.
        button->onClick = [this] {
            if (onCloseClicked) onCloseClicked();
        };
        addImage(w, &close->transform(), "Square", {0, 0}, {1, 1}, {0, 0}, {}, {1, 1, 1, 0.9f}, true);
        addText(w, &close->transform(), "Cross", {0, 0}, {1, 1}, {0, 0}, {}, 44, true, {0.1f, 0.1f, 0.1f, 1})
            ->setText("X");
        m_close = close;
        m_page->setActive(false);

        // Banner: a strip at the bottom centre; it lets touches through around it.
        GameObject* banner = w.createObject("Banner", rt);
        addRect(banner, {0.5f, 0}, {0.5f, 0}, {640, 80}, {0, 40});
        addImage(w, &banner->transform(), "Strip", {0, 0}, {1, 1}, {0, 0}, {}, {0.12f, 0.3f, 0.18f, 1}, false);
        addText(w, &banner->transform(), "BannerText", {0, 0}, {1, 1}, {0, 0}, {}, 28, true, Color::white())
            ->setText("RIDGELINE  -  new rifles in the armory");
        m_banner = banner;
        m_banner->setActive(false);
    }

    World& m_world;
    // These are tested before use because the objects belong to the world and can be destroyed
    // without the presenter.
    Ref<GameObject> m_root, m_page, m_close, m_banner;
    // Widgets live under m_root; they are only used while m_page lives.
    Image* m_ring = nullptr;
    Text* m_headline = nullptr;
    Text* m_body = nullptr;
    Text* m_kind = nullptr;
    Text* m_hint = nullptr;
    Text* m_seconds = nullptr;
};

}  // namespace

void registerClasses() { registerClass<AdCloseButton>(); }

// The presenter keeps a reference to the world and uses it in its destructor, so the world must
// outlive it.
std::unique_ptr<Presenter> makeCanvasPresenter(World& world) { return std::make_unique<CanvasPresenter>(world); }

}  // namespace rl::ads
