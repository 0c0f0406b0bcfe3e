/*
 * Checks how anchors, pivots, sizes and canvas scale combine into screen rectangles in pixels, and
 * how a screen point is turned back into a rectangle's own units. The fixture fixes the screen at
 * 800x600 and the first test replaces that size case by case. Expected values are worked out by
 * hand with y growing upwards from the bottom-left. No frame is run between a change and its
 * check, so a rectangle must reflect new settings as soon as it is read.
 */
#include "UiFixture.h"

using namespace rl;
using uitest::UiWorld;

namespace {
void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}
}  // namespace

TEST_F(UiWorld, AnchorsAndPivotsFollowTheScreenAndTheReferenceScale) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{800, 600}, 0, 1},
        {{1600, 1200}, 0, 2},
        {{1600, 600}, 0.5f, std::sqrt(2.0f)},  // halfway between width (x2) and height (x1) in log space
        {{400, 600}, 1, 1},                    // matching height ignores the narrower width
    };
    Canvas* c = canvas();
    c->referenceResolution = {800, 600};

    // Bottom-left corner element, a top bar stretched across with 10-unit margins,
    // and a centred child of the corner element.
    GameObject* corner = rect(c->gameObject(), "corner", {10, 20}, {100, 50});
    GameObject* bar = world.createObject("bar", &c->gameObject()->transform());
    auto* br = bar->addComponent<RectTransform>();
    // Anchors spanning the parent's width make sizeDelta.x an addition to that width: -20 leaves
    // 10 units free on each side. The pivot on the top edge hangs the bar downwards, so at 800x600
    // and scale 1 it is {10, 560, 780, 40}.
    br->anchorMin = {0, 1};
    br->anchorMax = {1, 1};
    br->pivot = {0.5f, 1};
    br->sizeDelta = {-20, 40};
    GameObject* child = world.createObject("child", &corner->transform());
    // Anchors and pivot are left at their defaults, which the expected values need to be the
    // centre. At scale 1 the child's centre is (10 + 50 + 5, 20 + 25) = (65, 45).
    auto* cr = child->addComponent<RectTransform>();
    cr->sizeDelta = {20, 10};
    cr->setAnchoredPosition({5, 0});

    for (const Case& k : cases) {
        ui::setScreenSizeOverride(k.screen);
        c->matchWidthOrHeight = k.match;
        float s = k.scale;
        // Stops here on a wrong scale, since every rectangle below is multiplied by it and would
        // fail for the same reason.
        ASSERT_NEAR(c->scaleFactor(), s, 1e-4f);
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y);
        expectRect(corner->getComponent<RectTransform>()->screenRect(), {10 * s, 20 * s, 100 * s, 50 * s}, "corner");
        expectRect(br->screenRect(), {10 * s, k.screen.y - 40 * s, k.screen.x - 20 * s, 40 * s}, "bar");
        Vec2 centre{(10 + 50 + 5) * s, (20 + 25) * s};
        expectRect(cr->screenRect(), {centre.x - 10 * s, centre.y - 5 * s, 20 * s, 10 * s}, "child");
        expectRect(cr->rect(), {-10, -5, 20, 10}, "local rect stays in units");
    }
}

TEST_F(UiWorld, TransformPositionAndScaleMoveAndScaleTheRectangleAboutItsPivot) {
    Canvas* c = canvas();
    GameObject* panel = rect(c->gameObject(), "panel", {100, 100}, {200, 100}, {0.5f, 0.5f});
    GameObject* inner = rect(panel, "inner", {0, 0}, {20, 20});  // panel's bottom-left corner
    auto* pr = panel->getComponent<RectTransform>();
    expectRect(pr->screenRect(), {0, 50, 200, 100}, "placed by its centre");

    // Moving the plain transform must also move the anchored position. With a centred pivot the
    // lower-left corner becomes (300 - 100, 200 - 50) = (200, 150).
    panel->transform().setLocalPosition({300, 200, 0});  // what a move tween does
    EXPECT_EQ(pr->anchoredPosition(), (Vec2{300, 200}));
    expectRect(pr->screenRect(), {200, 150, 200, 100}, "moved");

    // The pivot stays at (300, 200) while the size becomes 100x200, so the corner goes to (300 -
    // 50, 200 - 100) = (250, 100). The inner 20x20 square keeps to that corner and becomes 10x40.
    panel->transform().setLocalScale({0.5f, 2, 1});
    expectRect(pr->screenRect(), {250, 100, 100, 200}, "scaled about the centre");
    expectRect(inner->getComponent<RectTransform>()->screenRect(), {250, 100, 10, 40}, "children scale with it");
    EXPECT_EQ(inner->getComponent<RectTransform>()->screenScale(), (Vec2{0.5f, 2}));
}

TEST_F(UiWorld, ScreenPointToLocalPointIsRelativeToThePivot) {
    // A stick background with its pivot at its bottom-right corner, as the joystick uses.
    Canvas* c = canvas();
    c->referenceResolution = {400, 300};  // 800x600 screen: 2 pixels per unit
    // The pivot lands at pixel (150 * 2, 20 * 2) = (300, 40), and the 200-pixel width runs left
    // from it to 100.
    GameObject* bg = rect(c->gameObject(), "bg", {150, 20}, {100, 100}, {1, 0});
    auto* rt = bg->getComponent<RectTransform>();
    expectRect(rt->screenRect(), {100, 40, 200, 200}, "bg");

    struct Case {
        Vec2 screen;
        Vec2 local;
        bool inside;
    };
    // Local values are the pixel offset from the pivot divided by 2: (100, 40) gives (-200 / 2, 0)
    // = (-100, 0). Two cases sit exactly on corners and count as inside. The last lies outside yet
    // still converts, as a stick dragged past its background needs.
    for (Case k : {Case{{100, 40}, {-100, 0}, true},
                   {{300, 240}, {0, 100}, true},
                   {{200, 140}, {-50, 50}, true},
                   {{400, 0}, {50, -20}, false}}) {
        Vec2 local;
        ASSERT_TRUE(ui::screenPointToLocalPointInRectangle(rt, k.screen, local));
        EXPECT_NEAR(local.x, k.local.x, 1e-4f);
        EXPECT_NEAR(local.y, k.local.y, 1e-4f);
        EXPECT_EQ(ui::rectangleContainsScreenPoint(rt, k.screen), k.inside);
    }
    // With zero x scale the conversion would have to divide by zero, so the function must report
    // failure.
    bg->transform().setLocalScale({0, 1, 1});
    Vec2 local;
    EXPECT_FALSE(ui::screenPointToLocalPointInRectangle(rt, {0, 0}, local))
        << "a flattened rectangle has no local point";
}
