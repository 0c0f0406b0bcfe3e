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

    float fieldOfView = 60;                   ///< vertical, degrees
    float nearClip = 0.3f;                    ///< metres
    float farClip = 1000;                     ///< metres
    float depth = 0;                          ///< cameras draw in increasing depth
    Rect viewport{0, 0, 1, 1};                ///< 0..1 of the target, origin bottom-left
    std::uint32_t cullingMask = 0xFFFFFFFFu;  ///< bit per layer; 0 draws nothing
    /// Per-layer draw distance in metres; 0 = the far clip.
    std::array<float, 32> layerCullDistances{};
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    std::shared_ptr<Texture> targetTexture;  ///< null = the screen
    bool orthographic = false;
    float orthographicSize = 5;  ///< half the view height in metres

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

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int particles = 0;
    float cpuMs = 0;  ///< time spent in the render step, milliseconds
};

class RenderSystem : public System {
public:
    explicit RenderSystem(const EngineConfig& cfg);
    ~RenderSystem() override;
    void render() override;

    bool headless() const { return m_headless; }
    const RenderStats& stats() const { return m_stats; }
    Vec2 screenSize() const;

    // Registration lists kept by the components' enable steps.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<RenderSettings*> settings;
    std::vector<ParticleEffect*> effects;

    struct Impl;
    Impl* impl() const { return m_impl.get(); }
    void onWindowResized(int w, int h);

private:
    bool renderShadows(Vec3 sunDir, const RenderSettings& rs, Mat4& lightVP);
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
/// Writes the last presented frame as PNG. False (and a log line) headless or on failure.
bool screenshot(const std::string& pngPath);
/// Reads the last presented frame, rows top to bottom, RGBA8. False headless.
bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
void toggleFullscreen();
/// Called by the input module on the window's resize events.
void onWindowResized(int width, int height);
/// The look used while no RenderSettings component is enabled.
RenderSettings& defaultSettings();
/// Merges every enabled mesh renderer under `root` that has one submesh, grouped by
/// material, into one renderer per material on a new child of `root`; the originals
/// are switched off. For level geometry that never moves. Returns the new object.
GameObject* combineStatic(GameObject* root);
}  // namespace render

}  // namespace rl
