#pragma once
// Cameras, mesh renderers, lights, world look settings and the render system.
//
// Screen points used by the cameras are pixels from the BOTTOM-left corner of
// the camera's target (the window, or its render texture), +y up; z is the
// distance in metres in front of the camera. Draw2D uses top-left pixels instead.
// Viewport points are 0..1 over the camera's own viewport rectangle.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace rl {

class RenderSystem;
struct WindowSurface;

/// A ray from a camera through a screen point: direction has unit length.
struct CameraRay {
    Vec3 origin;
    Vec3 direction;
    Vec3 point(float distance) const { return origin + direction * distance; }
};

enum class ClearFlags : int { Skybox = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

class Camera : public Component {
    RL_CLASS(Camera, Component)
public:
    static void bind(ClassBuilder<Camera>& b);

    float fieldOfView = 60;     ///< vertical, degrees
    float nearClip = 0.3f;      ///< metres
    float farClip = 1000;       ///< metres
    float depth = 0;            ///< cameras draw in increasing depth
    Rect viewport{0, 0, 1, 1};  ///< 0..1 of the target, origin bottom-left
    /// The part of the viewport the camera clears and draws, 0..1 of the viewport. The
    /// projection still spans the whole viewport, so a view seen through a scope's lens
    /// can skip the pixels the lens's dark surround hides; outside it the target keeps
    /// what it held.
    Rect drawRect{0, 0, 1, 1};
    std::uint32_t cullingMask = 0xFFFFFFFFu;  ///< bit per layer; 0 draws nothing
    /// Per-layer draw distance in metres; 0 = the far clip.
    std::array<float, 32> layerCullDistances{};
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    std::shared_ptr<Texture> targetTexture;  ///< null = the screen
    bool orthographic = false;
    float orthographicSize = 5;  ///< half the view height in metres
    /// Seconds of real time between redraws of a camera that draws into a texture
    /// (a mini-map needs ~0.1); the texture keeps its last picture in between. 0 = every frame.
    float renderInterval = 0;

    /// First enabled camera on an active object tagged "MainCamera"; nullptr when none.
    static Camera* main();

    /// Size of what the camera draws into, in pixels.
    Vec2 targetSize() const;
    /// The viewport in pixels of the target (origin bottom-left).
    Rect pixelRect() const;
    float aspect() const;

    Vec3 screenToViewportPoint(Vec3 p) const;
    Vec3 viewportToScreenPoint(Vec3 p) const;
    Vec3 worldToScreenPoint(Vec3 p) const;
    Vec3 worldToViewportPoint(Vec3 p) const;
    Vec3 screenToWorldPoint(Vec3 p) const;
    CameraRay screenPointToRay(Vec3 p) const;
    CameraRay viewportPointToRay(Vec3 p) const;

    Mat4 viewMatrix() const;
    /// Left-handed projection into OpenGL clip space (z forward, -1..1).
    Mat4 projectionMatrix() const;
    void setLayerCullDistances(const std::vector<float>& d);
    /// Scene-file forms: a whole-number bit mask, and (x, y, width, height).
    void setCullingMask(int mask);
    void setViewport(Vec4 rect);

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    double m_lastDrawn = -1e9;  ///< real seconds of the world's clock
};

class MeshRenderer : public Component {
    RL_CLASS(MeshRenderer, Component)
public:
    static void bind(ClassBuilder<MeshRenderer>& b);

    std::shared_ptr<Mesh> mesh;
    /// One per submesh; the last one covers the rest. Empty = plain white lit.
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;

    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials[0]; }
    void setMaterial(std::shared_ptr<Material> m);
    /// World-space box of the mesh (cached while the transform stays put).
    const Bounds& worldBounds() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    mutable Bounds m_worldBounds;
    mutable std::uint32_t m_boundsStamp = 0;
    mutable std::uint32_t m_boundsMeshVersion = 0;
    mutable const Mesh* m_boundsMesh = nullptr;
};

