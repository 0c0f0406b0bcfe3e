/*
 * Turns the rows of a balancing run into a Markdown table with a totals line, and into a PNG chart
 * of cash against gun prices. Both writers only read the Report, so neither depends on the other
 * having run, and both return false when their file cannot be opened. The chart is drawn on an
 * in-memory canvas of float colours where each shape is blended over what is already there, so the
 * order of the drawing calls decides what lies on top. Bytes are made from it only when the
 * picture is saved.
 */
#include "tools/balance/Report.h"

// Kept to this file: the engine links its own copies of these.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#ifndef RL_BALANCE_FONT
// Can be set from the build. When the font cannot be read the plot is still drawn and saved, only
// without its text.
#define RL_BALANCE_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace balance {

int Report::wins() const {
    return int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.result.won; }));
}

namespace {

// A missing or empty name leaves just the number, so gunNames may be shorter than prices.
std::string gunLabel(const Report& r, int g) {
    if (g < 0) return "-";
    std::string s = std::to_string(g);
    if (g < int(r.gunNames.size()) && !r.gunNames[std::size_t(g)].empty()) s += " " + r.gunNames[std::size_t(g)];
    return s;
}

// An index outside the price list gives 0, so the callers need no bounds check of their own.
int price(const Report& r, int g) { return g >= 0 && g < int(r.prices.size()) ? r.prices[std::size_t(g)] : 0; }

}  // namespace

// Builds the whole text in memory first and opens the file only at the end.
bool Report::writeMarkdown(const std::string& path) const {
    std::ostringstream o;
    char buf[512];
    o << "| mission | tries | gun (price) | bought | time s | shots | hits | head shots | damage taken | deaths | "
         "cash after | next gun (price) |\n";
    o << "|---:|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n";
    int buys = 0;
    for (const Row& r : rows) {
        // Guns are numbered along the price list, so the next one is simply gun + 1. With 5
        // prices, gun 3 gives 4, while gun 4 gives -1 and a "-" in the last column.
        const int next = r.gun + 1 < int(prices.size()) ? r.gun + 1 : -1;
        // The label strings are temporaries that live until the end of this call. Moving a c_str()
        // out into a variable before it would leave a dangling pointer.
        std::snprintf(
            buf, sizeof buf, "| %d%s | %d | %s (%d) | %s | %.0f | %d | %d | %d | %.0f | %d | %d | %s |\n", r.mission,
            r.result.won ? "" : " (lost)", r.attempts, gunLabel(*this, r.gun).c_str(), price(*this, r.gun),
            r.bought >= 0 ? "yes" : "", r.result.seconds, r.result.shots, r.result.hits, r.result.headShots,
            double(r.result.damageTaken), r.result.deaths, r.cashAfter,
            next >= 0 ? (gunLabel(*this, next) + " (" + std::to_string(price(*this, next)) + ")").c_str() : "-");
        o << buf;
        // Adds 0 or 1. The test is >= 0 because 0 is a valid gun number and -1 means no purchase.
        buys += r.bought >= 0;
    }
    // main.cpp sums shots, hits, deaths and seconds over the attempts of a mission, so these
    // totals include the lost attempts too.
    int shots = 0, hits = 0, heads = 0, deaths = 0;
    double secs = 0;
    for (const Row& r : rows) {
        shots += r.result.shots, hits += r.result.hits, heads += r.result.headShots;
        deaths += r.result.deaths, secs += r.result.seconds;
    }
    // Both ratios are guarded against a zero divisor. 35 rows with 7 buys print as one every 5.0
    // missions, and a run without buys prints 0.0.
    std::snprintf(
        buf, sizeof buf,
        "\n%s skill, seed %llu, buying by %s: %d of %d missions won, %d guns bought (one every %.1f missions), "
        "%d shots, %d hits (%.0f %%), %d head shots, %d deaths, %.0f s of play in %.0f s of real "
        "time; %d cash at the start.\n",
        skill.c_str(), static_cast<unsigned long long>(seed), buying.c_str(), wins(), int(rows.size()), buys,
        buys ? double(rows.size()) / buys : 0.0, shots, hits, shots ? 100.0 * hits / shots : 0.0, heads, deaths, secs,
        wallSeconds, startCash);
    o << buf;
    std::ofstream f(path, std::ios::binary);
    f << o.str();
    return bool(f);
}

