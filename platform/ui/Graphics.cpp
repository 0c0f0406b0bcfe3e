/*
 * Turns sprites, raw textures and text into coloured triangles in screen pixels, and loads sprites
 * with their optional side file. A populate call takes a screen rectangle, sets the mesh's texture
 * and appends vertices through quad and tri, coloured by drawColor, which is color times the
 * control's tint. Image picks a plain quad, a nine-slice grid, a bar or a radial fan, and RawImage
 * a quad or an ellipse. Text settles a pixel size, breaks lines for that size, then places atlas
 * glyphs. Its result stays in m_cache, so a call with unchanged inputs only copies and shifts
 * vertices.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Graphic.h"

namespace rl {

// ---- Sprite ----
std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> tex) {
    auto s = std::make_shared<Sprite>();
    if (tex) s->rect = {0, 0, float(tex->width()), float(tex->height())};
    s->texture = std::move(tex);
    return s;
}

// The texture is loaded by name, while the side file is opened beside the resolved path. Only a
// missing texture makes the load fail; a bad side file is logged and the sprite keeps the whole
// picture.
std::shared_ptr<Asset> loadSpriteAsset(const std::string& resolved, const std::string& name) {
    auto tex = assets::load<Texture>(name);
    if (!tex) return nullptr;
    auto s = Sprite::fromTexture(tex);
    std::ifstream side(resolved + ".json");
    if (side) {
        // The last argument turns exceptions off, so malformed JSON comes back as a discarded
        // value that the next test catches.
        nlohmann::json j = nlohmann::json::parse(side, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            logWarning("sprite \"", name, "\": ", resolved, ".json is not a JSON object; using the whole picture");
        } else {
            // Returns true only when all four entries are numbers. It may have filled part of out
            // before meeting a non-number, so callers may read v only after a true result. A
            // missing key is normal and stays quiet.
            auto num4 = [&](const char* key, float out[4]) {
                const auto it = j.find(key);
                if (it == j.end()) return false;
                if (!it->is_array() || it->size() != 4) {
                    logWarning("sprite \"", name, "\": \"", key, "\" must be 4 numbers; ignored");
                    return false;
                }
                for (int i = 0; i < 4; ++i) {
                    if (!(*it)[std::size_t(i)].is_number()) return false;
                    out[i] = (*it)[std::size_t(i)].get<float>();
                }
                return true;
            };
            float v[4];
            if (num4("rect", v)) {
                Rect r{v[0], v[1], v[2], v[3]};
                Rect full = s->rect;
                // The part must have a positive size and lie wholly inside the texture. In a 64x64
                // picture [32, 0, 32, 64] ends at x = 64 and is taken, while [40, 0, 32, 64] ends
                // at 72 and is refused.
                if (r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.xMax() <= full.width &&
                    r.yMax() <= full.height)
                    s->rect = r;
                else
                    logWarning("sprite \"", name, "\": rect lies outside the picture; using the whole picture");
            }
            if (num4("border", v))
                s->border = {std::max(0.f, v[0]), std::max(0.f, v[1]), std::max(0.f, v[2]), std::max(0.f, v[3])};
        }
    }
    return s;
}

// ---- UIMesh ----
void UIMesh::quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    // uv0 belongs to p0 (bottom-left), uv1 to p1 (top-right)
    Vertex2D a{p0.x, p0.y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
    Vertex2D b{p1.x, p0.y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
    Vertex2D d{p1.x, p1.y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
    Vertex2D e{p0.x, p1.y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
    // Two triangles share the diagonal from a to d, with their corners repeated because the mesh
    // has no index list. Both run counter-clockwise while y points up.
    verts.insert(verts.end(), {a, b, d, a, d, e});
}
void UIMesh::tri(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color k) {
    verts.push_back({a.x, a.y, ua.x, ua.y, k.r, k.g, k.b, k.a});
    verts.push_back({b.x, b.y, ub.x, ub.y, k.r, k.g, k.b, k.a});
    verts.push_back({c.x, c.y, uc.x, uc.y, k.r, k.g, k.b, k.a});
}

// ---- Graphic ----
void Graphic::bind(ClassBuilder<Graphic>& b) {
    b.field("color", &Graphic::color);
    b.field("raycastTarget", &Graphic::raycastTarget);
}
// Alpha is multiplied too, so a translucent tint fades the element as well as colouring it.
Color Graphic::drawColor() const {
    return {color.r * m_tint.r, color.g * m_tint.g, color.b * m_tint.b, color.a * m_tint.a};
}

// ---- Image ----
namespace {
// The strings in these tables are the names that bind accepts for the enum fields. Each value is
// given explicitly, so it need not match its position: Radial360 is 4 but stands third.
constexpr EnumName kImageTypes[] = {{"Simple", Image::Simple}, {"Sliced", Image::Sliced}, {"Filled", Image::Filled}};
constexpr EnumName kFillMethods[] = {
    {"Horizontal", Image::Horizontal}, {"Vertical", Image::Vertical}, {"Radial360", Image::Radial360}};
constexpr EnumName kTextStyles[] = {{"Normal", Text::Normal}, {"Bold", Text::Bold}};
constexpr EnumName kAlignments[] = {
    {"UpperLeft", Text::UpperLeft},   {"UpperCenter", Text::UpperCenter},   {"UpperRight", Text::UpperRight},
    {"MiddleLeft", Text::MiddleLeft}, {"MiddleCenter", Text::MiddleCenter}, {"MiddleRight", Text::MiddleRight},
    {"LowerLeft", Text::LowerLeft},   {"LowerCenter", Text::LowerCenter},   {"LowerRight", Text::LowerRight},
};
}  // namespace

void Image::bind(ClassBuilder<Image>& b) {
    b.field("sprite", &Image::sprite);
    b.enumField("type", &Image::type, kImageTypes);
    // A scene's component entry uses "type" for its class name, so scene files set it by this name.
    b.enumField("imageType", &Image::type, kImageTypes);
    b.enumField("fillMethod", &Image::fillMethod, kFillMethods);
    b.field("fillOrigin", &Image::fillOrigin);
    b.field("fillClockwise", &Image::fillClockwise);
    b.field("preserveAspect", &Image::preserveAspect);
    // Registered through the setter rather than as a field, so bound values get the same clamping
    // as values set from code.
    b.property("fillAmount", &Image::setFillAmount);
}

// NaN needs its own test because clamp's comparisons are all false for it and would let it
// through. The drawing code relies on m_fill being within 0..1.
void Image::setFillAmount(float f) { m_fill = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

namespace {
// Maps fractions of a sprite to texture coordinates and turns the vertical axis over. For a sprite
// at x 32, y 0, 32 wide and 64 high in a 64x64 texture, r is {0.5, 0, 0.5, 1}, and at(0, 0), the
// bottom-left corner, gives (0.5, 1).
struct SpriteUV {
    Rect r;  // in 0..1 of the texture, v down: x, y = top-left
    bool any = false;
    explicit SpriteUV(const Sprite* s) {
        if (s && s->texture && s->texture->width() > 0 && s->texture->height() > 0) {
            float tw = float(s->texture->width()), th = float(s->texture->height());
            r = {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
            any = true;
        } else {
            r = {0, 0, 1, 1};
        }
    }
    /// fx, fy: 0..1 across the sprite from its bottom-left.
    Vec2 at(float fx, float fy) const { return {r.x + fx * r.width, r.y + (1 - fy) * r.height}; }
};

// Gives the largest rectangle of the sprite's proportions that fits in r, centred. A square sprite
// in a 200x100 rectangle becomes 100x100, moved right by 50. With an empty sprite or rectangle
// there is no ratio to keep, so r comes back unchanged.
Rect fitAspect(const Rect& r, const Sprite* s) {
    if (!s || s->rect.width <= 0 || s->rect.height <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = s->rect.width / s->rect.height;
    float w = r.width, h = r.height;
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

// Finds where a ray from the centre c leaves a box of half size hw by hh; deg runs
// counter-clockwise from the right. The side reached first is the smaller of the two distances.
// With hw = 100, hh = 50 and 45 degrees they are about 141.4 and 70.7, so the point lies 50 right
// of and 50 above the centre.
Vec2 onRectBoundary(Vec2 c, float hw, float hh, float deg) {
    float a = deg * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    // A direction almost parallel to a pair of sides never reaches them. The huge distance stands
    // in for a division by nearly zero and loses to the other axis in the min below.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}
}  // namespace

void Image::populate(UIMesh& out, const Rect& screenRect, float ppu) {
    const Sprite* s = sprite.get();
    out.texture = s && s->texture ? s->texture.get() : nullptr;
    SpriteUV uv(s);
    Color c = drawColor();
    Rect r = screenRect;
    // A sliced image is left to stretch, since its border handling below already keeps the corners
    // in shape.
    if (preserveAspect && type != Sliced) r = fitAspect(r, s);
    // Past this point both sides are positive, which uvAt and the shrinking of borders need for
    // their divisions.
    if (r.width <= 0 || r.height <= 0) return;
    // Looks up the texture point under a screen point of the full rectangle. Partial fills use it
    // so that they cut the picture off instead of squeezing it into the filled part.
    auto uvAt = [&](Vec2 p) { return uv.at((p.x - r.x) / r.width, (p.y - r.y) / r.height); };

    if (type == Sliced && s && s->hasBorder()) {
        // One border pixel of the sprite counts as one canvas unit, so ppu turns the border into
        // screen pixels.
        float l = s->border.x * ppu, b = s->border.y * ppu, rr = s->border.z * ppu, t = s->border.w * ppu;
        // Opposite borders that are too wide together shrink by one factor until they just meet.
        // In a width of 30, borders of 20 and 40 give k = 0.5 and become 10 and 20, leaving no
        // middle column.
        if (l + rr > r.width) {
            float k = r.width / (l + rr);
            l *= k;
            rr *= k;
        }
        if (b + t > r.height) {
            float k = r.height / (b + t);
            b *= k;
            t *= k;
        }
        // Four cuts on each axis make a 3x3 grid. xs and ys hold the cuts on screen, fx and fy the
        // matching cuts as fractions of the sprite, so corners keep their proportions, edges
        // stretch one way and the middle stretches both ways.
        float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
        float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
        // The floor of 1 keeps the divisions below defined for a sprite whose rect is empty.
        float sw = std::max(1.0f, s->rect.width), sh = std::max(1.0f, s->rect.height);
        // These use the border as stored, not the shrunken one, so a squeezed corner still shows
        // its whole part of the picture.
        float fx[4] = {0, s->border.x / sw, 1 - s->border.z / sw, 1};
        float fy[4] = {0, s->border.y / sh, 1 - s->border.w / sh, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // A column or row has no extent when its border is 0 or when the borders meet; it
                // would add triangles without area.
                if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
                out.quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, uv.at(fx[i], fy[j]), uv.at(fx[i + 1], fy[j + 1]), c);
            }
        return;
    }
    // A sliced image without a sprite or border ends up here too, as does a completely filled one,
    // which needs no partial geometry.
    if (type != Filled || m_fill >= 1.0f) {
        out.quad({r.x, r.y}, {r.xMax(), r.yMax()}, uv.at(0, 0), uv.at(1, 1), c);
        return;
    }
    if (m_fill <= 0) return;
    if (fillMethod == Horizontal || fillMethod == Vertical) {
        Vec2 p0{r.x, r.y}, p1{r.xMax(), r.yMax()};
        if (fillMethod == Horizontal) {
            // Origin 1 pins the bar to the far side. With a fill of 0.25 on a rectangle from x = 0
            // to 200, it covers 150 to 200; otherwise it covers 0 to 50.
            if (fillOrigin == 1)
                p0.x = r.xMax() - r.width * m_fill;
            else
                p1.x = r.x + r.width * m_fill;
        } else {
            if (fillOrigin == 1)
                p0.y = r.yMax() - r.height * m_fill;
            else
                p1.y = r.y + r.height * m_fill;
        }
        out.quad(p0, p1, uvAt(p0), uvAt(p1), c);
        return;
    }
    // Radial: a fan from the centre to points on the rectangle's edge, with the
    // corners that fall inside the sweep, so the covered area is exact.
    static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // Angles are degrees counter-clockwise from the right, hence -90 for the bottom and a dir of
    // -1 for clockwise. The clamp keeps a stray fillOrigin from reading outside the table.
    float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = m_fill * 360.0f;
    Vec2 ctr = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float cornerDeg[4];
    // Corner angles in the order top-right, top-left, bottom-left, bottom-right. They depend on
    // the rectangle's proportions: the top-right corner is at 45 degrees in a square but at about
    // 26.6 in a 200x100 rectangle.
    for (int k = 0; k < 4; ++k) {
        float sx = (k == 0 || k == 3) ? 1.0f : -1.0f, sy = k < 2 ? 1.0f : -1.0f;
        cornerDeg[k] = std::atan2(sy * hh, sx * hw) * kRad2Deg;
    }
    // Room for the start point, at most four corners and the end point. The float is the distance
    // in degrees travelled from the start, which is the sort key.
    std::pair<float, Vec2> pts[6];
    int n = 0;
    pts[n++] = {0.0f, onRectBoundary(ctr, hw, hh, a0)};
    for (int k = 0; k < 4; ++k) {
        // How far the sweep must turn to reach this corner, within 0..360. Adding 720 first
        // matters because fmod keeps the sign of a negative operand. From the top (90) clockwise,
        // a square's top-right corner gives (45 - 90) * -1 = 45, so a quarter fill, with its sweep
        // of 90, includes it.
        float t = std::fmod((cornerDeg[k] - a0) * dir + 720.0f, 360.0f);
        // Both bounds are strict, so a corner that coincides with the start or end point is not
        // added twice. Corners arrive in a fixed order, not in sweep order, which is why the
        // points are sorted before the fan is built.
        if (t > 0 && t < sweep) pts[n++] = {t, onRectBoundary(ctr, hw, hh, cornerDeg[k])};
    }
    pts[n++] = {sweep, onRectBoundary(ctr, hw, hh, a0 + dir * sweep)};
    // GCC 12 at -O2 and above warns that the sort's insertion step reads past the
    // six-element array; n never exceeds 6 (a false positive of its range analysis).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    std::sort(pts, pts + n, [](auto& x, auto& y) { return x.first < y.first; });
#pragma GCC diagnostic pop
    Vec2 uc = uvAt(ctr);
    // Neighbouring points form one triangle each with the centre; a quarter fill of a square from
    // the top makes two.
    for (int i = 0; i + 1 < n; ++i)
        out.tri(ctr, pts[i].second, pts[i + 1].second, uc, uvAt(pts[i].second), uvAt(pts[i + 1].second), c);
}

// ---- RawImage ----
void RawImage::bind(ClassBuilder<RawImage>& b) {
    b.field("texture", &RawImage::texture);
    b.property("uvRect", &RawImage::setUvRect);
    b.field("round", &RawImage::round);
}
void RawImage::populate(UIMesh& out, const Rect& r, float) {
    out.texture = texture.get();
    if (r.width <= 0 || r.height <= 0) return;
    // uvRect is measured from the bottom-left but texture v runs down, so the vertical values are
    // mirrored. The default rectangle gives uv0 = (0, 1) at the bottom-left and uv1 = (1, 0) at
    // the top-right.
    Vec2 uv0{uvRect.x, 1 - uvRect.y}, uv1{uvRect.xMax(), 1 - uvRect.yMax()};
    if (!round) {
        out.quad({r.x, r.y}, {r.xMax(), r.yMax()}, uv0, uv1, drawColor());
        return;
    }
    // A fan of thin triangles around the centre; each corner takes the texture
    // point under it, so the picture is cut to the ellipse, not squeezed into it.
    constexpr int kSegments = 64;
    const Color c = drawColor();
    // Takes fractions of the rectangle from its bottom-left and returns the screen position
    // together with the texture point that belongs there, so the two cannot drift apart.
    auto at = [&](float u, float v) {
        return std::pair<Vec2, Vec2>{{r.x + u * r.width, r.y + v * r.height},
                                     {uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v}};
    };
    const auto [centre, centreUv] = at(0.5f, 0.5f);
    // Each step turns 5.625 degrees, and the last one ends at a full turn, which closes the ring.
    // Radii of 0.5 in fractions become half the width and half the height, hence an ellipse in a
    // rectangle that isn't square.
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 6.2831853f * float(i) / kSegments, a1 = 6.2831853f * float(i + 1) / kSegments;
        const auto [p0, t0] = at(0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
        const auto [p1, t1] = at(0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
        out.tri(centre, p0, p1, centreUv, t0, t1, c);
    }
}

// ---- Text ----
void Text::bind(ClassBuilder<Text>& b) {
    b.property("text", &Text::setText);
    b.field("font", &Text::font);
    b.field("fontSize", &Text::fontSize);
    b.enumField("fontStyle", &Text::fontStyle, kTextStyles);
    b.enumField("alignment", &Text::alignment, kAlignments);
    b.field("lineSpacing", &Text::lineSpacing);
    b.field("wrap", &Text::wrap);
    b.field("truncate", &Text::truncate);
    b.field("bestFit", &Text::bestFit);
    b.field("minSize", &Text::minSize);
    b.field("maxSize", &Text::maxSize);
    b.field("outlineColor", &Text::outlineColor);
    b.field("outlineWidth", &Text::outlineWidth);
    b.field("shadowOffset", &Text::shadowOffset);
    b.field("shadowColor", &Text::shadowColor);
}

// There is nothing to invalidate here, because populate compares the text itself with its cached
// copy.
void Text::setText(std::string s) { m_text = std::move(s); }

// The style only chooses between the two default fonts; an assigned font is used as it is, even
// with Bold set.
std::shared_ptr<Font> Text::usedFont() const {
    if (font) return font;
    return Font::defaultFont(fontStyle == Bold);
}

// Takes the widest of the lines separated by newlines and ignores wrapping. Measuring at fontSize
// without a scale makes the pixels of the result equal to canvas units. Without a font the width
// is 0.
float Text::preferredWidth() const {
    auto f = usedFont();
    if (!f) return 0;
    float w = 0;
    std::size_t start = 0;
    while (start <= m_text.size()) {
        std::size_t nl = m_text.find('\n', start);
        std::string line = m_text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        w = std::max(w, f->measure(line, float(fontSize)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return w;
}

// Splits the text at newlines and then, if wrapping, breaks each paragraph at the given width.
// Empty paragraphs keep their line, so "a\n" gives two lines and an empty text one. The list is
// empty only when there is no font. Widths hold for px alone, so another size needs a new layout.
std::vector<Text::Line> Text::layoutLines(float widthPx, float px) const {
    std::vector<Line> lines;
    auto f = usedFont();
    if (!f) return lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = m_text.find('\n', start);
        std::string para = m_text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Removes the carriage return left over from a Windows line ending, so it is neither
        // measured nor drawn.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (!wrap || widthPx <= 0) {
            lines.push_back({para, f->measure(para, px)});
        } else {
            // Greedy wrap at spaces; a word wider than the line breaks between letters.
            std::string cur;
            std::size_t i = 0;
            // Trailing spaces go before the width is taken; otherwise they would shift centred and
            // right-aligned lines.
            auto flush = [&]() {
                while (!cur.empty() && cur.back() == ' ') cur.pop_back();
                lines.push_back({cur, f->measure(cur, px)});
                cur.clear();
            };
            bool any = false;
            // The test includes the end position because a paragraph that ends in a space still
            // has one last, empty word there.
            while (i <= para.size()) {
                std::size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                // The joining space is added only to a line that already has text, so wrapping
                // drops leading spaces.
                std::string trial = cur.empty() ? word : cur + " " + word;
                if (f->measure(trial, px) <= widthPx || (cur.empty() && word.empty())) {
                    cur = trial;
                } else {
                    // The line is finished without the word, which then starts the next one. If
                    // five letters fit and all are equally wide, "aa bb cc" becomes "aa bb" and
                    // "cc".
                    if (!cur.empty()) flush();
                    // break an over-long word
                    while (f->measure(word, px) > widthPx && word.size() > 1) {
                        std::size_t cut = 1;
                        std::vector<unsigned> cps = utf8Codepoints(word);
                        std::string piece;
                        // find the longest prefix that fits (at least one character)
                        std::size_t bytes = 0, best = 0;
                        for (std::size_t k = 0; k < cps.size(); ++k) {
                            // The first byte of a UTF-8 character tells its length: 1 below 0x80,
                            // then 2, 3 or 4. Stepping by it keeps the byte offset level with the
                            // code points, so a prefix that fits ends between characters.
                            unsigned char lead = static_cast<unsigned char>(word[bytes]);
                            std::size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                            if (f->measure(word.substr(0, bytes + len), px) > widthPx) break;
                            bytes += len;
                            best = bytes;
                        }
                        cut = best ? best : 1;
                        lines.push_back({word.substr(0, cut), f->measure(word.substr(0, cut), px)});
                        word = word.substr(cut);
                    }
                    // The rest of a broken word stays open as the current line, so the next word
                    // can still join it.
                    cur = word;
                }
                any = true;
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            if (any || lines.empty()) flush();
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Returns screen pixels. Best fit tries whole canvas sizes from large to small and lays out the
// entire text for each, so a wide range costs many layouts. The limits may be given in either
// order, and the smaller is raised to at least 1.
float Text::fittedPixelSize(const Rect& r, float ppu) const {
    if (!bestFit) return float(fontSize) * ppu;
    auto f = usedFont();
    if (!f) return float(fontSize) * ppu;
    int hi = std::max(minSize, maxSize), lo = std::max(1, std::min(minSize, maxSize));
    for (int s = hi; s >= lo; --s) {
        float px = float(s) * ppu;
        auto lines = layoutLines(r.width, px);
        float h = float(lines.size()) * f->lineHeight(px) * lineSpacing;
        // Half a pixel of slack keeps rounding from rejecting a size that fits exactly; build
        // allows the same when it drops lines.
        bool fits = h <= r.height + 0.5f;
        // Wrapped lines were already broken to the width, so only unwrapped ones need this check.
        if (!wrap)
            for (auto& l : lines) fits = fits && l.width <= r.width + 0.5f;
        if (fits) return px;
    }
    // Nothing fitted, so the smallest size is used even though the text overflows.
    return float(lo) * ppu;
}

void Text::populate(UIMesh& out, const Rect& r, float ppu) {
    if (m_text.empty()) return;
    Cache& c = m_cache;
    auto f = usedFont();
    // The cache is built relative to the whole-pixel corner, and the fraction is part of the key
    // because build rounds positions. Moving from x = 100.25 to 130.25 keeps fx at 0.25 and reuses
    // the geometry; moving to 100.5 rebuilds it.
    float fx = r.x - std::floor(r.x), fy = r.y - std::floor(r.y);
    Color col = drawColor();
    // Every input that build reads must be compared here and stored below. A new property missing
    // from either place would leave old text on screen or force a rebuild on each call. The tint
    // is covered through col.
    bool same = c.text == m_text && c.w == r.width && c.h == r.height && c.fx == fx && c.fy == fy && c.ppu == ppu &&
                c.fontSize == fontSize && c.fontStyle == fontStyle && c.alignment == alignment &&
                c.minSize == minSize && c.maxSize == maxSize && c.wrap == wrap && c.truncate == truncate &&
                c.bestFit == bestFit && c.lineSpacing == lineSpacing && c.outlineWidth == outlineWidth &&
                c.shadowOffset == shadowOffset && c.color == col && c.outlineColor == outlineColor &&
                c.shadowColor == shadowColor && c.font == f.get();
    if (!same) {
        UIMesh tmp;
        build(tmp, {fx, fy, r.width, r.height}, ppu);
        // The key is stored even if build produced nothing, so an empty result is not tried again
        // until an input changes.
        c.text = m_text;
        c.w = r.width;
        c.h = r.height;
        c.fx = fx;
        c.fy = fy;
        c.ppu = ppu;
        c.fontSize = fontSize;
        c.fontStyle = fontStyle;
        c.alignment = alignment;
        c.minSize = minSize;
        c.maxSize = maxSize;
        c.wrap = wrap;
        c.truncate = truncate;
        c.bestFit = bestFit;
        c.lineSpacing = lineSpacing;
        c.outlineWidth = outlineWidth;
        c.shadowOffset = shadowOffset;
        c.color = col;
        c.outlineColor = outlineColor;
        c.shadowColor = shadowColor;
        c.font = f.get();
        c.verts = std::move(tmp.verts);
        c.texture = tmp.texture;
    }
    // Returning before out is touched leaves the mesh without a texture or mask flag when there is
    // nothing to draw.
    if (c.verts.empty()) return;
    out.texture = c.texture;
    out.alphaMask = true;
    float ox = std::floor(r.x), oy = std::floor(r.y);
    // Only the vertices appended by this call are moved; any already in the mesh keep their place.
    std::size_t base = out.verts.size();
    out.verts.insert(out.verts.end(), c.verts.begin(), c.verts.end());
    for (std::size_t i = base; i < out.verts.size(); ++i) {
        out.verts[i].x += ox;
        out.verts[i].y += oy;
    }
}

void Text::build(UIMesh& out, const Rect& r, float ppu) {
    auto f = usedFont();
    if (!f) return;
    float px = fittedPixelSize(r, ppu);
    // Smaller sizes would round to an atlas size of 0, below the range that fontAtlas bakes.
    if (px < 0.5f) return;
    auto lines = layoutLines(r.width, px);
    float lh = f->lineHeight(px) * lineSpacing;
    if (truncate && lh > 0 && lines.size() > 1) {
        // Counts the whole lines that fit but keeps at least one. A height of 50 with lines of 16
        // gives 50.5 / 16, about 3.2, so three lines stay.
        std::size_t fit = std::size_t(std::max(1.0f, std::floor((r.height + 0.5f) / lh)));
        if (lines.size() > fit) lines.resize(fit);
    }
    // Atlases exist for whole sizes up to 256, and k scales their glyphs to the real size. Text of
    // 512 pixels uses the 256 atlas with k = 2.
    const FontAtlas* atlas = fontAtlas(*f, int(std::lround(std::min(px, 256.0f))));
    if (!atlas) return;
    out.texture = atlas->texture.get();
    out.alphaMask = true;
    float k = px / float(atlas->pixelSize);
    float total = float(lines.size()) * lh;
    // The alignment values form a 3x3 table: MiddleRight is 5, so v = 1 (middle) and h = 2
    // (right).
    int v = alignment / 3, h = alignment % 3;
    float top = v == 0 ? r.yMax() : v == 1 ? r.center().y + total * 0.5f : r.y + total;
    // Extra line spacing is split evenly above and below the line. With a font height of 16 and lh
    // = 20, the baseline moves down by 2.
    float asc = f->ascent(px) + (lh - f->lineHeight(px)) * 0.5f;

    // Adds one complete copy of the text with an offset and colour. Later copies come after
    // earlier ones in the mesh, so the order of the calls below decides what lies on top.
    auto emit = [&](Vec2 off, Color col) {
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x = h == 0 ? r.x : h == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
            // Baseline and line start are rounded before the offset is added, so the main text
            // begins on whole pixels while outline and shadow keep their exact distance.
            float base = std::round(top - float(li) * lh - asc) + off.y;
            x = std::round(x) + off.x;
            unsigned prev = 0;
            for (unsigned cp : utf8Codepoints(line.text)) {
                // Kerning belongs to a pair, so the first character of a line, where prev is 0,
                // gets none.
                if (prev) x += fontKern(*f, prev, cp, px);
                prev = cp;
                const FontAtlas::Glyph& g = atlas->glyphs[std::size_t(FontAtlas::indexOf(cp))];
                // A glyph without area, such as a space, adds no quad but still advances the pen.
                // Glyph boxes have y pointing down, so y1 gives the lower screen edge and pairs
                // with v1.
                if (g.x1 > g.x0 && g.y1 > g.y0)
                    out.quad({x + g.x0 * k, base - g.y1 * k}, {x + g.x1 * k, base - g.y0 * k}, {g.u0, g.v1},
                             {g.u1, g.v0}, col);
                x += g.advance * k;
            }
        }
    };
    Color main = drawColor();
    if (outlineWidth > 0) {
        float w = outlineWidth * ppu;
        // The text's alpha scales the outline's, so both fade together: 0.5 for each gives 0.25.
        // The shadow does the same.
        Color oc{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * main.a};
        for (Vec2 o : {Vec2{w, w}, Vec2{-w, w}, Vec2{w, -w}, Vec2{-w, -w}}) emit(o, oc);
    }
    if (shadowOffset.x != 0 || shadowOffset.y != 0) {
        Color sc{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * main.a};
        emit(shadowOffset * ppu, sc);
    }
    emit({0, 0}, main);
}

}  // namespace rl
