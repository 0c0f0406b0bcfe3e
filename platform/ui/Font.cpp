/*
 * Loads TrueType fonts with stb_truetype, measures text and bakes glyph atlases into textures.
 * Font::fromFile keeps the raw file bytes beside the parsed info, and the metric functions scale
 * font units to pixels by em size. fontAtlas packs 191 glyphs once per pixel size and caches the
 * result inside the font, with FontAtlas::indexOf giving the matching slot. Both stb libraries are
 * compiled into this translation unit as static functions.
 */
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/Graphic.h"

namespace rl {

// info points into data, so the bytes must stay unchanged for as long as the font is used. The map
// never moves its entries, which keeps atlas pointers handed out by fontAtlas valid while the font
// lives.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    std::map<int, FontAtlas> atlases;  // by pixel size
};

// Defined here because Impl must be a complete type where its unique_ptr is destroyed.
Font::~Font() = default;

namespace {
const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// Reads one code point at i, which must be inside the string, and moves i forward by at least one
// byte, so callers' loops always end.
unsigned decodeUtf8(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask strips the length bits of the lead byte. For C3 A9, extra is 1 and the mask 1F,
    // leaving 3; then 3 * 64 + 41 = 233.
    unsigned cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded as the start of the next character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
}  // namespace

std::vector<unsigned> utf8Codepoints(const std::string& s) {
    std::vector<unsigned> out;
    // Each code point uses at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(decodeUtf8(s, i));
    return out;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        logError("font \"", path, "\" could not be opened; install fonts-dejavu-core or fix the path");
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font());
    font->m_impl = std::make_unique<Impl>();
    Impl& im = *font->m_impl;
    im.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // Must follow the assign above: stb keeps the pointer it is given. Index 0 picks the first
    // font of a collection.
    if (im.data.empty() || !stbtt_InitFont(&im.info, im.data.data(), stbtt_GetFontOffsetForIndex(im.data.data(), 0))) {
        logError("font \"", path, "\" is not a TrueType font");
        return nullptr;
    }
    stbtt_GetFontVMetrics(&im.info, &im.ascent, &im.descent, &im.lineGap);
    font->setPath(path);
    return font;
}

// Each file is tried once per run, so a missing font logs one error rather than one per call. Bold
// falls back to regular, and the result is null when that is missing too.
std::shared_ptr<Font> Font::defaultFont(bool bold) {
    static std::shared_ptr<Font> regular, heavy;
    static bool triedRegular = false, triedBold = false;
    if (bold) {
        if (!triedBold) {
            triedBold = true;
            heavy = fromFile(std::string(kDejaVuDir) + "DejaVuSans-Bold.ttf");
        }
        if (heavy) return heavy;
    }
    if (!triedRegular) {
        triedRegular = true;
        regular = fromFile(std::string(kDejaVuDir) + "DejaVuSans.ttf");
    }
    return regular;
}

std::shared_ptr<Asset> loadFontAsset(const std::string& resolved, const std::string& name) {
    std::string path = resolved;
    // These two names bypass the resolved path and share the cached default fonts.
    if (name == "DejaVuSans" || name == "DejaVuSans-Bold") {
        auto f = Font::defaultFont(name == "DejaVuSans-Bold");
        return f;
    }
    return Font::fromFile(path);
}

float Font::advance(unsigned cp, float px) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&m_impl->info, int(cp), &adv, &lsb);
    return float(adv) * stbtt_ScaleForMappingEmToPixels(&m_impl->info, px);
}

// Adds advances and kerning along a single line; a line break is treated like any other code
// point.
float Font::measure(const std::string& s, float px) const {
    float scale = stbtt_ScaleForMappingEmToPixels(&m_impl->info, px);
    float w = 0;
    int prev = 0;
    for (std::size_t i = 0; i < s.size();) {
        int cp = int(decodeUtf8(s, i));
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&m_impl->info, cp, &adv, &lsb);
        // Zero means there is no previous character, so the first one gets no kerning.
        if (prev) w += float(stbtt_GetCodepointKernAdvance(&m_impl->info, prev, cp)) * scale;
        w += float(adv) * scale;
        prev = cp;
    }
    return w;
}

