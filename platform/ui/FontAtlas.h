#pragma once
// The UI module's glyph atlases (private to platform/ui).
#include <memory>
#include <string>
#include <vector>

namespace rl {

class Asset;
class Font;
class Texture;

/// Glyphs of one font baked at one pixel size into one alpha texture.
struct FontAtlas {
    struct Glyph {
        float u0, v0, u1, v1;  ///< texture coordinates, v down
        float x0, y0, x1, y1;  ///< quad relative to the pen on the baseline, pixels, +y DOWN
        float advance;         ///< pixels
    };
    int pixelSize = 0;
    int width = 0, height = 0;
    std::vector<Glyph> glyphs;
    std::shared_ptr<Texture> texture;
    static int indexOf(unsigned codepoint);
};

/// Baked once per font and whole pixel size (1..256) and kept with the font.
const FontAtlas* fontAtlas(const Font& font, int pixelSize);
float fontKern(const Font& font, unsigned a, unsigned b, float pixelSize);
std::vector<unsigned> utf8Codepoints(const std::string& s);
std::shared_ptr<Asset> loadFontAsset(const std::string& resolvedPath, const std::string& name);

}  // namespace rl
