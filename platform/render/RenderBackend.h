#pragma once
// Private to the render module: GPU handles behind meshes and textures. GL object
// names are plain unsigned ints here so no GL header leaks out of the .cpp files.
#include <cstdint>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace rl {

struct Mesh::Backend {
    unsigned vao = 0, vbo = 0, ibo = 0;
    unsigned gen = 0;  // context generation the names belong to
    std::uint32_t uploadedVersion = 0;
    ~Backend();
};

struct Texture::Backend {
    unsigned tex = 0, fbo = 0, depth = 0;
    unsigned gen = 0;  // context generation the names belong to
    bool filter = true;
    bool dirty = true;                 // pixels changed since the last upload
    std::vector<std::uint8_t> pixels;  // RGBA8 rows top to bottom; empty for render targets
    ~Backend();
};

struct MeshAccess {
    static Mesh::Backend& backend(const Mesh& m);
};
struct TextureAccess {
    static Texture::Backend& backend(const Texture& t);
    static void init(Texture& t, int w, int h, bool rt);
};

/// True while a GL context is current (the non-headless render system lives).
bool glAlive();
/// Grows each time a GL context is made; names from older contexts are stale.
unsigned glGeneration();
void registerMaterialLoader();
void registerTextureLoader();

}  // namespace rl
