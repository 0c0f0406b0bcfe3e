#pragma once
// Things a canvas draws: images (sprite, tint, fill), raw textures and text.
//
// Geometry is built in screen pixels from the bottom-left (see RectTransform.h)
// and handed to draw2d when the canvas draws. An element that "catches touches"
// is one with raycastTarget set: the event system hits it inside its rectangle.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"

namespace rl {

class Texture;

/// A picture (or part of one) with an optional 9-slice border.
/// Loaded from a PNG path; a "<path>.json" beside it may give
/// {"rect": [x, y, w, h] (pixels from the top-left), "border": [l, b, r, t]}.
class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;  ///< null = plain white
    Rect rect;                         ///< pixels of the texture, from its top-left
    Vec4 border;                       ///< left, bottom, right, top, pixels
    /// A sprite covering the whole texture.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> tex);
    Vec2 size() const { return {rect.width, rect.height}; }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

/// A TrueType font. "DejaVuSans" and "DejaVuSans-Bold" (or a .ttf path) load it.
class Font : public Asset {
public:
    ~Font() override;
    static std::shared_ptr<Font> fromFile(const std::string& ttfPath);
    /// DejaVu Sans (bold or regular), loaded once; null (and a log line) if missing.
    static std::shared_ptr<Font> defaultFont(bool bold = false);

    /// Width in pixels of one line at `pixelSize` (em size).
    float measure(const std::string& utf8, float pixelSize) const;
    float lineHeight(float pixelSize) const;  ///< pixels from one baseline to the next
    float ascent(float pixelSize) const;      ///< pixels above the baseline
    float advance(unsigned codepoint, float pixelSize) const;

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

/// One batch of triangles of one texture.
struct UIMesh {
    std::vector<Vertex2D> verts;  ///< screen pixels from the bottom-left; flipped when submitted
    const Texture* texture = nullptr;
    bool alphaMask = false;
    void clear() {
        verts.clear();
        texture = nullptr;
        alphaMask = false;
    }
    void quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c);  ///< p0 bottom-left, p1 top-right; uv v down
    void tri(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color col);
};

class Graphic : public Component {
    RL_CLASS(Graphic, Component)
public:
    static void bind(ClassBuilder<Graphic>& b);

    Color color = Color::white();
    bool raycastTarget = true;  ///< catches touches

    /// Builds this frame's geometry for the given screen rectangle.
    virtual void populate(UIMesh& out, const Rect& screenRect, float pixelsPerUnit) = 0;
    /// Colour used when drawing: color times the control's tint.
    Color drawColor() const;
    void setTint(Color c) { m_tint = c; }
    Color tint() const { return m_tint; }
    RectTransform* rectTransform() const { return getComponent<RectTransform>(); }

private:
    Color m_tint = Color::white();
};

class Image : public Graphic {
    RL_CLASS(Image, Graphic)
public:
    static void bind(ClassBuilder<Image>& b);
    enum Type : int { Simple = 0, Sliced = 1, Filled = 2 };
    enum FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    std::shared_ptr<Sprite> sprite;
    int type = Simple;
    int fillMethod = Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return m_fill; }
    /// Kept within 0..1 (a non-number reads as 0).
    void setFillAmount(float f);

    void populate(UIMesh& out, const Rect& screenRect, float pixelsPerUnit) override;

private:
    float m_fill = 1;
};

/// A whole texture: a downloaded picture or a camera's render texture.
class RawImage : public Graphic {
    RL_CLASS(RawImage, Graphic)
public:
    static void bind(ClassBuilder<RawImage>& b);
    std::shared_ptr<Texture> texture;  ///< null = plain colour
    Rect uvRect{0, 0, 1, 1};           ///< part of the texture shown, 0..1 from its bottom-left
    void setUvRect(Vec4 xywh) { uvRect = {xywh.x, xywh.y, xywh.z, xywh.w}; }
    /// Drawn as the ellipse inside its rectangle (a round frame's picture), not a quad.
    bool round = false;
    void populate(UIMesh& out, const Rect& screenRect, float pixelsPerUnit) override;
};

class Text : public Graphic {
    RL_CLASS(Text, Graphic)
public:
    static void bind(ClassBuilder<Text>& b);
    /// 9-way: upper/middle/lower × left/center/right, in that order.
    enum Alignment : int {
        UpperLeft = 0,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    enum Style : int { Normal = 0, Bold = 1 };

    std::shared_ptr<Font> font;  ///< null = DejaVu Sans (bold with fontStyle Bold)
    int fontSize = 14;           ///< canvas units (em size)
    int fontStyle = Normal;
    int alignment = UpperLeft;
    float lineSpacing = 1;
    bool wrap = true;      ///< wrap at the rectangle's width, else run past it
    bool truncate = true;  ///< drop lines below the rectangle (the first line always stays)
    bool bestFit = false;  ///< the largest size from maxSize down to minSize that fits
    int minSize = 10, maxSize = 40;
    Color outlineColor{0, 0, 0, 0.5f};
    float outlineWidth = 0;   ///< canvas units; 0 = no outline
    Vec2 shadowOffset{0, 0};  ///< canvas units, +y up; zero = no shadow
    Color shadowColor{0, 0, 0, 0.5f};

    const std::string& text() const { return m_text; }
    void setText(std::string s);

    /// The font used (font, or the default; bold as styled).
    std::shared_ptr<Font> usedFont() const;
    /// Width in canvas units of the text on one line at fontSize.
    float preferredWidth() const;

    struct Line {
        std::string text;
        float width = 0;  ///< pixels
    };
    /// Lines as laid out for a rectangle `widthPx` wide at `pixelSize`.
    std::vector<Line> layoutLines(float widthPx, float pixelSize) const;
    /// The pixel size used for a screen rectangle (best fit applied).
    float fittedPixelSize(const Rect& screenRect, float pixelsPerUnit) const;

    void populate(UIMesh& out, const Rect& screenRect, float pixelsPerUnit) override;

private:
    void build(UIMesh& out, const Rect& screenRect, float pixelsPerUnit);
    std::string m_text;
    // The last geometry, relative to its rectangle's corner; rebuilt when anything it depends on changes.
    struct Cache {
        std::string text;
        float w = -1, h = -1, fx = 0, fy = 0, ppu = 0;
        int fontSize = 0, fontStyle = 0, alignment = 0, minSize = 0, maxSize = 0;
        bool wrap = false, truncate = false, bestFit = false;
        float lineSpacing = 0, outlineWidth = 0;
        Vec2 shadowOffset;
        Color color, outlineColor, shadowColor;
        const Font* font = nullptr;
        std::vector<Vertex2D> verts;
        const Texture* texture = nullptr;
    } m_cache;
};

}  // namespace rl
