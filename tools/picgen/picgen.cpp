// picgen: draws the game's user-interface pictures (buttons, icons, scopes, blood
// overlays, bars, backgrounds) into PNG files, deterministically.
//
//   picgen <outdir> <font.ttf> <boldfont.ttf>
//
// Shapes are signed-distance functions sampled once per pixel, so edges are
// anti-aliased at any size. Everything is white-on-transparent where the game
// tints it (icons, bars, rings) and coloured where the picture itself matters.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Colour channels are floats nominally from 0 to 1, with alpha kept straight: r, g and b are not
// multiplied by a. The blending in Canvas::over and the bytes written by Canvas::save both rely on
// that.
struct RGBA {
    float r, g, b, a;
};

// Takes the colour channels as 0 to 255 but alpha already as 0 to 1, so rgb(0, 0, 0, 0.35f) is
// black at 35 percent.
RGBA rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }
const RGBA kWhite{1, 1, 1, 1};

float clampf(float v, float a, float b) { return v < a ? a : (v > b ? b : v); }
float smooth(float d) { return clampf(0.5f - d, 0, 1); }  // distance (pixels, negative inside) -> coverage

// A float image that pictures are built on in painting order: each call blends over, or cuts into,
// what earlier calls left. Coordinates are in pixels with y growing downwards, and colours are
// rounded to bytes only in save.
class Canvas {
public:
    // Starts fully transparent. The width is widened to size_t before the multiplication so the
    // pixel count is not computed in int.
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(std::size_t(w) * h, RGBA{0, 0, 0, 0}) {}
    int w() const { return m_w; }
    int h() const { return m_h; }

    // Composites `color` over the canvas with per-pixel coverage from `sdf(x, y)`.
    void shape(const std::function<float(float, float)>& sdf, const std::function<RGBA(float, float)>& paint) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                // Sampling at the pixel's centre makes whole-number coordinates fall on pixel
                // borders, so a rectangle edge at x = 2 is sharp instead of half covering a
                // column.
                float px = x + 0.5f, py = y + 0.5f;
                float cov = smooth(sdf(px, py));
                // Skips the paint function for pixels outside the shape, so a gradient or noise
                // paint costs nothing there.
                if (cov <= 0) continue;
                RGBA c = paint(px, py);
                over(m_px[std::size_t(y) * m_w + x], c, cov);
            }
    }
    // Flat-colour form: wraps the colour in a constant paint function and hands it to the overload
    // above, so both blend in the same way.
    void shape(const std::function<float(float, float)>& sdf, RGBA c) {
        shape(sdf, [c](float, float) { return c; });
    }
    // Removes alpha where the shape covers (cut-outs).
    void erase(const std::function<float(float, float)>& sdf) {
        // Cuts through everything drawn so far, not just the last shape, so details that must
        // survive a cut have to be drawn after it.
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                float cov = smooth(sdf(x + 0.5f, y + 0.5f));
                // Only alpha is scaled, the colour stays behind. A later draw is not tinted by it
                // where alpha reached 0, because over() weights the old colour by its alpha.
                m_px[std::size_t(y) * m_w + x].a *= 1 - cov;
            }
    }
    // Draws one line of text centred on (cx, cy), px pixels from ascent to descent. A first pass
    // adds up the advances to find the width, a second draws the glyphs. Each char is passed as
    // one code point and no kerning is applied, so this suits plain ASCII strings.
    void text(const stbtt_fontinfo& font, const std::string& s, float cx, float cy, float px, RGBA c) {
        float scale = stbtt_ScaleForPixelHeight(&font, px);
        int ascent, descent, gap;
        stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
        float width = 0;
        for (char ch : s) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&font, ch, &adv, &lsb);
            width += adv * scale;
        }
        float x = cx - width / 2;
        // descent is negative in stb_truetype, so this centres the ascent-to-descent span on cy.
        // With ascent 1500, descent -500 and scale 0.05 the baseline sits 25 below cy, and the
        // span runs from cy - 50 to cy + 50.
        float baseline = cy + (ascent + descent) * scale / 2;
        for (char ch : s) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&font, ch, &adv, &lsb);
            int x0, y0, x1, y1;
            // The fraction of the pen position goes into the glyph's rasterising, the whole part
            // into its placement below. The box and the bitmap calls must get the same fraction,
            // or the bitmap would not fit its box. With floor, x = -0.25 splits into -1 and 0.75.
            float sx = x - std::floor(x);
            stbtt_GetCodepointBitmapBoxSubpixel(&font, ch, scale, scale, sx, 0, &x0, &y0, &x1, &y1);
            int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the advance after this block still
            // moves the pen.
            if (gw > 0 && gh > 0) {
                std::vector<unsigned char> bmp(std::size_t(gw) * gh);
                stbtt_MakeCodepointBitmapSubpixel(&font, bmp.data(), gw, gh, gw, scale, scale, sx, 0, ch);
                // x0 and y0 are offsets from the pen on the baseline, y0 being negative for the
                // part above it. The baseline is rounded down to a whole pixel, matching the
                // vertical shift of 0 given to the rasteriser.
                int ox = int(std::floor(x)) + x0, oy = int(std::floor(baseline)) + y0;
                for (int j = 0; j < gh; ++j)
                    for (int i = 0; i < gw; ++i) {
                        int X = ox + i, Y = oy + j;
                        // Text that runs past the canvas is clipped pixel by pixel; without this
                        // check the index would leave the buffer or wrap into a neighbouring row.
                        if (X < 0 || Y < 0 || X >= m_w || Y >= m_h) continue;
                        // The glyph's 0 to 255 coverage plays the part that smooth() plays for
                        // shapes.
                        over(m_px[std::size_t(Y) * m_w + X], c, bmp[std::size_t(j) * gw + i] / 255.f);
                    }
            }
            x += adv * scale;
        }
    }
    // Converts to 8-bit RGBA and writes the PNG; returns false when stb_image_write reports
    // failure. The directory must already exist, which main sees to.
    bool save(const std::string& path) const {
        std::vector<std::uint8_t> out(std::size_t(m_w) * m_h * 4);
        for (std::size_t i = 0; i < m_px.size(); ++i) {
            const RGBA& p = m_px[i];
            // Stored straight (not premultiplied).
            out[i * 4 + 0] = std::uint8_t(clampf(p.r, 0, 1) * 255 + 0.5f);
            out[i * 4 + 1] = std::uint8_t(clampf(p.g, 0, 1) * 255 + 0.5f);
            out[i * 4 + 2] = std::uint8_t(clampf(p.b, 0, 1) * 255 + 0.5f);
            out[i * 4 + 3] = std::uint8_t(clampf(p.a, 0, 1) * 255 + 0.5f);
        }
        return stbi_write_png(path.c_str(), m_w, m_h, 4, out.data(), m_w * 4) != 0;
    }

private:
    // Source-over blending for straight alpha. The colour sum is divided by the resulting alpha,
    // so white at half coverage on an empty pixel gives sa = oa = 0.5 and r = 0.5 / 0.5 = 1: still
    // pure white, at half alpha. Without the division, edges on transparency would turn grey.
    static void over(RGBA& d, RGBA s, float cov) {
        float sa = s.a * cov;
        float oa = sa + d.a * (1 - sa);
        // Nothing visible on either side: avoids dividing by zero below and resets the pixel to
        // transparent black.
        if (oa <= 0) {
            d = {0, 0, 0, 0};
            return;
        }
        d.r = (s.r * sa + d.r * d.a * (1 - sa)) / oa;
        d.g = (s.g * sa + d.g * d.a * (1 - sa)) / oa;
        d.b = (s.b * sa + d.b * d.a * (1 - sa)) / oa;
        d.a = oa;
    }
    int m_w, m_h;
    // Row by row from the top: pixel (x, y) is at y * m_w + x.
    std::vector<RGBA> m_px;
};

