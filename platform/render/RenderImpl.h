#pragma once
// Private to the render module: the render system's GL state and per-frame scratch,
// shared by the pass files (RenderSystem.cpp, Shadows.cpp, Particles.cpp, Post.cpp,
// Draw2D.cpp). GL names are plain unsigned ints and locations ints, so this header
// needs no GL header.
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/Render.h"
#include "platform/render/RenderBackend.h"

struct SDL_Window;

namespace rl {
struct WindowSurface;
}

namespace rl {

struct MeshVertex {
    float p[3], n[3], uv[2], c[4];
};
struct QuadVertex {
    float p[3], uv[2], c[4];
};

struct Frustum {
    Vec4 planes[6];
    bool visible(const Bounds& b) const {
        for (const Vec4& p : planes) {
            float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0) return false;
        }
        return true;
    }
    static Frustum from(const Mat4& vp);
};

struct DrawItem {
    const Material* material;
    const Mesh* mesh;
    const Mat4* model;
    const Mat4* normal;
    int submesh;
    float depth;
};

struct Batch2D {
    const Texture* tex;
    bool alphaMask;
    bool hasClip;
    Rect clip;
    std::uint32_t first, count;
};

/// The sun and the point lights of this frame.
struct RenderSystem::FrameLight {
    Light* sun = nullptr;
    Vec3 sunDir{0.3f, -0.8f, 0.5f};
    Color sunColor{0, 0, 0, 1};
};

struct RenderSystem::Impl {
    std::shared_ptr<WindowSurface> surface;  // the window system's; held until the GL objects are gone
    SDL_Window* window = nullptr;

    struct LitLoc {
        int model, normalMat, viewProj, tex, color, emissive, lit, spec, fogMode, fogColor, fogParams, camPos, sunDir,
            sunColor, ambient, pointCount, pointPos, pointColor, pointRange, shadowVP, shadow, shadowOn, shadowStrength;
    };
    /// The lit program per pixel, and per vertex as [with a picture][with the sun's shadow].
    struct LitProgram {
        unsigned prog = 0;
        LitLoc loc{};
    } litPixel, litVertex[2][2];

    unsigned skyProg = 0, particleProg = 0, depthProg = 0;
    int depthModel = -1, depthLightVP = -1;
    struct SkyLoc {
        int invVP, top, horizon, ground, sunDir, sunColor, sunSize;
    } sky{};
    /// The 2-D overlay: pictures (texture times colour), and text (the texture's red
    /// as coverage). Two programs rather than a branch: a software rasteriser runs both
    /// sides of a branch for every pixel.
    struct QuadProgram {
        unsigned prog = 0;
        int screenSize = -1, flipV = -1, tex = -1;
    } quadImage, quadText;
    struct ParticleLoc {
        int viewProj, additive, camPos, fogMode, fogColor, fogParams;
    } particle{};
    /// The post filter: sharpened upscale, and FXAA.
    struct PostProgram {
        unsigned prog = 0;
        int source = -1, uvMax = -1, texel = -1, sharpen = -1;
    } postSharpen, postFxaa;
    /// The plain upscale: one bilinear tap over a rectangle of the source.
    struct PlainPostProgram {
        unsigned prog = 0;
        int source = -1, uvRect = -1;
    } postPlain;

    // The sun's shadow map, and what it was last drawn for.
    unsigned shadowTex = 0, shadowFbo = 0;
    static constexpr int kShadowSize = 1024;
    Mat4 shadowVP;
    bool shadowValid = false;
    bool shadowFiltered = true;
    int shadowAge = 0;  // frames since the map was drawn

    unsigned emptyVao = 0, quadVao = 0, quadVbo = 0;
    std::size_t quadVboCapacity = 0;

    // The full-resolution frame the 2-D overlay goes over (and screenshots read): the
    // window itself under a software rasteriser, where a copy to the window costs a
    // full window of CPU work and the window's buffer outlives the swap; elsewhere a
    // buffer of its own, copied to the window, since a swap may leave the window's
    // buffer undefined.
    bool direct = false;
    unsigned frameFbo = 0, frameColor = 0, frameDepth = 0;
    int frameW = 0, frameH = 0;
    bool haveFrame = false;
    unsigned frameTarget() const { return direct ? 0u : frameFbo; }
    // The scaled 3-D picture: window-sized, drawn into its lower-left share.
    unsigned sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    int drawW = 0, drawH = 0;  // this frame's share of the scene target, pixels
    bool useScene = false;     // this frame's screen cameras draw into the scene target

    std::shared_ptr<Texture> white;

    // Per-frame scratch, kept between frames so steady frames allocate nothing.
    std::vector<Camera*> camOrder;
    std::vector<DrawItem> opaque, transparent;
    std::vector<Mat4> models, normals;
    std::vector<QuadVertex> quadVerts;
    std::vector<QuadVertex> verts2d;
    std::vector<Batch2D> batches2d;
    std::vector<std::pair<float, const ParticleEffect*>> fx;
    struct Pass {
        int id, order;
        std::function<void()> fn;
    };
    std::vector<Pass> passes;
    int nextPassId = 1;

    void uploadMesh(const Mesh& m);
    void bindTexture(const Texture* t);
    unsigned targetFbo(const Texture* t);
    void ensureFrame(int w, int h);
    void ensureScene(int w, int h);
    void streamQuads(const QuadVertex* v, std::size_t n);
    void setShadowFilter(bool filtered);
};

/// The render system the draw2d and render:: functions act on.
RenderSystem* currentRenderSystem();

}  // namespace rl
