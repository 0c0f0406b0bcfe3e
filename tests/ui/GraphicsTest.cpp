/*
 * Checks the triangle lists that images and labels build for drawing, the way labels break and
 * size their text, and the setting of a component field through its class description. Objects
 * come from the UiWorld fixture, but populate is handed its rectangle and pixel scale directly, so
 * these results do not rest on canvas layout. A test then reads the vertices back, by count, by
 * position or as a total area through meshArea. Since one mesh serves several populate calls in
 * the radial test, it is cleared between them.
 */
#include <cmath>

#include "UiFixture.h"
#include "platform/render/Texture.h"

using namespace rl;
using uitest::UiWorld;

namespace {
// Takes each three vertices as one triangle and adds half the absolute cross product of two edges.
// Winding therefore doesn't matter, but overlapping triangles count twice, so a correct total also
// speaks against overlap. An empty mesh gives 0.
float meshArea(const UIMesh& m) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < m.verts.size(); i += 3) {
        const Vertex2D &p = m.verts[i], &q = m.verts[i + 1], &r = m.verts[i + 2];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
}  // namespace

TEST_F(UiWorld, FillAmountStaysWithinZeroAndOne) {
    Image* img = image(canvas()->gameObject(), "Health", {0, 0}, {100, 10});
    struct Case {
        float in, out;
    };
    // NAN needs its own case because it fails every ordered comparison, so a clamp written with
    // plain comparisons can let it through.
    for (Case c : {Case{-1, 0}, {0.3f, 0.3f}, {2, 1}, {NAN, 0}, {1, 1}}) {
        img->setFillAmount(c.in);
        EXPECT_FLOAT_EQ(img->fillAmount(), c.out) << c.in;
    }
}

TEST_F(UiWorld, RadialFillCoversItsShareOfTheRectangle) {
    Image* ring = image(canvas()->gameObject(), "Ring", {0, 0}, {100, 100});
    ring->type = Image::Filled;
    ring->fillMethod = Image::Radial360;
    ring->fillOrigin = 2;  // top
    ring->fillClockwise = true;
    // The square spans 100 to 300 on both axes with its centre at (200, 200), so a quarter fill
    // should cover 0.25 * 200 * 200 = 10000.
    const Rect r{100, 100, 200, 200};
    const Vec2 centre = r.center();
    UIMesh m;

    ring->setFillAmount(0.25f);
    ring->populate(m, r, 1);
    ASSERT_FALSE(m.verts.empty());
    EXPECT_NEAR(meshArea(m), 0.25f * r.width * r.height, 1.0f);
    // Clockwise from the top, a quarter sweeps the top-right quadrant: every vertex
    // other than the centre lies at an angle between 0 and 90 degrees.
    for (const Vertex2D& v : m.verts) {
        // At the centre the direction is meaningless: a rounding offset of -1e-5 in x alone would
        // read as 180 degrees and fail the range check.
        if (std::fabs(v.x - centre.x) < 1e-3f && std::fabs(v.y - centre.y) < 1e-3f) continue;
        float deg = std::atan2(v.y - centre.y, v.x - centre.x) * kRad2Deg;
        EXPECT_GE(deg, -1e-3f);
        EXPECT_LE(deg, 90 + 1e-3f);
    }

    // On a square each eighth of a turn covers an eighth of the area.
    for (float f : {0.125f, 0.5f, 0.625f, 0.875f}) {
        m.clear();
        ring->setFillAmount(f);
        ring->populate(m, r, 1);
        EXPECT_NEAR(meshArea(m), f * r.width * r.height, 1.0f) << f;
    }
    // Zero fill must emit no vertices at all; an area check alone would also accept triangles
    // collapsed to nothing.
    m.clear();
    ring->setFillAmount(0);
    ring->populate(m, r, 1);
    EXPECT_TRUE(m.verts.empty());

    // A horizontal bar from the left keeps the left part, texture coordinates cut to match.
    Image* bar = image(canvas()->gameObject(), "Bar", {0, 0}, {100, 10});
    bar->type = Image::Filled;
    bar->fillMethod = Image::Horizontal;
    bar->setFillAmount(0.4f);
    m.clear();
    bar->populate(m, {0, 0, 100, 10}, 1);
    float maxX = 0, maxU = 0;
    for (const Vertex2D& v : m.verts) {
        maxX = std::max(maxX, v.x);
        maxU = std::max(maxU, v.u);
    }
    EXPECT_FLOAT_EQ(maxX, 40);
    EXPECT_FLOAT_EQ(maxU, 0.4f);
}