// ---- signed distance functions (pixels; negative inside) ----
auto circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
auto ring(float cx, float cy, float r, float width) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}
// Shrinks the box by rad, measures the distance to that inner box, then subtracts rad to grow it
// back with round corners. rad should be at most half the shorter side; at exactly half, the ends
// become semicircles, as in the bars.
auto roundRect(float x0, float y0, float x1, float y1, float rad) {
    return [=](float x, float y) {
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        float hx = (x1 - x0) / 2 - rad, hy = (y1 - y0) / 2 - rad;
        // Folds the plane into one quadrant. For roundRect(2, 2, 126, 126, 24) at (127, 64): hx =
        // 38, qx = 63 - 38 = 25 and qy = -38, so the result is 25 + 0 - 24 = 1, one pixel outside
        // the right edge.
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        // The first term counts outside the inner box, the second inside it, where it keeps the
        // distance negative and growing with depth. Outlines made from fabs of this value need
        // that inner part.
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.f) - rad;
    };
}
auto segment(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        // Position of the nearest point along the line, clamped to the two ends, which gives the
        // stroke round caps reaching width / 2 past each end. The tiny addend avoids 0 / 0 when
        // both ends coincide; the result is then a dot.
        float h = clampf((px * dx + py * dy) / (dx * dx + dy * dy + 1e-9f), 0, 1);
        return std::hypot(px - dx * h, py - dy * h) - width / 2;
    };
}
// Convex or concave polygon, even-odd fill.
auto polygon(std::vector<std::pair<float, float>> pts) {
    return [pts](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [ax, ay] = pts[j];
            auto [bx, by] = pts[i];
            float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
            float h = clampf((px * dx + py * dy) / (dx * dx + dy * dy + 1e-9f), 0, 1);
            d = std::min(d, std::hypot(px - dx * h, py - dy * h));
            // Flips once for each edge that a ray going right from the pixel crosses. The strict
            // comparisons put a point lying exactly at height y on one side only, so a corner
            // shared by two edges is not miscounted. Horizontal edges fail the first test and
            // never reach the division.
            if (((ay > y) != (by > y)) && (x < (bx - ax) * (y - ay) / (by - ay + 1e-9f) + ax)) inside = !inside;
        }
        return inside ? -d : d;
    };
}
auto arc(float cx, float cy, float r, float width, float a0, float a1) {
    // Ring limited to angles [a0, a1] (radians, 0 = right, counter-clockwise in y-up terms).
    return [=](float x, float y) {
        // The minus turns the canvas's downward y into the y-up angle the parameters use.
        float a = std::atan2(-(y - cy), x - cx);
        // atan2 gives -pi to pi; angles before a0 move up one turn so that a range may run past
        // pi. For arc(..., 0.6, 5.5), a pixel straight below the centre has -1.571, becomes 4.712
        // and is inside; one to the right has 0, becomes 6.283 and falls in the gap. This expects
        // a0 within -pi to pi and a1 less than a turn further on.
        if (a < a0) a += 2 * 3.14159265f;
        float ringD = std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2;
        if (a >= a0 && a <= a1) return ringD;
        // Past the ends, the distance is taken to a disc at each end point, which rounds the
        // stroke's ends as segment() does.
        auto capD = [&](float ang) {
            return std::hypot(x - (cx + r * std::cos(ang)), y - (cy - r * std::sin(ang))) - width / 2;
        };
        return std::min(capD(a0), capD(a1));
    };
}