namespace {

// Channels run from 0 to 1; white is 1, 1, 1.
struct Rgb {
    float r, g, b;
};

class Picture {
public:
    Picture(int w, int h) : m_w(w), m_h(h), m_px(std::size_t(w) * std::size_t(h), Rgb{1, 1, 1}) {
        std::ifstream f(RL_BALANCE_FONT, std::ios::binary);
        m_fontData.assign(std::istreambuf_iterator<char>(f), {});
        m_font = !m_fontData.empty() && stbtt_InitFont(&m_info, m_fontData.data(), 0);
    }
    // The one place where pixels are clipped and coverage is limited. Shapes may therefore run
    // over the edge of the picture and pass coverage below 0 (ignored) or above 1 (taken as 1).
    // Black at 0.25 over white gives 0.75.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h || a <= 0) return;
        Rgb& p = m_px[std::size_t(y) * std::size_t(m_w) + std::size_t(x)];
        a = std::min(a, 1.0f);
        p = {p.r + (c.r - p.r) * a, p.g + (c.g - p.g) * a, p.b + (c.b - p.b) * a};
    }
    void rect(float x0, float y0, float x1, float y1, Rgb c) {
        for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
            for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) blend(x, y, c, 1);
    }
    // A line `width` pixels wide, smoothed at its edges.
    void line(float x0, float y0, float x1, float y1, Rgb c, float width) {
        const float minx = std::min(x0, x1) - width, maxx = std::max(x0, x1) + width;
        const float miny = std::min(y0, y1) - width, maxy = std::max(y0, y1) + width;
        // The lower bound on the squared length keeps the division below defined when both ends
        // coincide; the line then becomes a dot.
        const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = int(miny); y <= int(maxy); ++y)
            for (int x = int(minx); x <= int(maxx); ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Position of the point on the segment nearest to the pixel's centre, 0 at the
                // start and 1 at the end. Clamping it measures pixels past an end from that end,
                // which rounds the caps and lets joined segments meet without a notch.
                const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
                const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
                // Coverage falls by 1 for each pixel of distance. At width 3 it is full up to 1
                // pixel from the axis, half at 1.5 and gone at 2.
                blend(x, y, c, width / 2 + 0.5f - std::sqrt(ex * ex + ey * ey));
            }
    }
    // Same edge as a line's: radius 4 is solid up to 3.5 pixels from the centre and fades out at
    // 4.5.
    void disc(float cx, float cy, float radius, Rgb c) {
        for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
            for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x)
                blend(x, y, c, radius + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy));
    }
    /// Text of `size` pixels; `align` 0 left, 0.5 centred, 1 right of x; y is the baseline.
    void text(const std::string& s, float x, float y, float size, Rgb c, float align = 0) {
        if (!m_font) return;
        const float scale = stbtt_ScaleForPixelHeight(&m_info, size);
        // A first pass adds up the advances, since the full width must be known before the start
        // can be moved for centred or right-aligned text. Each byte is taken as one code point, so
        // labels should stay plain ASCII.
        float width = 0;
        for (unsigned char ch : s) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&m_info, ch, &adv, &lsb);
            width += float(adv) * scale;
        }
        x -= width * align;
        for (unsigned char ch : s) {
            int adv, lsb, x0, y0, x1, y1;
            stbtt_GetCodepointHMetrics(&m_info, ch, &adv, &lsb);
            // The box is relative to the baseline with y growing downward, so y0 is negative for
            // the part of a glyph that stands above it.
            stbtt_GetCodepointBitmapBox(&m_info, ch, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the advance below still applies.
            if (gw > 0 && gh > 0) {
                std::vector<unsigned char> g(std::size_t(gw) * std::size_t(gh));
                stbtt_MakeCodepointBitmap(&m_info, g.data(), gw, gh, gw, scale, scale, ch);
                for (int j = 0; j < gh; ++j)
                    for (int i = 0; i < gw; ++i)
                        blend(int(x) + x0 + i, int(y) + y0 + j, c, g[std::size_t(j * gw + i)] / 255.0f);
            }
            x += float(adv) * scale;
        }
    }
    bool save(const std::string& path) const {
        std::vector<unsigned char> out(m_px.size() * 3);
        for (std::size_t i = 0; i < m_px.size(); ++i) {
            // Adding 0.5 rounds to the nearest byte instead of cutting down: 0.5 becomes 128.
            out[i * 3 + 0] = static_cast<unsigned char>(std::clamp(m_px[i].r, 0.0f, 1.0f) * 255 + 0.5f);
            out[i * 3 + 1] = static_cast<unsigned char>(std::clamp(m_px[i].g, 0.0f, 1.0f) * 255 + 0.5f);
            out[i * 3 + 2] = static_cast<unsigned char>(std::clamp(m_px[i].b, 0.0f, 1.0f) * 255 + 0.5f);
        }
        return stbi_write_png(path.c_str(), m_w, m_h, 3, out.data(), m_w * 3) != 0;
    }

