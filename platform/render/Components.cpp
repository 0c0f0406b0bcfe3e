/*
 * Implements the scene components the renderer draws from, the textures they use, and the setup
 * that connects them to a world. Cameras, mesh renderers, lights and settings add themselves to
 * lists on the world's RenderSystem when enabled and leave them when disabled; render::install
 * picks up those enabled before that system existed. Camera holds the mapping between world,
 * viewport and screen space, and its projections, rays and point conversions share the same field
 * of view and aspect so that they agree. Static geometry can be merged into fewer renderers, after
 * which the source renderers are switched off.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "platform/render/RenderBackend.h"
#include "platform/window/Window.h"

extern "C" {
// Declared by hand with C linkage instead of through the stb_image header. C names carry no
// parameter types, so a signature that drifts from the library would still link and then misbehave
// at run time.
unsigned char* stbi_load(char const* filename, int* x, int* y, int* channels_in_file, int desired_channels);
void stbi_image_free(void* retval_from_stbi_load);
const char* stbi_failure_reason(void);
}

namespace rl {

// ---------------------------------------------------------------- textures

Mesh::Backend& MeshAccess::backend(const Mesh& m) {
    auto& b = const_cast<Mesh&>(m).m_backend;
    if (!b) b = std::make_unique<Mesh::Backend>();
    return *b;
}

// Creates the backend on first use, even through a const reference, so callers can rely on getting
// a valid object. The mesh version above works the same way.
Texture::Backend& TextureAccess::backend(const Texture& t) {
    auto& b = const_cast<Texture&>(t).m_backend;
    if (!b) b = std::make_unique<Texture::Backend>();
    return *b;
}

void TextureAccess::init(Texture& t, int w, int h, bool rt) {
    t.m_width = w;
    t.m_height = h;
    t.m_renderTarget = rt;
}

Texture::Texture() = default;
Texture::~Texture() = default;

// Copies width * height * 4 bytes out of rgba, so the caller keeps ownership of its buffer. A null
// rgba leaves every byte at 255, an opaque white texture; a size out of range gives the same
// result at 1 x 1 and never reads the buffer.
std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const std::uint8_t* rgba, bool filter) {
    auto t = std::make_shared<Texture>();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        logError("Texture::fromPixels: size ", width, " x ", height,
                 " is out of range 1..16384; making a 1 x 1 texture");
        width = height = 1;
        rgba = nullptr;
    }
    TextureAccess::init(*t, width, height, false);
    auto& b = TextureAccess::backend(*t);
    b.filter = filter;
    b.pixels.assign(std::size_t(width) * height * 4, 255);
    if (rgba) std::copy(rgba, rgba + b.pixels.size(), b.pixels.begin());
    return t;
}

std::shared_ptr<Texture> Texture::renderTarget(int width, int height) {
    auto t = std::make_shared<Texture>();
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        logError("Texture::renderTarget: size ", width, " x ", height, " is out of range 1..8192; using 256 x 256");
        width = height = 256;
    }
    TextureAccess::init(*t, width, height, true);
    // Called only for its side effect of creating the backend. The pixel array stays empty, since
    // a render target has no CPU copy.
    TextureAccess::backend(*t);
    return t;
}

// Replaces the whole picture at its existing size; rgba must hold m_width * m_height * 4 bytes. It
// must not be the pointer pixels() returned, because a vector cannot be assigned from a range of
// itself. Null input and render targets are ignored.
void Texture::update(const std::uint8_t* rgba) {
    if (!rgba || m_renderTarget) return;
    auto& b = TextureAccess::backend(*this);
    b.pixels.assign(rgba, rgba + std::size_t(m_width) * m_height * 4);
    b.dirty = true;
}

// The pointer belongs to the texture. Null means a render target, or a texture that has no pixel
// data yet.
const std::uint8_t* Texture::pixels() const {
    if (m_renderTarget || !m_backend || m_backend->pixels.empty()) return nullptr;
    return m_backend->pixels.data();
}

void registerTextureLoader() {
    assets::registerLoader(typeid(Texture),
                           [](const std::string& resolved, const std::string& name) -> std::shared_ptr<Asset> {
                               int w = 0, h = 0, n = 0;
                               // The final 4 asks for RGBA whatever the file holds, so px matches
                               // the layout fromPixels expects, and n merely reports the file's
                               // own channel count.
                               unsigned char* px = stbi_load(resolved.c_str(), &w, &h, &n, 4);
                               if (!px) {
                                   logError("texture ", name, ": cannot read ", resolved, " (", stbi_failure_reason(),
                                            "); PNG or JPG expected");
                                   return nullptr;
                               }
                               auto t = Texture::fromPixels(w, h, px, true);
                               // Freeing here is fine because fromPixels has already made its own
                               // copy.
                               stbi_image_free(px);
                               return t;
                           });
}

// ---------------------------------------------------------------- camera

namespace {
// Ignores a component already in the list, which lets install scan the world without registering
// twice those that onEnable has already added.
template <class T>
void addTo(std::vector<T*>& list, T* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}
// Erases in place instead of swapping with the last entry, so the remaining components keep their
// order; Camera::main depends on that order when several cameras match.
template <class T>
void removeFrom(std::vector<T*>& list, T* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}
// Null when the component has no world or the world has no RenderSystem. The enable and disable
// hooks then do nothing, and install registers the component later.
RenderSystem* systemOf(const Component* c) {
    World* w = c->world();
    return w ? w->system<RenderSystem>() : nullptr;
}
}  // namespace

namespace {
constexpr EnumName kClearFlags[] = {{"Skybox", int(ClearFlags::Skybox)},
                                    {"SolidColor", int(ClearFlags::SolidColor)},
                                    {"DepthOnly", int(ClearFlags::DepthOnly)},
                                    {"Nothing", int(ClearFlags::Nothing)}};
}  // namespace

void Camera::bind(ClassBuilder<Camera>& b) {
    // Fields are bound straight to the members, while the three properties further down go through
    // setters because their incoming type differs from the stored one.
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .enumField("clearFlags", &Camera::clearFlags, kClearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("targetTexture", &Camera::targetTexture)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("renderInterval", &Camera::renderInterval);
    b.property("cullingMask", &Camera::setCullingMask);
    b.property("viewport", &Camera::setViewport);
    b.property("layerCullDistances", &Camera::setLayerCullDistances);
}

// Each call replaces all 32 distances: {50, -3} gives layer 0 a distance of 50, and layer 1 and
// the rest 0. Entries past the 32nd are dropped after the warning.
void Camera::setLayerCullDistances(const std::vector<float>& d) {
    if (d.size() > 32)
        logWarning("Camera ", name(), ": ", d.size(), " layer cull distances given, only 32 layers exist");
    for (std::size_t i = 0; i < 32; ++i) layerCullDistances[i] = i < d.size() ? std::max(0.0f, d[i]) : 0.0f;
}

// The conversion keeps the bit pattern, so -1 from bound data selects all 32 layers.
void Camera::setCullingMask(int m) { cullingMask = std::uint32_t(m); }
void Camera::setViewport(Vec4 r) { viewport = {r.x, r.y, r.z, r.w}; }

void Camera::onEnable() {
    if (RenderSystem* s = systemOf(this)) addTo(s->cameras, this);
}
void Camera::onDisable() {
    if (RenderSystem* s = systemOf(this)) removeFrom(s->cameras, this);
}

// Returns the first active camera tagged MainCamera in the order of the system's list, that is,
// the one enabled earliest. Without a RenderSystem it searches the whole world instead, which
// costs more on each call.
Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    static const NameId tag = intern("MainCamera");
    if (RenderSystem* s = w->system<RenderSystem>()) {
        for (Camera* c : s->cameras)
            if (c->isActiveAndEnabled() && c->gameObject()->tagId() == tag) return c;
        return nullptr;
    }
    for (Camera* c : w->findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && c->gameObject()->tagId() == tag) return c;
    return nullptr;
}

Vec2 Camera::targetSize() const {
    if (targetTexture) return {float(targetTexture->width()), float(targetTexture->height())};
    return draw2d::screenSize();
}

Rect Camera::pixelRect() const {
    Vec2 s = targetSize();
    Rect v = viewport;
    // Clamps the edges rather than the width, so a viewport hanging over the target is cut off: x
    // 0.5 with width 1 gives edges 0.5 and 1, the right half. The max calls below turn a negative
    // size into an empty rectangle.
    float x0 = clamp01(v.x), y0 = clamp01(v.y), x1 = clamp01(v.x + v.width), y1 = clamp01(v.y + v.height);
    return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rectangle gets aspect 1 to avoid dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // Built with unit scale instead of the transform's own matrix, so a scaled object does not
    // stretch the view.
    return Mat4::trs(transform().position(), transform().rotation(), Vec3::one()).inverse();
}

// Maps camera space, looking along +Z, to clip space with depth -1 at the near plane and +1 at the
// far one. The planes are forced apart first so that f - n cannot be zero. With orthographic n = 1
// and f = 3, m[10] is 1 and m[14] is -2, so z = 1 gives -1 and z = 3 gives 1.
Mat4 Camera::projectionMatrix() const {
    Mat4 p;
    const float n = std::max(1e-4f, nearClip), f = std::max(n + 1e-3f, farClip), a = aspect();
    if (orthographic) {
        p.m[0] = 1 / (orthographicSize * a);
        p.m[5] = 1 / orthographicSize;
        p.m[10] = 2 / (f - n);
        p.m[14] = -(f + n) / (f - n);
        return p;
    }
    const float t = 1 / std::tan(clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    p.m[0] = t / a;
    p.m[5] = t;
    p.m[10] = (f + n) / (f - n);
    // Copies view depth into w, so the later divide by w shrinks distant things. m[15] must be
    // cleared as well, or w would be z + 1.
    p.m[11] = 1;
    p.m[14] = -2 * f * n / (f - n);
    p.m[15] = 0;
    return p;
}

Vec3 Camera::screenToViewportPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0, p.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

// Gives (0,0) at the lower left of the view and (1,1) at the upper right, with z as the distance
// along the camera's forward axis, negative behind it. Since y grows upward, screen points derived
// from this run opposite to the y-down pixels of draw2d.
Vec3 Camera::worldToViewportPoint(Vec3 p) const {
    Vec3 v = viewMatrix().transformPoint(p);
    if (orthographic) {
        return {0.5f + 0.5f * v.x / (orthographicSize * aspect()), 0.5f + 0.5f * v.y / orthographicSize, v.z};
    }
    const float t = std::tan(clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    // Points behind the camera mirror through the centre, as a projection does.
    const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
    return {0.5f + 0.5f * v.x / (z * t * aspect()), 0.5f + 0.5f * v.y / (z * t), v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }

CameraRay Camera::viewportPointToRay(Vec3 p) const {
    const Transform& tr = transform();
    const float x = p.x * 2 - 1, y = p.y * 2 - 1, n = nearClip;
    if (orthographic) {
        Vec3 o = tr.position() + tr.right() * (x * orthographicSize * aspect()) + tr.up() * (y * orthographicSize) +
                 tr.forward() * n;
        return {o, tr.forward()};
    }
    const float t = std::tan(clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    // Left at z = 1 until the origin is computed, so dir * n lands on the flat near plane. With a
    // 90 degree view, aspect 1 and n = 0.5, viewport point (1, 0.5) gives local (1, 0, 1) and a
    // start 0.5 right and 0.5 ahead; normalizing first would pull it closer.
    Vec3 local{x * t * aspect(), y * t, 1};
    Vec3 dir = tr.rotation() * local;
    return {tr.position() + dir * n, dir.normalized()};
}

CameraRay Camera::screenPointToRay(Vec3 p) const { return viewportPointToRay(screenToViewportPoint(p)); }

// Reverses worldToScreenPoint, with p.z as depth along the forward axis rather than distance along
// the ray. In perspective, a p.z of 0 gives the camera's own position for every pixel.
Vec3 Camera::screenToWorldPoint(Vec3 p) const {
    Vec3 v = screenToViewportPoint(p);
    const Transform& tr = transform();
    const float x = v.x * 2 - 1, y = v.y * 2 - 1;
    if (orthographic)
        return tr.position() + tr.right() * (x * orthographicSize * aspect()) + tr.up() * (y * orthographicSize) +
               tr.forward() * p.z;
    const float t = std::tan(clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    return tr.position() + tr.rotation() * Vec3{x * t * aspect() * p.z, y * t * p.z, p.z};
}

// ---------------------------------------------------------------- mesh renderer, light, settings

void MeshRenderer::bind(ClassBuilder<MeshRenderer>& b) {
    b.field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .property("material", &MeshRenderer::setMaterial);
}

// Replaces the first slot only; materials for further submeshes stay as they are.
void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials[0] = std::move(m);
}

const Bounds& MeshRenderer::worldBounds() const {
    const Transform& t = transform();
    const Mesh* m = mesh.get();
    // The cached bounds hold while the mesh pointer, its version and the transform's change stamp
    // are all the same, so edits to mesh arrays show up here only once the version changes.
    // Without a mesh the bounds collapse to the transform's position.
    if (m != m_boundsMesh || t.changeStamp() != m_boundsStamp || (m && m->version() != m_boundsMeshVersion)) {
        m_boundsMesh = m;
        m_boundsStamp = t.changeStamp();
        m_boundsMeshVersion = m ? m->version() : 0;
        m_worldBounds = m ? m->bounds().transformed(t.localToWorld()) : Bounds{t.position(), {}};
    }
    return m_worldBounds;
}

void MeshRenderer::onEnable() {
    if (RenderSystem* s = systemOf(this)) addTo(s->renderers, this);
}
void MeshRenderer::onDisable() {
    if (RenderSystem* s = systemOf(this)) removeFrom(s->renderers, this);
}

void Light::bind(ClassBuilder<Light>& b) {
    b.field("type", &Light::type)
        .field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}
void Light::onEnable() {
    if (RenderSystem* s = systemOf(this)) addTo(s->lights, this);
}
void Light::onDisable() {
    if (RenderSystem* s = systemOf(this)) removeFrom(s->lights, this);
}

void RenderSettings::bind(ClassBuilder<RenderSettings>& b) {
    b.field("ambient", &RenderSettings::ambient)
        .field("fog", &RenderSettings::fog)
        .field("fogExponential", &RenderSettings::fogExponential)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("skyTop", &RenderSettings::skyTop)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyGround", &RenderSettings::skyGround)
        .field("sunSize", &RenderSettings::sunSize)
        .field("shadows", &RenderSettings::shadows)
        .field("shadowDistance", &RenderSettings::shadowDistance)
        .field("shadowStrength", &RenderSettings::shadowStrength);
}
void RenderSettings::onEnable() {
    if (RenderSystem* s = systemOf(this)) addTo(s->settings, this);
}
void RenderSettings::onDisable() {
    if (RenderSystem* s = systemOf(this)) removeFrom(s->settings, this);
}

void StaticBatch::bind(ClassBuilder<StaticBatch>& b) { b.field("cellSize", &StaticBatch::cellSize); }

void StaticBatch::start() {
    // Merging happens once per component, even if start is called again.
    if (m_done) return;
    m_done = true;
    render::combineStatic(gameObject(), cellSize);
}

// ---------------------------------------------------------------- module entry points

namespace render {
// Registers the classes and loaders, makes sure of a window, and then creates the system on that
// window's surface. The scan comes last because it fills the new system's lists.
RenderSystem* install(World& world, const EngineConfig& cfg) {
    registerClasses();
    // The window comes first: a world built without one (a render test) gets it here.
    WindowSystem* win = window::install(world, cfg);
    auto* s = world.addSystem(std::make_unique<RenderSystem>(cfg, win->surface()));
    // Components enabled before the system existed register now.
    for (GameObject* o : world.objects()) {
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* k = dynamic_cast<Camera*>(c.get()))
                addTo(s->cameras, k);
            else if (auto* r = dynamic_cast<MeshRenderer*>(c.get()))
                addTo(s->renderers, r);
            else if (auto* l = dynamic_cast<Light*>(c.get()))
                addTo(s->lights, l);
            else if (auto* g = dynamic_cast<RenderSettings*>(c.get()))
                addTo(s->settings, g);
            else if (auto* e = dynamic_cast<ParticleEffect*>(c.get()))
                addTo(s->effects, e);
        }
    }
    return s;
}

void registerClasses() {
    registerClass<Camera>();
    registerClass<MeshRenderer>();
    registerClass<Light>();
    registerClass<RenderSettings>();
    registerClass<ParticleEffect>();
    registerClass<StaticBatch>();
    // The loaders are registered once per process, while the class registrations above run on
    // every call.
    static bool loaders = false;
    if (!loaders) {
        loaders = true;
        registerTextureLoader();
        registerMaterialLoader();
    }
}

// One shared instance, built on first use. It is returned by mutable reference, so a change made
// through it is seen by all later callers.
RenderSettings& defaultSettings() {
    static RenderSettings s;
    return s;
}

// Merges the active renderers under root into one "batch" object per group, and returns the parent
// of those batches, which is created even when nothing qualified. Null comes back only for a
// missing root or a root outside a world.
GameObject* combineStatic(GameObject* root, float cellSize) {
    if (!root || !root->world()) return nullptr;
    std::vector<MeshRenderer*> all;
    root->getComponentsInChildren<MeshRenderer>(all);
    // Grouped by material, layer and shadow casting, so culling masks and the
    // shadow pass still see what each part asked for.
    using Key = std::tuple<const Material*, int, bool, int, int>;
    std::map<Key, std::vector<MeshRenderer*>> groups;
    for (MeshRenderer* r : all) {
        // A merged batch carries a single material, so meshes with several submeshes or materials
        // are left out and keep drawing by themselves.
        if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->submeshCount() != 1 || r->materials.size() > 1) continue;
        int cx = 0, cz = 0;
        // Cells split the groups on the ground plane, ignoring height, so distant batches can
        // still be culled separately. A size of 0 or less puts everything in one cell.
        if (cellSize > 0) {
            const Vec3 c = r->worldBounds().center;
            // floor rather than a plain cast: with cell size 10, x = -3 falls in cell -1 and x = 3
            // in cell 0, where truncation would put both in 0.
            cx = int(std::floor(c.x / cellSize));
            cz = int(std::floor(c.z / cellSize));
        }
        groups[{r->material().get(), r->gameObject()->layer(), r->castShadows, cx, cz}].push_back(r);
    }
    GameObject* out = root->world()->createObject(root->name() + " (combined)", &root->transform());
    // Vertices are baked relative to root, because the batches hang beneath it and take on its
    // transform again when drawn.
    Mat4 toRoot = root->transform().localToWorld().inverse();
    for (auto& [key, list] : groups) {
        std::vector<std::pair<const Mesh*, Mat4>> parts;
        for (MeshRenderer* r : list) parts.emplace_back(r->mesh.get(), toRoot * r->transform().localToWorld());
        auto merged = Mesh::merge(parts);
        GameObject* g = root->world()->createObject("batch", &out->transform());
        g->setLayer(std::get<1>(key));
        auto* mr = g->addComponent<MeshRenderer>();
        mr->mesh = merged;
        mr->castShadows = std::get<2>(key);
        if (!list.front()->materials.empty()) mr->materials = list.front()->materials;
        // The sources are disabled, not destroyed, so their geometry is not drawn twice while
        // their objects and other components remain.
        for (MeshRenderer* r : list) r->setEnabled(false);
    }
    return out;
}
}  // namespace render

}  // namespace rl