TEST_F(UiWorld, SlicedImageKeepsItsCornersAtBorderSize) {
    auto sprite = std::make_shared<Sprite>();
    // The white pixel vector is a temporary that dies at the end of this statement, so its pointer
    // is good only during the call.
    sprite->texture = Texture::fromPixels(32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 255).data());
    sprite->rect = {0, 0, 32, 32};
    sprite->border = {8, 8, 8, 8};
    Image* panel = image(canvas()->gameObject(), "Panel", {0, 0}, {300, 100});
    panel->sprite = sprite;
    panel->type = Image::Sliced;
    UIMesh m;
    panel->populate(m, {0, 0, 300, 100}, 2);  // two pixels per unit: corners 16 px
    // Nine patches of two triangles each make 54 vertices. The assertion also guards the indexing
    // below, which relies on the bottom-left patch coming first and its second vertex lying on
    // that patch's right edge.
    ASSERT_EQ(m.verts.size(), 9u * 6u);
    const Vertex2D& first = m.verts[0];  // bottom-left corner patch
    EXPECT_FLOAT_EQ(m.verts[1].x - first.x, 16);
    // The texture cut ignores the pixel scale: 8 border texels of 32 give 0.25, though the corner
    // is drawn 16 pixels wide.
    EXPECT_FLOAT_EQ(m.verts[1].u, 0.25f);
    EXPECT_NEAR(meshArea(m), 300.f * 100.f, 1e-2f);
}

TEST_F(UiWorld, TextMeasuresAndWrapsInANarrowRectangle) {
    Text* label = rect(canvas()->gameObject(), "Label", {0, 0}, {60, 200})->addComponent<Text>();
    label->setText("Mission complete reward");
    label->fontSize = 20;
    ASSERT_NE(label->usedFont(), nullptr) << "DejaVu Sans comes from fonts-dejavu-core";
    float one = label->preferredWidth();
    EXPECT_GT(one, 100);

    auto lines = label->layoutLines(130, 20);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    // Joining the lines with single spaces rebuilds the text, so a dropped word, a split word or a
    // space kept at a line end would show. The extra 0.5 in the width limit allows for rounding.
    for (auto& l : lines) {
        EXPECT_LE(l.width, 130.5f) << l.text;
        joined += (joined.empty() ? "" : " ") + l.text;
    }
    EXPECT_EQ(joined, "Mission complete reward") << "wrapping breaks at spaces and loses nothing";
    EXPECT_EQ(label->layoutLines(1000, 20).size(), 1u);

    // The text was measured above as wider than 100, so a single line at width 60 shows that
    // wrapping is off and not that the text fits.
    label->wrap = false;
    EXPECT_EQ(label->layoutLines(60, 20).size(), 1u);

    // Best fit shrinks one line until it fits a short wide box.
    label->setText("FIRE");
    label->bestFit = true;
    label->minSize = 8;
    label->maxSize = 60;
    // The box is wide enough that its height of 30 sets the limit. A result from 20 up to 30 lies
    // well away from both 8 and 60, so returning either bound would fail.
    float fitted = label->fittedPixelSize({0, 0, 400, 30}, 1);
    EXPECT_LT(fitted, 30);
    EXPECT_GE(fitted, 20);

    // Drawn geometry: one quad per visible glyph, inside the rectangle's line.
    label->bestFit = false;
    UIMesh m;
    label->populate(m, {10, 10, 400, 40}, 1);
    EXPECT_EQ(m.verts.size(), 4u * 6u);
    EXPECT_TRUE(m.alphaMask);
    EXPECT_NE(m.texture, nullptr);
}

TEST_F(UiWorld, SceneFieldsTakeTheirValuesByNameOrNumber) {
    // The setter requires a resolver for object and component references. An alignment needs
    // neither, so this one finds nothing.
    struct NoRefs : FieldResolver {
        GameObject* resolveObject(const Value&, std::string&) override { return nullptr; }
        Component* resolveComponent(const Value&, const ClassInfo*, std::string&) override { return nullptr; }
    } refs;
    Text* t = canvas()->gameObject()->addComponent<Text>();
    const FieldInfo* f = t->classInfo()->findField("alignment");
    ASSERT_NE(f, nullptr);
    std::string err;
    EXPECT_TRUE(f->set(*f, t, Value(std::string("LowerRight")), refs, err)) << err;
    EXPECT_EQ(t->alignment, Text::LowerRight);
    EXPECT_TRUE(f->set(*f, t, Value(4), refs, err)) << "older scene files write the number";
    EXPECT_EQ(t->alignment, Text::MiddleCenter);
    // The field still holds MiddleCenter from the numeric step, so any write made by the failing
    // call would be seen. The message must quote the bad name and list the valid ones.
    EXPECT_FALSE(f->set(*f, t, Value(std::string("Centre")), refs, err));
    EXPECT_EQ(t->alignment, Text::MiddleCenter) << "a wrong name changes nothing";
    EXPECT_NE(err.find("no value named \"Centre\"; the names are UpperLeft, UpperCenter"), std::string::npos) << err;
}