// Blends alpha along with the colour. t is clamped here, so gradients can pass y / H or a sum of
// terms without checking the range.
RGBA mix(RGBA a, RGBA b, float t) {
    t = clampf(t, 0, 1);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Deterministic value noise for textures.
float hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 4294967295.0f;
}
// Blends the hashes of the four lattice points around (x, y). One unit of input is one cell, so
// callers divide by the feature size in pixels: x / 220 gives blobs about 220 pixels wide. The
// result stays within 0 to 1.
float noise(float x, float y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // Eases the fraction so its slope is zero at the cell borders; plain linear blending would
    // show the lattice as creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed), c = hash(xi, yi + 1, seed),
          d = hash(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// stb_truetype does not copy the font file: each fontinfo points into its data vector. The vectors
// must stay alive and unmodified while the fonts are in use, and a copied Fonts would still point
// into the original's buffers.
struct Fonts {
    stbtt_fontinfo regular, bold;
    std::vector<unsigned char> regularData, boldData;
};

// Reads the whole file into data and initialises info over that buffer, so data must belong to the
// caller and outlive info. False means the file did not open or stb_truetype did not accept it.
bool loadFont(const std::string& path, std::vector<unsigned char>& data, stbtt_fontinfo& info) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    data.assign(std::istreambuf_iterator<char>(f), {});
    // Index 0 selects the first font when the file is a collection.
    return stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
}

// ---- the pictures ----

void button(Canvas& c, RGBA top, RGBA bottom) {
    float W = float(c.w()), H = float(c.h());
    c.shape(roundRect(2, 4, W - 2, H - 1, 22), rgb(0, 0, 0, 0.35f));  // drop shadow
    c.shape(roundRect(2, 2, W - 2, H - 4, 22), [&](float, float y) { return mix(top, bottom, y / H); });
    c.shape(roundRect(8, 6, W - 8, H * 0.45f, 16), rgb(255, 255, 255, 0.18f));  // gloss
}

// Draws the picture for one name. Positions are fractions of the width, so the canvas should be
// square; any size then works. A name that matches no branch leaves the canvas transparent and
// reports nothing, so a new icon needs both a branch here and an entry in main's list.
void icon(Canvas& c, const std::string& name, const Fonts& f) {
    const float S = float(c.w()), m = S / 2;
    // The common stroke width, about 11.5 pixels on a 128-pixel icon; branches scale it for
    // lighter or heavier lines.
    const float lw = S * 0.09f;
    if (name == "pause") {
        c.shape(roundRect(S * 0.28f, S * 0.22f, S * 0.43f, S * 0.78f, S * 0.03f), kWhite);
        c.shape(roundRect(S * 0.57f, S * 0.22f, S * 0.72f, S * 0.78f, S * 0.03f), kWhite);
    } else if (name == "zoom") {
        c.shape(ring(S * 0.43f, S * 0.43f, S * 0.24f, lw), kWhite);
        c.shape(segment(S * 0.6f, S * 0.6f, S * 0.82f, S * 0.82f, lw * 1.4f), kWhite);
        c.shape(segment(S * 0.33f, S * 0.43f, S * 0.53f, S * 0.43f, lw * 0.6f), kWhite);
        c.shape(segment(S * 0.43f, S * 0.33f, S * 0.43f, S * 0.53f, lw * 0.6f), kWhite);
    } else if (name == "crouch") {
        c.shape(circle(S * 0.5f, S * 0.26f, S * 0.1f), kWhite);
        c.shape(segment(S * 0.5f, S * 0.38f, S * 0.42f, S * 0.58f, lw), kWhite);
        c.shape(segment(S * 0.42f, S * 0.58f, S * 0.62f, S * 0.66f, lw), kWhite);
        c.shape(segment(S * 0.62f, S * 0.66f, S * 0.58f, S * 0.84f, lw), kWhite);
        c.shape(segment(S * 0.46f, S * 0.44f, S * 0.7f, S * 0.42f, lw * 0.8f), kWhite);
    } else if (name == "jump") {
        c.shape(segment(S * 0.25f, S * 0.55f, S * 0.5f, S * 0.3f, lw), kWhite);
        c.shape(segment(S * 0.5f, S * 0.3f, S * 0.75f, S * 0.55f, lw), kWhite);
        c.shape(segment(S * 0.25f, S * 0.75f, S * 0.5f, S * 0.5f, lw), kWhite);
        c.shape(segment(S * 0.5f, S * 0.5f, S * 0.75f, S * 0.75f, lw), kWhite);
    } else if (name == "fire") {
        c.shape(ring(m, m, S * 0.3f, lw * 0.7f), kWhite);
        c.shape(circle(m, m, S * 0.08f), kWhite);
        for (auto [ax, ay, bx, by] : {std::array<float, 4>{m, S * 0.08f, m, S * 0.3f},
                                      {m, S * 0.7f, m, S * 0.92f},
                                      {S * 0.08f, m, S * 0.3f, m},
                                      {S * 0.7f, m, S * 0.92f, m}})
            c.shape(segment(ax, ay, bx, by, lw * 0.7f), kWhite);
    } else if (name == "reload" || name == "retry") {
        // Leaves a gap on the right, from 5.5 round through 0 to 0.6 radians.
        c.shape(arc(m, m, S * 0.28f, lw, 0.6f, 5.5f), kWhite);
        float a = 0.6f;
        // The arrowhead sits on the arc's starting end, so this angle must equal the arc's a0. The
        // sine is subtracted to match arc()'s y-up angles.
        float tx = m + S * 0.28f * std::cos(a), ty = m - S * 0.28f * std::sin(a);
        c.shape(
            polygon(
                {{tx - S * 0.14f, ty - S * 0.02f}, {tx + S * 0.12f, ty - S * 0.04f}, {tx + S * 0.02f, ty + S * 0.18f}}),
            kWhite);
    } else if (name == "home") {
        c.shape(polygon({{m, S * 0.18f}, {S * 0.85f, S * 0.5f}, {S * 0.15f, S * 0.5f}}), kWhite);
        c.shape(roundRect(S * 0.25f, S * 0.46f, S * 0.75f, S * 0.82f, S * 0.02f), kWhite);
        // The doorway reaches 0.83, just below the wall's edge at 0.82, so no thin white line is
        // left across its foot.
        c.erase(roundRect(S * 0.43f, S * 0.6f, S * 0.57f, S * 0.83f, S * 0.02f));
    } else if (name == "next" || name == "play") {
        c.shape(polygon({{S * 0.32f, S * 0.2f}, {S * 0.78f, m}, {S * 0.32f, S * 0.8f}}), kWhite);
    } else if (name == "back") {
        c.shape(segment(S * 0.25f, m, S * 0.75f, m, lw), kWhite);
        c.shape(segment(S * 0.25f, m, S * 0.47f, S * 0.28f, lw), kWhite);
        c.shape(segment(S * 0.25f, m, S * 0.47f, S * 0.72f, lw), kWhite);
    } else if (name == "close") {
        c.shape(segment(S * 0.27f, S * 0.27f, S * 0.73f, S * 0.73f, lw), kWhite);
        c.shape(segment(S * 0.73f, S * 0.27f, S * 0.27f, S * 0.73f, lw), kWhite);
    } else if (name == "video") {
        c.shape(roundRect(S * 0.14f, S * 0.3f, S * 0.64f, S * 0.7f, S * 0.06f), kWhite);
        c.shape(
            polygon({{S * 0.64f, S * 0.45f}, {S * 0.86f, S * 0.32f}, {S * 0.86f, S * 0.68f}, {S * 0.64f, S * 0.55f}}),
            kWhite);
    } else if (name == "coin") {
        c.shape(circle(m, m, S * 0.4f), rgb(240, 180, 30));
        c.shape(circle(m, m, S * 0.32f), rgb(255, 214, 80));
        c.text(f.bold, "$", m, m, S * 0.5f, rgb(190, 120, 10));
    } else if (name == "lock") {
        // Upper half circle only. Its two round ends lie at the body's top edge and vanish under
        // the body drawn next.
        c.shape(arc(m, S * 0.42f, S * 0.16f, lw, 0.0f, 3.14159f), kWhite);
        c.shape(roundRect(S * 0.26f, S * 0.42f, S * 0.74f, S * 0.82f, S * 0.06f), kWhite);
        c.erase(circle(m, S * 0.58f, S * 0.05f));
        c.erase(roundRect(S * 0.48f, S * 0.58f, S * 0.52f, S * 0.7f, 1));
    } else if (name == "star") {
        std::vector<std::pair<float, float>> p;
        for (int i = 0; i < 10; ++i) {
            float a = -3.14159f / 2 + i * 3.14159f / 5;
            // Ten points 36 degrees apart alternate between the outer and inner radius, giving
            // five tips. The first angle, -pi / 2, points up because y grows downwards here.
            float r = (i % 2 ? 0.18f : 0.42f) * S;
            p.push_back({m + r * std::cos(a), m + 0.04f * S + r * std::sin(a)});
        }
        c.shape(polygon(p), kWhite);
    } else if (name == "headshot") {
        c.shape(circle(m, S * 0.44f, S * 0.3f), kWhite);
        c.shape(roundRect(S * 0.36f, S * 0.6f, S * 0.64f, S * 0.82f, S * 0.04f), kWhite);
        c.erase(circle(S * 0.39f, S * 0.45f, S * 0.08f));
        c.erase(circle(S * 0.61f, S * 0.45f, S * 0.08f));
        c.erase(polygon({{m, S * 0.54f}, {S * 0.45f, S * 0.63f}, {S * 0.55f, S * 0.63f}}));
    } else if (name == "sound_on" || name == "sound_off") {
        c.shape(polygon({{S * 0.15f, S * 0.4f},
                         {S * 0.3f, S * 0.4f},
                         {S * 0.5f, S * 0.2f},
                         {S * 0.5f, S * 0.8f},
                         {S * 0.3f, S * 0.6f},
                         {S * 0.15f, S * 0.6f}}),
                kWhite);
        if (name == "sound_on") {
            c.shape(arc(S * 0.5f, m, S * 0.16f, lw * 0.6f, -0.9f, 0.9f), kWhite);
            c.shape(arc(S * 0.5f, m, S * 0.3f, lw * 0.6f, -0.9f, 0.9f), kWhite);
        } else {
            c.shape(segment(S * 0.6f, S * 0.36f, S * 0.86f, S * 0.64f, lw * 0.7f), kWhite);
            c.shape(segment(S * 0.86f, S * 0.36f, S * 0.6f, S * 0.64f, lw * 0.7f), kWhite);
        }
    } else if (name == "settings") {
        std::vector<std::pair<float, float>> p;
        for (int i = 0; i < 32; ++i) {
            float a = i * 2 * 3.14159f / 32;
            // Halving i pairs the points up: 0 and 1 are on the outer radius, 2 and 3 on the
            // inner, and so on. Two points per level give the teeth flat tops, and 32 points make
            // 8 teeth.
            float r = ((i / 2) % 2 ? 0.3f : 0.4f) * S;
            p.push_back({m + r * std::cos(a), m + r * std::sin(a)});
        }
        c.shape(polygon(p), kWhite);
        c.erase(circle(m, m, S * 0.13f));
    } else if (name == "cart") {
        c.shape(polygon({{S * 0.12f, S * 0.25f},
                         {S * 0.24f, S * 0.25f},
                         {S * 0.34f, S * 0.62f},
                         {S * 0.8f, S * 0.62f},
                         {S * 0.88f, S * 0.34f},
                         {S * 0.28f, S * 0.34f}}),
                kWhite);
        c.shape(circle(S * 0.38f, S * 0.76f, S * 0.07f), kWhite);
        c.shape(circle(S * 0.74f, S * 0.76f, S * 0.07f), kWhite);
    } else if (name == "map_player") {
        c.shape(polygon({{m, S * 0.1f}, {S * 0.8f, S * 0.85f}, {m, S * 0.65f}, {S * 0.2f, S * 0.85f}}),
                rgb(60, 200, 255));
    } else if (name == "map_enemy") {
        c.shape(circle(m, m, S * 0.3f), rgb(230, 40, 30));
        c.shape(ring(m, m, S * 0.3f, S * 0.06f), kWhite);
    } else if (name == "share") {
        c.shape(circle(S * 0.7f, S * 0.25f, S * 0.1f), kWhite);
        c.shape(circle(S * 0.3f, m, S * 0.1f), kWhite);
        c.shape(circle(S * 0.7f, S * 0.75f, S * 0.1f), kWhite);
        c.shape(segment(S * 0.3f, m, S * 0.7f, S * 0.25f, lw * 0.5f), kWhite);
        c.shape(segment(S * 0.3f, m, S * 0.7f, S * 0.75f, lw * 0.5f), kWhite);
    } else if (name == "gift") {
        c.shape(roundRect(S * 0.18f, S * 0.4f, S * 0.82f, S * 0.85f, S * 0.04f), kWhite);
        c.shape(roundRect(S * 0.14f, S * 0.3f, S * 0.86f, S * 0.42f, S * 0.03f), kWhite);
        c.erase(roundRect(S * 0.46f, S * 0.3f, S * 0.54f, S * 0.86f, 0));
        c.shape(ring(S * 0.4f, S * 0.22f, S * 0.08f, lw * 0.5f), kWhite);
        c.shape(ring(S * 0.6f, S * 0.22f, S * 0.08f, lw * 0.5f), kWhite);
    } else if (name == "more") {
        for (float x : {0.25f, 0.5f, 0.75f}) c.shape(circle(S * x, m, S * 0.08f), kWhite);
    } else if (name == "sun") {
        c.shape(circle(m, m, S * 0.2f), kWhite);
        for (int i = 0; i < 8; ++i) {
            float a = i * 3.14159f / 4;
            c.shape(segment(m + std::cos(a) * S * 0.29f, m + std::sin(a) * S * 0.29f, m + std::cos(a) * S * 0.42f,
                            m + std::sin(a) * S * 0.42f, lw * 0.7f),
                    kWhite);
        }
    } else if (name == "moon") {
        c.shape(circle(m, m, S * 0.34f), kWhite);
        // The crescent is what remains of the disc after a shifted disc is cut away.
        c.erase(circle(m + S * 0.16f, m - S * 0.1f, S * 0.28f));
        // Must come after the cut: the small dot's centre is about 0.27 S from the cut's centre,
        // inside its 0.28 S radius, so an earlier draw would be mostly erased.
        c.shape(circle(S * 0.74f, S * 0.66f, S * 0.04f), kWhite);
    } else if (name == "oneway" || name == "twoway") {
        c.shape(segment(S * 0.18f, m, S * 0.76f, m, lw), kWhite);
        c.shape(polygon({{S * 0.88f, m}, {S * 0.66f, S * 0.3f}, {S * 0.66f, S * 0.7f}}), kWhite);
        if (name == "twoway") c.shape(polygon({{S * 0.12f, m}, {S * 0.34f, S * 0.3f}, {S * 0.34f, S * 0.7f}}), kWhite);
    } else if (name == "dice") {
        c.shape(roundRect(S * 0.16f, S * 0.16f, S * 0.84f, S * 0.84f, S * 0.12f), kWhite);
        // The first element spells out the pair type so that the bare braces after it can convert
        // to it; the same pattern is used in the other braced loops.
        for (auto [x, y] : {std::pair{0.33f, 0.33f}, {0.67f, 0.67f}, {0.5f, 0.5f}, {0.33f, 0.67f}, {0.67f, 0.33f}})
            c.erase(circle(S * x, S * y, S * 0.065f));
    } else if (name == "hand") {
        // A pointing hand, the finger up.
        c.shape(roundRect(S * 0.42f, S * 0.08f, S * 0.56f, S * 0.6f, S * 0.07f), kWhite);
        c.shape(roundRect(S * 0.3f, S * 0.44f, S * 0.78f, S * 0.9f, S * 0.12f), kWhite);
        c.shape(roundRect(S * 0.16f, S * 0.5f, S * 0.34f, S * 0.72f, S * 0.08f), kWhite);
    } else if (name == "bolt") {
        c.shape(polygon({{S * 0.58f, S * 0.08f},
                         {S * 0.24f, S * 0.56f},
                         {S * 0.48f, S * 0.56f},
                         {S * 0.4f, S * 0.92f},
                         {S * 0.76f, S * 0.42f},
                         {S * 0.52f, S * 0.42f}}),
                kWhite);
    } else if (name == "bullet") {
        c.shape(roundRect(S * 0.38f, S * 0.4f, S * 0.62f, S * 0.86f, S * 0.02f), kWhite);
        c.shape(polygon({{S * 0.38f, S * 0.4f}, {m, S * 0.1f}, {S * 0.62f, S * 0.4f}}), kWhite);
        // The cut is wider than the case (0.36 to 0.64 against 0.38 to 0.62), so the groove goes
        // right through both sides.
        c.erase(roundRect(S * 0.36f, S * 0.7f, S * 0.64f, S * 0.74f, 0));
    } else if (name == "target") {
        c.shape(ring(m, m, S * 0.34f, lw * 0.7f), kWhite);
        c.shape(ring(m, m, S * 0.18f, lw * 0.7f), kWhite);
        c.shape(circle(m, m, S * 0.06f), kWhite);
    } else if (name == "doc") {
        c.shape(polygon({{S * 0.24f, S * 0.12f},
                         {S * 0.62f, S * 0.12f},
                         {S * 0.76f, S * 0.26f},
                         {S * 0.76f, S * 0.88f},
                         {S * 0.24f, S * 0.88f}}),
                kWhite);
        for (float y : {0.4f, 0.52f, 0.64f, 0.76f}) c.erase(roundRect(S * 0.33f, S * y, S * 0.67f, S * (y + 0.04f), 0));
    } else if (name == "shield") {
        c.shape(polygon({{m, S * 0.1f},
                         {S * 0.8f, S * 0.22f},
                         {S * 0.76f, S * 0.56f},
                         {m, S * 0.9f},
                         {S * 0.24f, S * 0.56f},
                         {S * 0.2f, S * 0.22f}}),
                kWhite);
        c.erase(segment(S * 0.36f, S * 0.5f, S * 0.47f, S * 0.62f, lw * 0.7f));
        c.erase(segment(S * 0.47f, S * 0.62f, S * 0.66f, S * 0.36f, lw * 0.7f));
    } else if (name == "check") {
        c.shape(segment(S * 0.22f, S * 0.52f, S * 0.42f, S * 0.72f, lw * 1.2f), kWhite);
        c.shape(segment(S * 0.42f, S * 0.72f, S * 0.8f, S * 0.3f, lw * 1.2f), kWhite);
    } else if (name == "map") {
        c.shape(polygon({{S * 0.12f, S * 0.22f},
                         {S * 0.36f, S * 0.14f},
                         {S * 0.64f, S * 0.24f},
                         {S * 0.88f, S * 0.16f},
                         {S * 0.88f, S * 0.78f},
                         {S * 0.64f, S * 0.86f},
                         {S * 0.36f, S * 0.76f},
                         {S * 0.12f, S * 0.84f}}),
                kWhite);
        c.erase(segment(S * 0.36f, S * 0.18f, S * 0.36f, S * 0.76f, lw * 0.35f));
        c.erase(segment(S * 0.64f, S * 0.26f, S * 0.64f, S * 0.84f, lw * 0.35f));
    }
}

// The mission list's backdrop: a topographic map at dusk with contour lines.
void mapBackground(Canvas& c) {
    const float W = float(c.w()), H = float(c.h());
    // A constant distance of -1 means full coverage everywhere, so the paint function fills the
    // whole canvas. The other full-picture fills use the same trick.
    c.shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                // Broad hills plus smaller detail. The weights add up to 1, which keeps n in 0 to
                // 1 for the colour blend and the contour steps.
                float n = noise(x / 220, y / 220, 7) * 0.7f + noise(x / 60, y / 60, 8) * 0.3f;
                RGBA base = mix(rgb(34, 46, 40), rgb(86, 98, 70), n);
                // Contours: thin light bands where the height crosses a step.
                float band = std::fabs(std::fmod(n * 14.0f, 1.0f) - 0.5f);
                if (band < 0.04f) base = mix(base, rgb(190, 200, 160), 0.35f);
                float vignette = std::hypot(x / W - 0.5f, y / H - 0.5f);
                // Within about 0.115 of the centre the darkening is 0; in the corners, where
                // vignette is 0.707, it reaches about 0.77.
                return mix(base, rgb(8, 10, 12), clampf(vignette * 1.3f - 0.15f, 0, 1));
            });
    // A grid like a military map.
    for (float x = 80; x < W; x += 160) c.shape(segment(x, 0, x, H, 1.2f), rgb(220, 230, 200, 0.12f));
    for (float y = 80; y < H; y += 160) c.shape(segment(0, y, W, y, 1.2f), rgb(220, 230, 200, 0.12f));
}