float Font::lineHeight(float px) const {
    float scale = stbtt_ScaleForMappingEmToPixels(&m_impl->info, px);
    // TrueType descent is normally negative, so subtracting it adds height: 1900 - (-500) + 0
    // gives 2400 font units.
    return float(m_impl->ascent - m_impl->descent + m_impl->lineGap) * scale;
}

float Font::ascent(float px) const {
    return float(m_impl->ascent) * stbtt_ScaleForMappingEmToPixels(&m_impl->info, px);
}

float fontKern(const Font& f, unsigned a, unsigned b, float px) {
    return float(stbtt_GetCodepointKernAdvance(&f.impl()->info, int(a), int(b))) *
           stbtt_ScaleForMappingEmToPixels(&f.impl()->info, px);
}

const FontAtlas* fontAtlas(const Font& font, int px) {
    // Sizes are clamped to 1 to 256, so pixelSize in the result can differ from the request.
    if (px < 1) px = 1;
    if (px > 256) px = 256;
    Font::Impl& im = *font.impl();
    auto it = im.atlases.find(px);
    if (it != im.atlases.end()) return &it->second;
    FontAtlas& a = im.atlases[px];
    a.pixelSize = px;
    // Printable ASCII and Latin-1; anything else draws as '?'.
    const int ranges[2][2] = {{32, 95}, {160, 96}};
    // First guess at the texture side from the glyph area. At 32 pixels, 191 * 34 * 34 * 0.9 is
    // about 198,700, so the side grows from 128 to 512.
    int side = 128;
    while (side < 4096 && float(side) * float(side) < 191.0f * float(px + 2) * float(px + 2) * 0.9f) side *= 2;
    std::vector<stbtt_packedchar> packed(191);
    std::vector<unsigned char> alpha;
    // If the glyphs do not fit, everything is packed again at twice the side, up to 4096. The
    // final side is what the texture coordinates are divided by.
    for (;; side *= 2) {
        alpha.assign(std::size_t(side) * side, 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr)) break;
        stbtt_pack_range r[2];
        for (int k = 0; k < 2; ++k) {
            // A point size makes stb scale by em, matching advance and measure; a plain number
            // would scale by ascent minus descent.
            r[k].font_size = STBTT_POINT_SIZE(float(px));
            r[k].first_unicode_codepoint_in_range = ranges[k][0];
            r[k].array_of_unicode_codepoints = nullptr;
            r[k].num_chars = ranges[k][1];
            // ASCII fills slots 0 to 94 and Latin-1 starts at 95, the layout indexOf depends on.
            r[k].chardata_for_range = packed.data() + (k == 0 ? 0 : 95);
        }
        int ok = stbtt_PackFontRanges(&pc, im.data.data(), 0, r, 2);
        stbtt_PackEnd(&pc);
        if (ok || side >= 4096) break;
    }
    a.width = a.height = side;
    a.glyphs.resize(191);
    for (int i = 0; i < 191; ++i) {
        const stbtt_packedchar& p = packed[std::size_t(i)];
        FontAtlas::Glyph& g = a.glyphs[std::size_t(i)];
        g.u0 = float(p.x0) / float(side);
        g.v0 = float(p.y0) / float(side);
        g.u1 = float(p.x1) / float(side);
        g.v1 = float(p.y1) / float(side);
        g.x0 = p.xoff;
        g.y0 = p.yoff;
        g.x1 = p.xoff2;
        g.y1 = p.yoff2;
        g.advance = p.xadvance;
    }
    std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        std::uint8_t v = alpha[i];
        // Coverage goes into all four channels, which is white premultiplied by alpha.
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = v;
    }
    a.texture = Texture::fromPixels(side, side, rgba.data(), true);
    return &a;
}

int FontAtlas::indexOf(unsigned cp) {
    if (cp >= 32 && cp < 127) return int(cp - 32);
    // 160 maps to 95 and 255 to 190, the last slot; 127 to 159 fall through to '?'.
    if (cp >= 160 && cp < 256) return int(cp - 160 + 95);
    return int('?' - 32);
}

}  // namespace rl
