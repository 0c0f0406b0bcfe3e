#pragma once
// The screen-space drawing the user interface goes through. Coordinates are
// pixels with the origin at the top-left of the window, +y down. Geometry is
// drawn in the order it is submitted, over the 3-D picture, once per frame.
// The headless twin drops it.
#include <cstddef>
#include <functional>

#include "platform/math/Math.h"

namespace rl {

class Texture;

struct Vertex2D {
    float x, y;        ///< pixels
    float u, v;        ///< texture coordinates, 0..1, v down
    float r, g, b, a;  ///< tint, multiplied with the texture
};

namespace draw2d {
/// Size of the drawable area in pixels (the window, or the configured size headless).
Vec2 screenSize();
/// Triangles (count a multiple of 3). `tex` null = plain colour. `clip` in pixels, or null.
/// `alphaMask` = the texture's red channel is coverage (font atlases).
void submit(const Vertex2D* verts, std::size_t count, const Texture* tex, const Rect* clip = nullptr,
            bool alphaMask = false);
/// A pass that submits geometry; passes run in the order added, each frame, after
/// the 3-D cameras. Returns an id for removePass.
int addPass(std::function<void()> pass, int order = 0);
void removePass(int id);
}  // namespace draw2d

}  // namespace rl