// The upgrade page's backdrop: a dark workshop wall lit from above.
void workshopBackground(Canvas& c) {
    const float W = float(c.w()), H = float(c.h());
    c.shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                // Brightest a little left of and above the centre, falling to 0 at a distance of
                // 0.625 canvas sizes. Dividing by W and H makes the pool of light an ellipse that
                // follows the canvas shape.
                float light = 1.0f - std::hypot((x - W * 0.42f) / W, (y - H * 0.38f) / H) * 1.6f;
                // Noise cells 8 pixels wide and 140 high give a vertical grain, and the sine adds
                // soft horizontal bands. Both only add light; the clamp below keeps the sum in
                // range.
                float planks = 0.06f * noise(x / 8, y / 140, 3) + 0.04f * std::fabs(std::sin(y / H * 40));
                return mix(rgb(14, 16, 20), rgb(70, 64, 56), clampf(light + planks, 0, 1));
            });
    c.shape(roundRect(W * 0.04f, H * 0.78f, W * 0.7f, H * 0.8f, 2), rgb(0, 0, 0, 0.35f));  // the shelf's shadow
}

// Soft light rays behind the menu's title, white for the game to tint.
void rays(Canvas& c) {
    const float S = float(c.w()), m = S / 2;
    c.shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                float a = std::atan2(y - m, x - m);
                float r = std::hypot(x - m, y - m) / m;
                // cos(9a) peaks nine times a turn, giving nine rays. The factor must stay a whole
                // number, or a seam would show on the left where atan2 jumps from pi to -pi. The
                // cube narrows the rays.
                float ray = std::pow(0.5f + 0.5f * std::cos(a * 9), 3.0f);
                // Reaches 0 at the inscribed circle, so the picture has no visible square border.
                // On a ray at the centre the alpha is 0.55 + 0.12 = 0.67.
                float fade = clampf(1.0f - r, 0, 1);
                return RGBA{1, 1, 1, clampf(ray * fade * fade * 0.55f + fade * 0.12f, 0, 1)};
            });
}