/// Merges the still geometry under its object into a few renderers per cell when the
/// object first runs (render::combineStatic): a level of hundreds of boxes, trees and
/// rocks then costs a few draw calls per cell in every pass. Colliders stay as they are.
class StaticBatch : public Component {
    RL_CLASS(StaticBatch, Component)
public:
    static void bind(ClassBuilder<StaticBatch>& b);
    float cellSize = 50;  ///< metres; cells keep culling useful in each pass
    void start() override;

private:
    bool m_done = false;
};

enum class LightType : int { Directional = 0, Point = 1 };

class Light : public Component {
    RL_CLASS(Light, Component)
public:
    static void bind(ClassBuilder<Light>& b);

    LightType type = LightType::Directional;  ///< directional lights shine along the object's forward
    Color color = Color::white();
    float intensity = 1;
    float range = 10;  ///< metres, point lights

    void onEnable() override;
    void onDisable() override;
};

/// Ambient light, fog and sky of the world. The last enabled one wins; with none the
/// renderer's defaults apply (render::settings()).
class RenderSettings : public Component {
    RL_CLASS(RenderSettings, Component)
public:
    static void bind(ClassBuilder<RenderSettings>& b);

    Color ambient{0.42f, 0.45f, 0.5f, 1};
    bool fog = true;
    bool fogExponential = false;
    Color fogColor{0.7f, 0.76f, 0.82f, 1};
    float fogStart = 60;       ///< metres, linear fog
    float fogEnd = 400;        ///< metres, linear fog
    float fogDensity = 0.01f;  ///< per metre, exponential fog
    Color skyTop{0.25f, 0.45f, 0.8f, 1};
    Color skyHorizon{0.72f, 0.8f, 0.88f, 1};
    Color skyGround{0.42f, 0.4f, 0.36f, 1};
    float sunSize = 0.03f;         ///< angular radius of the disc, radians
    bool shadows = true;           ///< the sun casts shadows near the main camera
    float shadowDistance = 60;     ///< metres across the shadowed area in front of the camera
    float shadowStrength = 0.75f;  ///< 0..1 share of sunlight a shadow takes away

    void onEnable() override;
    void onDisable() override;
};

class ParticleEffect;

/// Quality tiers: what the machine can afford. The launcher picks one at first
/// launch from a short measurement (render::measureTier) and keeps it.
enum class QualityTier : int { Low = 0, Medium = 1, High = 2 };

/// How much pixel work a frame does. Quality::forTier gives each tier's settings;
/// a default-made Quality draws everything at full size with no post filter.
struct Quality {
    QualityTier tier = QualityTier::High;
    /// Share of the window's width and height the 3-D passes draw, 0.5..1; the picture
    /// is then upscaled with a sharpening filter under the full-resolution 2-D overlay.
    float renderScale = 1;
    /// Adjusts the scale within [minScale, maxScale] to keep frames under frameBudgetMs.
    bool dynamicScale = false;
    float minScale = 0.5f, maxScale = 1;
    float frameBudgetMs = 16;
    /// Lighting and fog per vertex (only the shadow look-up stays per pixel), no highlight.
    bool vertexLighting = false;
    /// The sun's shadow map: drawn and looked up per pixel, or left out altogether.
    bool shadows = true;
    /// Bilinear shadow compare; false = one nearest tap.
    bool shadowFilter = true;
    /// Frames between shadow-map updates while the shadowed area and the sun stay put.
    int shadowStillInterval = 1;
    /// Screens' worth of particle area one camera may draw per frame (thick smoke thins
    /// out past it, and no single particle covers more than a tenth of the view). 0 = no cap.
    float particleBudget = 0;
    /// Edge smoothing after the 3-D passes (a post filter on the picture).
    bool fxaa = false;
    /// 0..1, upscaling only. 0 = a plain bilinear upscale: one texture tap a window
    /// pixel instead of three, about a third of the upscale's cost under a software
    /// rasteriser.
    float sharpen = 0.4f;