private:
    int m_w, m_h;
    // Row by row, starting at the top left.
    std::vector<Rgb> m_px;
    // m_info keeps pointers into this buffer, so it must not change or go away while text is
    // drawn.
    std::vector<unsigned char> m_fontData;
    stbtt_fontinfo m_info{};
    bool m_font = false;
};

}  // namespace

bool Report::writePlot(const std::string& path) const {
    constexpr int W = 1400, H = 800;
    constexpr float left = 90, right = 230, top = 60, bottom = 70;
    Picture p(W, H);
    const Rgb ink{0.15f, 0.15f, 0.18f}, grid{0.88f, 0.88f, 0.9f}, cashC{0.12f, 0.38f, 0.8f}, nextC{0.9f, 0.45f, 0.1f},
        buyC{0.1f, 0.6f, 0.25f}, lostC{0.85f, 0.1f, 0.1f};
    // The range comes from the first and last row, so rows must be in ascending mission order.
    // Without rows both are 1, which keeps the divisor in X from being zero.
    const int first = rows.empty() ? 1 : rows.front().mission, last = rows.empty() ? 1 : rows.back().mission;
    int ceiling = 1000;
    for (const Row& r : rows) ceiling = std::max(ceiling, r.cashAfter);
    for (int v : prices) ceiling = std::max(ceiling, v);
    const int step = ceiling > 20000 ? 5000 : ceiling > 8000 ? 2000 : 1000;
    // Rounds up to a multiple of the step strictly above the highest value: 7300 gives 8000, and
    // 8000 gives 9000.
    ceiling = (ceiling / step + 1) * step;
    // A mission fills the span from X(m - 1), its start, to X(m), its end. For missions 1 to 35
    // the axis runs from X(0) = 90 to X(35) = 1170.
    auto X = [&](float m) { return left + (m - float(first - 1)) / float(last - first + 1) * (W - left - right); };
    // Pixel rows grow downward, so the value is subtracted: 0 lies at 730 and the ceiling at 60.
    auto Y = [&](float v) { return H - bottom - v / float(ceiling) * (H - top - bottom); };

    // Every gun's price as a faint line with its number at the right.
    for (std::size_t g = 1; g < prices.size(); ++g) {
        p.line(X(float(first - 1)), Y(float(prices[g])), X(float(last)), Y(float(prices[g])), grid, 1);
        // From 16 prices on, only odd guns are labelled, to keep the texts apart.
        if (g % 2 == 1 || prices.size() < 16)
            p.text("gun " + std::to_string(g) + "  " + std::to_string(prices[g]), X(float(last)) + 8,
                   Y(float(prices[g])) + 4, 11, {0.5f, 0.5f, 0.55f});
    }
    // Axes, ticks and labels.
    p.line(X(float(first - 1)), Y(0), X(float(last)), Y(0), ink, 1.5f);
    p.line(X(float(first - 1)), Y(0), X(float(first - 1)), Y(float(ceiling)), ink, 1.5f);
    for (int v = 0; v <= ceiling; v += step) {
        p.line(X(float(first - 1)) - 5, Y(float(v)), X(float(first - 1)), Y(float(v)), ink, 1);
        p.text(std::to_string(v), X(float(first - 1)) - 8, Y(float(v)) + 5, 14, ink, 1);
    }
    for (int m = first; m <= last; ++m) {
        p.line(X(float(m)), Y(0), X(float(m)), Y(0) + 5, ink, 1);
        // Up to 12 missions are all numbered; beyond that only the first and the multiples of 5.
        if (last - first < 12 || m % 5 == 0 || m == first)
            p.text(std::to_string(m), X(float(m)), Y(0) + 22, 14, ink, 0.5f);
    }
    p.text("mission", (X(float(first - 1)) + X(float(last))) / 2, H - 18, 16, ink, 0.5f);
    p.text("cash", 20, top - 20, 16, ink);
    char title[200];
    std::snprintf(title, sizeof title, "Cash after each mission against gun prices (%s skill, seed %llu)",
                  skill.c_str(), static_cast<unsigned long long>(seed));
    p.text(title, W / 2.0f - 60, 32, 20, ink, 0.5f);

    // The price of the next better gun (what the cash has to reach), as steps.
    float px = X(float(first - 1)), py = -1;
    // px and py hold the start of the level stretch not yet drawn, and py = -1 means there is
    // none. Each row draws that stretch up to its own start, adds a riser if the price changed,
    // and opens a new one. Since row.gun already counts a purchase made before the mission, the
    // step falls at the mission's start.
    for (const Row& r : rows) {
        const int next = r.gun + 1 < int(prices.size()) ? prices[std::size_t(r.gun + 1)] : -1;
        if (next < 0) {
            // The dearest gun is owned: nothing left to save for.
            if (py >= 0) p.line(px, py, X(float(r.mission - 1)), py, nextC, 2.5f);
            py = -1;
            continue;
        }
        const float y = Y(float(next));
        if (py >= 0) p.line(px, py, X(float(r.mission - 1)), py, nextC, 2.5f);
        if (py >= 0 && py != y) p.line(X(float(r.mission - 1)), py, X(float(r.mission - 1)), y, nextC, 2.5f);
        px = X(float(r.mission - 1));
        py = y;
    }
    // The last stretch has no following row to close it, so it is drawn to the right edge here.
    if (py >= 0) p.line(px, py, X(float(last)), py, nextC, 2.5f);
    // Cash after each mission (from what the menu held before the first).
    float cx = X(float(first - 1)), cy = Y(float(rows.empty() ? startCash : rows.front().cashBefore));
    // Each segment joins one row's cashAfter to the next, so money spent in between only shows in
    // the slope.
    for (const Row& r : rows) {
        const float x = X(float(r.mission)), y = Y(float(r.cashAfter));
        p.line(cx, cy, x, y, cashC, 3);
        cx = x;
        // After a purchase the next segment starts from what was left.
        cy = y;
    }
    // A second pass, so that the dots lie over the finished curves.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        p.disc(X(float(r.mission)), Y(float(r.cashAfter)), 4, r.result.won ? cashC : lostC);
        if (r.bought >= 0) {
            // Bought before this mission: a green dot at the price paid, at the start of the mission.
            p.disc(X(float(r.mission - 1)), Y(float(price(*this, r.bought))), 6, buyC);
            p.text(std::to_string(r.bought), X(float(r.mission - 1)), Y(float(price(*this, r.bought))) - 10, 12, buyC,
                   0.5f);
        }
    }
    // Legend.
    const float lx = left + 20, ly = top + 10;
    // Line widths and the dot size are repeated by hand here; a change to the curves' style has to
    // be made in both places.
    p.line(lx, ly, lx + 30, ly, cashC, 3);
    p.text("cash after the mission (red dot: lost)", lx + 40, ly + 5, 14, ink);
    p.line(lx, ly + 22, lx + 30, ly + 22, nextC, 2.5f);
    p.text("price of the next better gun", lx + 40, ly + 27, 14, ink);
    p.disc(lx + 15, ly + 44, 6, buyC);
    p.text("gun bought before the mission, at its price", lx + 40, ly + 49, 14, ink);
    return p.save(path);
}

}  // namespace balance