/// The scope of gun `gun` (0..29, as guns.json lists them): its family (the gun's
/// place in each run of four: ranger, viper, hawk, wolf) draws the reticle - duplex,
/// mil-dot, ranging chevron, red dot - and its tier (1..8) what a dearer scope adds:
/// finer lines, more ranging marks, a turret scale round the lens from tier 3, a lit
/// centre from tier 5 (green, amber, red, cyan by family), a ring of range figures
/// from tier 7; each family's glass has its own faint tint.
void scope(Canvas& c, int gun) {
    // Gun 0 is style 0, tier 1; gun 29 is style 1, tier 8. main builds the file names from the
    // same split, so the two must change together.
    const int style = gun % 4, tier = gun / 4 + 1;
    const float S = float(c.w()), m = S / 2, R = S * 0.48f;
    const RGBA tint[4] = {rgb(120, 200, 140, 0.05f), rgb(230, 190, 110, 0.05f), rgb(120, 160, 230, 0.05f),
                          rgb(200, 200, 200, 0.03f)};
    const RGBA lit[4] = {rgb(60, 230, 90), rgb(255, 170, 30), rgb(235, 30, 30), rgb(40, 220, 230)};
    // The glass's coating, then black outside the lens, with a soft inner edge (vignette).
    c.shape([&](float x, float y) { return std::hypot(x - m, y - m) - R; }, tint[style]);
    // Negating the lens's distance turns it inside out, filling everything outside the circle with
    // opaque black.
    c.shape([&](float x, float y) { return -(std::hypot(x - m, y - m) - R); }, rgb(0, 0, 0));
    // This ring reaches 0.003 S beyond the lens edge, so it overlaps the black and leaves no
    // bright seam; the next, fainter one continues the fade inwards.
    c.shape(ring(m, m, R - S * 0.012f, S * 0.03f), rgb(0, 0, 0, 0.55f));
    c.shape(ring(m, m, R - S * 0.04f, S * 0.04f), rgb(0, 0, 0, 0.18f));
    const RGBA ink = style == 3 ? rgb(200, 20, 20) : rgb(0, 0, 0);
    // Dearer glass, finer lines.
    const float fine = 1.25f - 0.05f * float(tier);
    const float thin = S * 0.0035f * fine, thick = S * 0.014f * fine;
    // Integer division: 2 at tier 1, 3 from tier 2, up to 6 at tier 8.
    const int marks = 2 + tier / 2;  // ranging marks each way
    switch (style) {
        case 0:  // duplex crosshair, with ticks on the fine lines
            c.shape(segment(m - R, m, m - R * 0.35f, m, thick), ink);
            c.shape(segment(m + R * 0.35f, m, m + R, m, thick), ink);
            c.shape(segment(m, m + R * 0.35f, m, m + R, thick), ink);
            c.shape(segment(m, m - R, m, m - R * 0.35f, thick), ink);
            c.shape(segment(m - R * 0.35f, m, m + R * 0.35f, m, thin), ink);
            c.shape(segment(m, m - R * 0.35f, m, m + R * 0.35f, thin), ink);
            // The ticks divide the fine line into equal parts and skip its outer end, where the
            // thick bar starts: marks - 1 ticks on each arm, one at tier 1 and five at tier 8.
            for (int i = 1; i < marks; ++i) {
                const float d = R * 0.35f * float(i) / float(marks), h = R * 0.018f;
                for (float sgn : {-1.0f, 1.0f}) {
                    c.shape(segment(m + sgn * d, m - h, m + sgn * d, m + h, thin), ink);
                    c.shape(segment(m - h, m + sgn * d, m + h, m + sgn * d, thin), ink);
                }
            }
            break;
        case 1:  // mil-dot
            c.shape(segment(m - R, m, m + R, m, thin * 1.3f), ink);
            c.shape(segment(m, m - R, m, m + R, thin * 1.3f), ink);
            for (int i = 1; i <= marks + 1; ++i) {
                // Spreads marks + 1 dots evenly out to 0.7 R on each arm: 3 dots at tier 1, 7 at
                // tier 8.
                float d = R * 0.7f / float(marks + 1) * float(i);
                for (auto [x, y] : {std::pair{m + d, m}, {m - d, m}, {m, m + d}, {m, m - d}})
                    c.shape(circle(x, y, S * 0.0055f * fine), ink);
            }
            break;
        case 2:  // ranging chevron with stadia lines
            c.shape(segment(m - R, m, m - R * 0.08f, m, thin * 1.4f), ink);
            c.shape(segment(m + R * 0.08f, m, m + R, m, thin * 1.4f), ink);
            // The chevron's tip is exactly at the centre, so the tip is the aiming point; the side
            // lines stop 0.08 R short to leave it clear.
            c.shape(polygon({{m, m}, {m - R * 0.06f, m + R * 0.07f}, {m + R * 0.06f, m + R * 0.07f}}), ink);
            for (int i = 1; i <= marks; ++i) {
                // Lines further down are shorter: the half width shrinks towards 0.04 R at the
                // last one, which lies 0.5 R below the centre.
                float y = m + R * 0.5f / float(marks) * float(i), half = R * (0.1f - 0.06f * float(i) / float(marks));
                c.shape(segment(m - half, y, m + half, y, thin), ink);
            }
            c.shape(segment(m, m + R * 0.07f, m, m + R, thin * 1.4f), ink);
            break;
        default:  // red dot with circle
            c.shape(ring(m, m, R * 0.12f, thin * 1.6f), ink);
            c.shape(circle(m, m, S * 0.006f), ink);
            // Side and lower bars only, in black; the space above the dot stays open.
            c.shape(segment(m - R, m, m - R * 0.2f, m, thin * 1.6f), rgb(0, 0, 0));
            c.shape(segment(m + R * 0.2f, m, m + R, m, thin * 1.6f), rgb(0, 0, 0));
            c.shape(segment(m, m + R * 0.2f, m, m + R, thin * 1.6f), rgb(0, 0, 0));
            if (tier >= 3) c.shape(ring(m, m, R * 0.24f, thin), ink);
            break;
    }
    // A turret scale: short marks round the inside of the lens, longer every fifth.
    if (tier >= 3) {
        const int n = 40 + 8 * tier;
        for (int i = 0; i < n; ++i) {
            // The scale gets denser with the tier: 64 marks at tier 3, 104 at tier 8. Marks start
            // at 0.9 R and point inwards.
            const float a = 6.2831853f * float(i) / float(n), len = R * (i % 5 == 0 ? 0.06f : 0.03f);
            const float r0 = R * 0.9f, ca = std::cos(a), sa = std::sin(a);
            c.shape(segment(m + ca * r0, m + sa * r0, m + ca * (r0 - len), m + sa * (r0 - len), thin * 0.9f),
                    rgb(0, 0, 0, 0.8f));
        }
    }
    // A lit centre: a glowing dot in the family's colour.
    if (tier >= 5) {
        // The faint halo goes first and the solid dot on top. Both come after the reticle, so the
        // lit colour covers whatever the style drew at the centre.
        c.shape(circle(m, m, S * 0.012f), RGBA{lit[style].r, lit[style].g, lit[style].b, 0.25f});
        c.shape(circle(m, m, S * 0.0055f), lit[style]);
    }
    // Range figures in small bars between the turret marks' long ones.
    if (tier >= 7)
        for (int i = 0; i < 12; ++i) {
            // The half step keeps the bars off the horizontal and vertical lines, at 15, 45, 75
            // degrees and so on. Radius 0.8 R is inside the scale's longest marks, which end at
            // 0.84 R.
            const float a = 6.2831853f * (float(i) + 0.5f) / 12.0f, r = R * 0.8f;
            const float x = m + std::cos(a) * r, y = m + std::sin(a) * r;
            // The bars stay horizontal all round and cycle through three lengths with i % 3.
            c.shape(segment(x - R * 0.015f * float(1 + i % 3), y, x + R * 0.015f * float(1 + i % 3), y, thin * 1.2f),
                    rgb(0, 0, 0, 0.7f));
        }
}