    static Quality forTier(QualityTier t);
};

/// Draw calls are counted per pass: the sun's shadow map, cameras onto the screen
/// (world), depth-only cameras over them (overlay: the weapon), cameras into textures
/// (the mini-map), particles, the post filter and the 2-D overlay.
enum class RenderPass : int { Shadow = 0, World, Overlay, Texture, Particles, Post, Ui, Count };

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int particles = 0;
    std::array<int, int(RenderPass::Count)> passCalls{};
    float renderScale = 1;  ///< the scale this frame's 3-D passes drew at
    float cpuMs = 0;        ///< time spent in the render step, milliseconds

    static const char* passName(RenderPass p);
};

class RenderSystem : public System {
public:
    /// Draws into `surface` (the window system's); headless when it is null.
    RenderSystem(const EngineConfig& cfg, std::shared_ptr<WindowSurface> surface);
    ~RenderSystem() override;
    void render() override;

    bool headless() const { return m_headless; }
    const RenderStats& stats() const { return m_stats; }
    /// Pixels of the window's drawable, as the window system last saw it (resizes and
    /// full screen count from the frame they happen in); the configured size headless.
    Vec2 screenSize() const;

    // Registration lists kept by the components' enable steps.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;
    std::vector<ParticleEffect*> effects;

    void setQuality(const Quality& q);
    const Quality& quality() const { return m_quality; }
    /// The scale the next frame's 3-D passes draw at (follows the budget in dynamic mode).
    float renderScale() const { return m_scale; }
    /// Milliseconds one screen of lit geometry takes at the window's size: the first-launch
    /// measurement behind render::measureTier. 0 headless.
    float measureFillMs();

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    struct FrameLight;
    bool shadowPass(const FrameLight& light, const RenderSettings& rs, Mat4& lightVP);
    void cameraPass(Camera* cam, const FrameLight& light, const RenderSettings& rs, bool shadows, const Mat4& shadowVP);
    void particlePass(Camera* cam, const Mat4& vp, const RenderSettings& rs, RenderPass pass);
    void postPass();
    void overlayPass();
    void present();
    void adaptScale();
    void count(RenderPass pass, int triangles);
    void followWindowSize();

    Quality m_quality;
    float m_scale = 1;
    float m_frameMsAverage = 0;
    int m_framesSinceScale = 0;
    double m_lastFrameEnd = 0;
    bool m_headless = true;
    int m_width, m_height;
    RenderStats m_stats;
    std::unique_ptr<Impl> m_impl;
};

namespace render {
RenderSystem* install(World& world, const EngineConfig& cfg);
void registerClasses();
/// The render system of the current world; nullptr when none is installed.
RenderSystem* system();
/// Counters of the last drawn frame.
RenderStats stats();
/// The quality of the current world's renderer (ignored headless or with none).
void setQuality(const Quality& q);
Quality quality();
/// "low", "medium", "high"; parseTier also takes those (false otherwise).
const char* tierName(QualityTier t);
bool parseTier(const std::string& name, QualityTier& out);
/// Picks a tier from a short fill measurement (about a fifth of a second) at the window's
/// size. Medium headless. `fillMs` receives the measured figure when given.
QualityTier measureTier(float* fillMs = nullptr);
/// Writes the last presented frame as PNG. False (and a log line) headless or on failure.
bool screenshot(const std::string& pngPath);
/// Reads the last presented frame, rows top to bottom, RGBA8. False headless.
bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
/// The look used while no RenderSettings component is enabled.
RenderSettings& defaultSettings();
/// Merges every enabled mesh renderer under `root` that has one submesh, grouped by
/// material, layer, shadow casting and square cell of `cellSize` metres (0 = one cell),
/// into one renderer per group on a new child of `root`; the originals are switched
/// off. For level geometry that never moves. Returns the new object.
GameObject* combineStatic(GameObject* root, float cellSize = 0);
}  // namespace render

}  // namespace rl
