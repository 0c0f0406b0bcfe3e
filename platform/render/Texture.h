#pragma once
// GPU textures (pictures, fonts' glyph atlases, render targets). In the headless
// twin a texture keeps only its size and, for pictures, its pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Asset.h"

namespace rl {

class Texture : public Asset {
public:
    Texture();
    ~Texture() override;
    /// RGBA8 pixels, rows top to bottom. `filter` = bilinear, else nearest.
    static std::shared_ptr<Texture> fromPixels(int width, int height, const std::uint8_t* rgba, bool filter = true);
    /// A colour render target with a depth buffer, for cameras that draw into a texture.
    static std::shared_ptr<Texture> renderTarget(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isRenderTarget() const { return m_renderTarget; }
    /// Replaces the pixels (same size).
    void update(const std::uint8_t* rgba);
    /// The RGBA8 pixels kept for pictures (rows top to bottom); nullptr for render targets.
    const std::uint8_t* pixels() const;

    /// Backend data; only the render module looks inside.
    struct Backend;
    Backend* backend() const { return m_backend.get(); }

private:
    int m_width = 0, m_height = 0;
    bool m_renderTarget = false;
    std::unique_ptr<Backend> m_backend;
    friend struct TextureAccess;
};

}  // namespace rl