// Levels run from 1 to 3 in main. The level also seeds the noise and splatters, so each level is a
// different pattern and not just a stronger one.
void blood(Canvas& c, int level) {
    const float W = float(c.w()), H = float(c.h());
    const float strength = 0.3f + 0.17f * level;
    // A red vignette that grows toward the middle with each level, broken up by noise.
    c.shape([](float, float) { return -1.0f; },
            [&](float x, float y) {
                float dx = (x / W - 0.5f) * 2, dy = (y / H - 0.5f) * 2;
                // Distance from the centre, with 1 at the middle of the top and bottom edges and
                // about 0.89 at the sides, so the red starts slightly further out horizontally.
                float r = std::sqrt(dx * dx * 0.8f + dy * dy);
                float n = noise(x / 40, y / 40, level) * 0.5f + noise(x / 13, y / 13, level + 7) * 0.25f;
                // The threshold moves in from 0.87 at level 1 to 0.51 at level 3. Noise adds at
                // most 0.75 - 0.3 = 0.45, which shifts the border inwards by about 0.2, so even
                // level 3 keeps the middle clear.
                float edge = clampf((r - (1.05f - 0.18f * level)) * 2.2f + n - 0.3f, 0, 1);
                return RGBA{0.55f, 0.0f, 0.02f, edge * strength};
            });
    // Splatters near the edges.
    for (int i = 0; i < 6 + 5 * level; ++i) {
        // The second argument of hash works as a channel number: 3, 5, 9, 11 to 15 and 17 to 21 do
        // not overlap, so angle, distance, size and droplets vary independently.
        float a = hash(i, 3, level) * 6.283f;
        // Between 0.75 and 0.95 of the half size, which keeps the splatters on an oval band away
        // from the middle.
        float rr = 0.75f + 0.2f * hash(i, 5, level);
        float cx = W / 2 + std::cos(a) * rr * W / 2, cy = H / 2 + std::sin(a) * rr * H / 2;
        float rad = 3 + 11 * hash(i, 9, level);
        c.shape(circle(cx, cy, rad), rgb(120, 0, 5, 0.45f + 0.1f * level));
        for (int k = 0; k < 5; ++k) {
            float b = hash(i, k + 11, level) * 6.283f;
            // Droplets land 1.2 to 2.2 radii from the centre of their splatter, always outside it
            // by centre.
            float dist = rad * (1.2f + hash(i, k + 17, level));
            c.shape(circle(cx + std::cos(b) * dist, cy + std::sin(b) * dist, rad * 0.25f), rgb(110, 0, 5, 0.6f));
        }
    }
}

void background(Canvas& c, const Fonts& f, bool withTitle) {
    const float W = float(c.w()), H = float(c.h());
    // Dusk sky, three ridges of mountains, a light haze.
    c.shape([](float, float) { return -1.0f; },
            [&](float, float y) { return mix(rgb(24, 32, 56), rgb(214, 120, 70), std::pow(y / H, 1.6f)); });
    // The sun goes before the ridges: the farthest one can rise to about 0.42 H and hide part of a
    // disc that spans 0.38 to 0.52 H.
    c.shape(circle(W * 0.7f, H * 0.45f, H * 0.07f), rgb(255, 210, 150, 0.9f));
    RGBA ridge[3] = {rgb(70, 62, 80), rgb(44, 42, 56), rgb(22, 24, 30)};
    // Painted back to front, each nearer ridge lower, darker and with taller peaks, so it covers
    // the foot of the one behind.
    for (int layer = 0; layer < 3; ++layer) {
        float base = H * (0.58f + 0.12f * layer);
        int seed = 40 + layer;
        c.shape(
            [&, base, seed, layer](float x, float y) {
                // h is the ridge line's height at this x. Sampling the noise at a fixed y makes it
                // a profile along x: wide peaks first, then finer bumps from a second seed. h - y
                // is negative below the line, so the ridge is filled down to the canvas's bottom.
                float h = base - H * (0.12f + 0.05f * layer) * noise(x / (W * 0.12f), 0.5f, seed) -
                          H * 0.04f * noise(x / (W * 0.03f), 1.5f, seed + 9);
                return h - y;
            },
            ridge[layer]);
    }
    if (withTitle) {
        // The half-transparent dark copy goes first and the light one 3 pixels up and left over
        // it, which keeps the title readable against the sky.
        c.text(f.bold, "RIDGELINE", W / 2, H * 0.2f, H * 0.14f, rgb(0, 0, 0, 0.5f));
        c.text(f.bold, "RIDGELINE", W / 2 - 3, H * 0.2f - 3, H * 0.14f, rgb(245, 235, 215));
    }
}

}  // namespace

// Exit codes: 2 for missing arguments, 1 when a font cannot be loaded or a picture cannot be
// written, 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: picgen <outdir> <font.ttf> <bold.ttf>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/ui";
    // Creates missing parent directories too and accepts one that already exists, so the tool can
    // be run again over its own output.
    std::filesystem::create_directories(out);
    Fonts fonts;
    if (!loadFont(argv[2], fonts.regularData, fonts.regular) || !loadFont(argv[3], fonts.boldData, fonts.bold)) {
        std::fprintf(stderr, "picgen: cannot read the fonts %s / %s\n", argv[2], argv[3]);
        return 1;
    }
    int failures = 0;
    // Counts a failed picture and goes on, so one run reports all the pictures that could not be
    // written.
    auto save = [&](const Canvas& c, const std::string& name) {
        if (!c.save(out + "/" + name + ".png")) {
            std::fprintf(stderr, "picgen: cannot write %s/%s.png\n", out.c_str(), name.c_str());
            ++failures;
        }
    };

    {
        Canvas c(256, 96);
        button(c, rgb(250, 190, 60), rgb(214, 120, 20));
        save(c, "button");
    }
    {
        Canvas c(256, 96);
        button(c, rgb(110, 200, 90), rgb(40, 140, 40));
        save(c, "button_green");
    }
    {
        Canvas c(256, 96);
        button(c, rgb(120, 130, 140), rgb(70, 78, 86));
        save(c, "button_grey");
    }
    {
        Canvas c(128, 128);  // round on-screen control, tinted by the game
        c.shape(circle(64, 64, 60), rgb(255, 255, 255, 0.28f));
        c.shape(ring(64, 64, 58, 5), rgb(255, 255, 255, 0.85f));
        save(c, "button_round");
    }
    {
        Canvas c(128, 128);  // 9-slice panel
        c.shape(roundRect(2, 2, 126, 126, 24), rgb(16, 22, 28, 0.88f));
        c.shape(
            [](float x, float y) {
                // Keeps the gold line on the inner side of the edge: outside the panel the huge
                // distance gives no coverage, inside it the band is 1.5 pixels deep. The other
                // outlines here use plain fabs and straddle the edge.
                return roundRect(2, 2, 126, 126, 24)(x, y) < 0 ? std::fabs(roundRect(2, 2, 126, 126, 24)(x, y)) - 1.5f
                                                               : 1e9f;
            },
            rgb(255, 200, 90, 0.9f));
        save(c, "panel");
        // Drawn 9-sliced: the rounded corners keep their size on a panel of any size.
        std::ofstream(out + "/panel.png.json") << "{\"border\": [28, 28, 28, 28]}\n";
    }
    {
        Canvas c(256, 256);  // the mini-map's round frame: the map is cut to the circle inside
        c.shape(ring(128, 128, 122, 9), rgb(0, 0, 0, 0.45f));
        c.shape(ring(128, 128, 121, 5), rgb(255, 200, 90, 0.95f));
        c.shape(ring(128, 128, 116, 2), rgb(16, 22, 28, 0.7f));
        save(c, "map_frame");
    }
    {
        // The pad's focus: a bright rounded outline with a soft glow, 9-sliced round
        // any button; the game tints it.
        Canvas c(96, 96);
        auto edge = [](float x, float y) { return std::fabs(roundRect(8, 8, 88, 88, 22)(x, y)); };
        c.shape([&](float x, float y) { return edge(x, y) - 7.0f; }, rgb(255, 255, 255, 0.3f));
        c.shape([&](float x, float y) { return edge(x, y) - 3.0f; }, rgb(255, 255, 255, 1));
        save(c, "focus_frame");
    }
    {
        // The desktop's icon for the game: a ridge at dusk seen through a scope.
        Canvas c(256, 256);
        c.shape(roundRect(8, 8, 248, 248, 48),
                [](float, float y) { return mix(rgb(40, 50, 80), rgb(255, 170, 90), clampf(y / 200, 0, 1)); });
        c.shape(polygon({{8, 170}, {60, 120}, {100, 150}, {150, 90}, {200, 140}, {248, 110}, {248, 248}, {8, 248}}),
                rgb(28, 34, 30));
        c.shape(ring(128, 128, 78, 10), rgb(255, 255, 255, 0.95f));
        // The four arms stop 32 pixels from the centre, which leaves room for the red dot.
        c.shape(segment(128, 30, 128, 96, 6), rgb(255, 255, 255, 0.95f));
        c.shape(segment(128, 160, 128, 226, 6), rgb(255, 255, 255, 0.95f));
        c.shape(segment(30, 128, 96, 128, 6), rgb(255, 255, 255, 0.95f));
        c.shape(segment(160, 128, 226, 128, 6), rgb(255, 255, 255, 0.95f));
        c.shape(circle(128, 128, 7), rgb(255, 70, 50));
        save(c, "app_icon");
        // The border must cover the whole rounded corner, which ends at 8 + 22 = 30; anything
        // smaller would stretch part of the curve.
        std::ofstream(out + "/focus_frame.png.json") << "{\"border\": [32, 32, 32, 32]}\n";
    }
    {
        Canvas c(256, 256);
        c.shape(circle(128, 128, 120), rgb(0, 0, 0, 0.25f));
        c.shape(ring(128, 128, 118, 6), rgb(255, 255, 255, 0.7f));
        for (int i = 0; i < 4; ++i) {
            float a = i * 3.14159f / 2;
            float x = 128 + std::cos(a) * 96, y = 128 + std::sin(a) * 96;
            // (px, py) is the arrow direction turned a quarter and gives half the base; (tx, ty)
            // points outwards. For i = 0 the corners are (238, 128), (224, 138) and (224, 118).
            // The tips reach radius 110, inside the ring, which starts at 115.
            float px = -std::sin(a) * 10, py = std::cos(a) * 10;
            float tx = std::cos(a) * 14, ty = std::sin(a) * 14;
            c.shape(polygon({{x + tx, y + ty}, {x + px, y + py}, {x - px, y - py}}), rgb(255, 255, 255, 0.6f));
        }
        save(c, "joystick_base");
    }
    {
        Canvas c(128, 128);
        // The shadow is lower and slightly larger than the knob, so it shows only underneath: it
        // ends at y = 122, the knob at 116.
        c.shape(circle(64, 66, 56), rgb(0, 0, 0, 0.3f));
        c.shape(circle(64, 62, 54),
                [](float, float y) { return mix(rgb(250, 250, 250, 0.95f), rgb(170, 175, 180, 0.95f), y / 128); });
        save(c, "joystick_knob");
    }
    {
        Canvas c(128, 128);  // hip crosshair
        for (auto [ax, ay, bx, by] :
             {std::array<float, 4>{64, 14, 64, 48}, {64, 80, 64, 114}, {14, 64, 48, 64}, {80, 64, 114, 64}}) {
            // The wider dark stroke under each white one leaves a rim of 1.75 pixels, so the
            // crosshair shows on bright and dark scenes alike.
            c.shape(segment(ax, ay, bx, by, 7), rgb(0, 0, 0, 0.5f));
            c.shape(segment(ax, ay, bx, by, 3.5f), kWhite);
        }
        c.shape(circle(64, 64, 3), kWhite);
        save(c, "crosshair");
    }
    // One scope per gun, named by family and tier (guns.json names each its own).
    for (int g = 0; g < 30; ++g) {
        static const char* const kFamily[4] = {"ranger", "viper", "hawk", "wolf"};
        Canvas c(1024, 1024);
        scope(c, g);
        save(c, std::string("scope_") + kFamily[g % 4] + "_" + std::to_string(g / 4 + 1));
    }
    for (int l = 1; l <= 3; ++l) {
        Canvas c(640, 360);
        blood(c, l);
        save(c, "blood_" + std::to_string(l));
    }
    {
        Canvas c(256, 32);  // bar background and fill (tinted by the game)
        c.shape(roundRect(1, 1, 255, 31, 15), rgb(0, 0, 0, 0.55f));
        c.shape(
            [](float x, float y) {
                float d = roundRect(1, 1, 255, 31, 15)(x, y);
                return std::fabs(d) - 1.2f;
            },
            rgb(255, 255, 255, 0.8f));
        save(c, "bar_frame");
        Canvas f(256, 32);
        // Starts 3 pixels further in than the frame, whose outline reaches about 2.2, so a thin
        // gap stays between line and fill.
        f.shape(roundRect(4, 4, 252, 28, 12), [](float, float y) { return mix(kWhite, rgb(200, 200, 200), y / 32); });
        save(f, "bar_fill");
    }
    {
        Canvas c(256, 256);  // countdown ring; the game fills it radially
        c.shape(ring(128, 128, 110, 22), kWhite);
        save(c, "ring");
    }
    {
        Canvas c(64, 64);
        c.shape([](float, float) { return -1.0f; }, kWhite);
        save(c, "white");
    }
    // Each name must match a branch in icon() and also becomes part of the file name. An unmatched
    // one would still be saved, as an empty picture.
    for (const char* n : {"pause",    "zoom",     "crouch",    "jump",     "fire",   "reload",     "retry",     "home",
                          "next",     "play",     "back",      "close",    "video",  "coin",       "lock",      "star",
                          "headshot", "sound_on", "sound_off", "settings", "cart",   "map_player", "map_enemy", "share",
                          "gift",     "more",     "sun",       "moon",     "oneway", "twoway",     "dice",      "hand",
                          "bolt",     "bullet",   "target",    "doc",      "shield", "check",      "map"}) {
        Canvas c(128, 128);
        icon(c, n, fonts);
        save(c, std::string("icon_") + n);
    }
    for (auto [name, text, col] : {std::tuple{"title_complete", "MISSION COMPLETE", rgb(90, 200, 80)},
                                   {"title_failed", "MISSION FAILED", rgb(220, 60, 40)},
                                   {"title_paused", "PAUSED", rgb(240, 190, 60)}}) {
        Canvas c(768, 128);
        c.shape(roundRect(8, 12, 760, 116, 30), rgb(0, 0, 0, 0.6f));
        c.shape(
            [](float x, float y) {
                float d = roundRect(8, 12, 760, 116, 30)(x, y);
                return std::fabs(d) - 2.5f;
            },
            col);
        // The shadow copy goes first, 3 pixels down and right, then the text in the same colour as
        // the outline.
        c.text(fonts.bold, text, 384 + 3, 64 + 3, 64, rgb(0, 0, 0, 0.6f));
        c.text(fonts.bold, text, 384, 64, 64, col);
        save(c, name);
    }
    {
        // Both pictures come from the same seeds and size, so they differ only in the title.
        Canvas c(1280, 720);
        background(c, fonts, true);
        save(c, "menu_background");
        Canvas l(1280, 720);
        background(l, fonts, false);
        save(l, "loading_background");
    }
    {
        Canvas c(1280, 720);
        mapBackground(c);
        save(c, "levels_background");
        Canvas u(1280, 720);
        workshopBackground(u);
        save(u, "upgrade_background");
        // Square, as rays() needs.
        Canvas r(512, 512);
        rays(r);
        save(r, "bg_rays");
    }
    {
        // The panel's corners keep their shape when it is stretched (9-slice border).
        std::ofstream(out + "/panel.png.json") << "{\"border\": [30, 30, 30, 30]}\n";
        Canvas c(192, 240);  // a mission card on the list, tinted by the game
        c.shape(roundRect(3, 3, 189, 237, 20),
                [](float, float y) { return mix(rgb(70, 80, 70), rgb(30, 36, 34), y / 240); });
        c.shape(
            [](float x, float y) {
                float d = roundRect(3, 3, 189, 237, 20)(x, y);
                return std::fabs(d) - 2.0f;
            },
            rgb(255, 210, 120, 0.9f));
        c.shape(roundRect(14, 150, 178, 226, 12), rgb(0, 0, 0, 0.3f));
        save(c, "mission_card");
    }
    {
        Canvas c(800, 160);
        c.text(fonts.bold, "RIDGELINE", 400 + 4, 80 + 4, 110, rgb(0, 0, 0, 0.5f));
        c.text(fonts.bold, "RIDGELINE", 400, 80, 110, rgb(245, 235, 215));
        save(c, "logo");
    }
    return failures == 0 ? 0 : 1;
}
