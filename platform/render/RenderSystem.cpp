/*
 * Draws a world's cameras into a window with OpenGL and owns the GL objects that takes. Each
 * frame, render() sizes the buffers, picks the sun and the camera order, fills the shadow map if
 * wanted, runs cameraPass per camera, then the post and overlay passes, and ends in present(),
 * which swaps the window. Meshes and textures reach the GPU lazily, when a draw first needs them,
 * and their GL names are tied to a context generation, so names from a closed context are neither
 * reused nor deleted. Without a window surface the system stays headless: render() only resets the
 * statistics and reading pixels back fails. The pass methods share scratch lists and sizes in
 * Impl, so their order within a frame matters.
 */
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "platform/render/RenderImpl.h"
#include "platform/render/Shaders.h"
#include "platform/window/Window.h"

// Declared by hand, so the signature must stay in step with stb_image_write. It returns 0 on
// failure, and the stride is in bytes, not pixels.
extern "C" int stbi_write_png(char const* filename, int w, int h, int comp, const void* data, int stride_in_bytes);

namespace rl {

namespace {
// True from the moment a RenderSystem has made its context current until its destructor has
// deleted its own objects. Backend destructors read it to decide whether GL may still be called.
bool g_glAlive = false;
// Goes up by one for each context. A GL name is valid only while the generation stored beside it
// equals this number.
unsigned g_glGeneration = 0;

// Alpha is left alone, so an intensity of 2 doubles the light but not the opacity.
Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Searches from the back, so with several enabled settings the one latest in the list wins. With
// none enabled the shared defaults apply, and callers get a usable reference in either case.
RenderSettings& activeSettings(RenderSystem& rs) {
    for (auto it = rs.settings.rbegin(); it != rs.settings.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return **it;
    return render::defaultSettings();
}

// The braces fill LitLoc by position, so this order must match its member order. A uniform that a
// program variant lacks yields -1, which the glUniform calls silently ignore; that lets one set of
// calls serve all variants.
RenderSystem::Impl::LitLoc litLocations(GLuint p) {
    auto L = [p](const char* n) { return glGetUniformLocation(p, n); };
    return {L("uModel"),      L("uNormalMat"), L("uViewProj"), L("uTex"),        L("uColor"),         L("uEmissive"),
            L("uLit"),        L("uSpec"),      L("uFogMode"),  L("uFogColor"),   L("uFogParams"),     L("uCamPos"),
            L("uSunDir"),     L("uSunColor"),  L("uAmbient"),  L("uPointCount"), L("uPointPos"),      L("uPointColor"),
            L("uPointRange"), L("uShadowVP"),  L("uShadow"),   L("uShadowOn"),   L("uShadowStrength")};
}
}  // namespace

// Null when no world is current, so callers must check.
RenderSystem* currentRenderSystem() {
    World* w = World::current();
    return w ? w->system<RenderSystem>() : nullptr;
}

bool glAlive() { return g_glAlive; }
unsigned glGeneration() { return g_glGeneration; }

// Builds the six planes in the order left, right, bottom, top, near, far. A point p is inside a
// plane when x*p.x + y*p.y + z*p.z + w >= 0. The matrix is stored by columns, so row r sits at r,
// r+4, r+8 and r+12. With an identity matrix, plane 0 is (1, 0, 0, 1), which accepts x >= -1. The
// planes are not normalised, so the result of that sum is not a distance in metres.
Frustum Frustum::from(const Mat4& vp) {
    // Gribb/Hartmann: rows of the clip matrix combined.
    auto row = [&](int r) { return Vec4{vp.m[0 + r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vec4 a, Vec4 b, float s) { return Vec4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
    Frustum f;
    f.planes[0] = add(r3, r0, 1);
    f.planes[1] = add(r3, r0, -1);
    f.planes[2] = add(r3, r1, 1);
    f.planes[3] = add(r3, r1, -1);
    f.planes[4] = add(r3, r2, 1);
    f.planes[5] = add(r3, r2, -1);
    return f;
}

// A mesh can outlive its renderer. Deleting then would call GL without a context, or, with a newer
// context, delete unrelated objects that happen to have the same numbers.
Mesh::Backend::~Backend() {
    if (g_glAlive && gen == g_glGeneration) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
}

// The same generation rule as for meshes. The framebuffer and depth buffer exist only for render
// targets, hence the separate tests.
Texture::Backend::~Backend() {
    if (g_glAlive && gen == g_glGeneration) {
        if (tex) glDeleteTextures(1, &tex);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
}

// Brings the GPU copy of a mesh up to date, doing nothing while the uploaded version equals the
// mesh's version. The early return binds nothing, so callers must bind the vertex array
// themselves.
void RenderSystem::Impl::uploadMesh(const Mesh& m) {
    Mesh::Backend& b = MeshAccess::backend(m);
    if (b.gen != g_glGeneration) {
        // The old names died with their context and are simply forgotten; the zero vao then sends
        // the code below down the creation path.
        b = Mesh::Backend{};
        b.gen = g_glGeneration;
    }
    if (b.vao && b.uploadedVersion == m.version()) return;
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        // This binding is recorded inside the vertex array, which is why the branch for an
        // existing mesh binds only the vertex buffer again. The attribute locations 0 to 3 must
        // match the lit and depth shaders' inputs.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, p));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, n));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, c));
    } else {
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    }
    // Normals, texture coordinates and colours may be shorter than the positions. The gaps get an
    // up normal, a zero coordinate and white, so the layout stays the same for each mesh.
    std::vector<MeshVertex> v(m.positions.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec3& p = m.positions[i];
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::up();
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
    }
    // Indices past the vertex list would read outside the buffer: drop those triangles.
    std::vector<std::uint32_t> idx;
    idx.reserve(m.indices.size());
    bool bad = false;
    // Only whole triples are taken: 7 indices give two triangles and the last index is dropped.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        if (m.indices[i] >= v.size() || m.indices[i + 1] >= v.size() || m.indices[i + 2] >= v.size()) {
            bad = true;
            // Three equal indices make a triangle of no area, which draws nothing. Writing it,
            // rather than leaving it out, keeps later indices in place, since submeshes address
            // this buffer by firstIndex. With 3 vertices, triangle (0, 1, 5) becomes (0, 0, 0) and
            // the next one still starts at index 3.
            idx.insert(idx.end(), {0, 0, 0});
            continue;
        }
        idx.insert(idx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    }
    if (bad)
        logWarning("render: mesh ", m.path().empty() ? "(made in code)" : m.path(),
                   " has indices past its vertices; those triangles are skipped");
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    b.uploadedVersion = m.version();
}

// Binds a texture to the active texture unit, first creating or refreshing its GL copy if needed.
// Null selects the one-pixel white texture, so materials without a picture need no separate path.
void RenderSystem::Impl::bindTexture(const Texture* t) {
    if (!t) t = white.get();
    Texture::Backend& b = TextureAccess::backend(*t);
    if (b.gen != g_glGeneration) {
        // The pixels and the filter choice live on the CPU side and outlast a context, so they are
        // carried over the reset; the GL names are not. The texture can then be rebuilt from them
        // below.
        auto pixels = std::move(b.pixels);
        bool filter = b.filter;
        b = Texture::Backend{};
        b.pixels = std::move(pixels);
        b.filter = filter;
        b.gen = g_glGeneration;
    }
    if (!b.tex) {
        glGenTextures(1, &b.tex);
        glBindTexture(GL_TEXTURE_2D, b.tex);
        GLint f = b.filter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // Reserves storage only. Setting dirty afterwards makes the upload further down fill it,
        // so creation and later pixel changes share one path.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        b.dirty = true;
        // A render target also gets a depth buffer of the same size, as the camera passes depend
        // on depth testing.
        if (t->isRenderTarget()) {
            glGenRenderbuffers(1, &b.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width(), t->height());
            glGenFramebuffers(1, &b.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.tex, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.depth);
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, b.tex);
    }
    // A render target with no CPU pixels skips the upload and keeps what was drawn into it.
    if (b.dirty && !b.pixels.empty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), t->height(), GL_RGBA, GL_UNSIGNED_BYTE, b.pixels.data());
    }
    b.dirty = false;
}

// Null means the screen's frame. For a texture, the call to bindTexture is what creates the
// framebuffer on first use, so it must come before fbo is read.
unsigned RenderSystem::Impl::targetFbo(const Texture* t) {
    if (!t) return frameTarget();
    bindTexture(t);
    return TextureAccess::backend(*t).fbo;
}

// Makes the off-screen frame match the given size. In direct mode the window's own back buffer is
// the frame, so only the size is noted, for readPixels.
void RenderSystem::Impl::ensureFrame(int w, int h) {
    if (direct) {
        frameW = w;
        frameH = h;
        return;
    }
    if (frameFbo && w == frameW && h == frameH) return;
    // The names are made once; a resize only gives the same renderbuffers new storage.
    if (!frameFbo) {
        glGenFramebuffers(1, &frameFbo);
        glGenRenderbuffers(1, &frameColor);
        glGenRenderbuffers(1, &frameDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render: the frame buffer of ", w, " x ", h, " is incomplete");
    frameW = w;
    frameH = h;
    // New storage holds no picture yet, so readPixels refuses until present() has shown a frame of
    // this size.
    haveFrame = false;
}

// Copies quads to the start of the shared buffer and leaves its vertex array bound for the draw.
// Each call overwrites the previous batch, so a batch must be drawn before the next one is
// streamed.
void RenderSystem::Impl::streamQuads(const QuadVertex* v, std::size_t n) {
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    std::size_t bytes = n * sizeof(QuadVertex);
    if (bytes > quadVboCapacity) {
        // At least doubling keeps reallocations rare. From 1000 bytes, a need of 1200 grows the
        // buffer to 2000, while a need of 3000 grows it to exactly 3000.
        quadVboCapacity = std::max(bytes, quadVboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v);
}

// The buffer for cameras drawn at reduced size or awaiting a filter. Its colour is a texture,
// unlike the frame's renderbuffer, so that a shader can sample it. Clamping the edges stops
// filtering from pulling in pixels of the opposite side.
void RenderSystem::Impl::ensureScene(int w, int h) {
    if (sceneFbo && w == sceneW && h == sceneH) return;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render: the scaled scene buffer of ", w, " x ", h, " is incomplete");
    sceneW = w;
    sceneH = h;
}

// Reads the live size from the surface, which can be newer than m_width and m_height, as those are
// refreshed only by followWindowSize(). Without a surface, the configured size is returned.
Vec2 RenderSystem::screenSize() const {
    if (const WindowSurface* s = m_impl->surface.get(); s && s->drawableWidth > 0)
        return {float(s->drawableWidth), float(s->drawableHeight)};
    return {float(m_width), float(m_height)};
}

// A zero width or height keeps the last good size, so a window with no area does not lead to
// buffers with no area.
void RenderSystem::followWindowSize() {
    if (const WindowSurface* s = m_impl->surface.get(); s && s->drawableWidth > 0 && s->drawableHeight > 0) {
        m_width = s->drawableWidth;
        m_height = s->drawableHeight;
    }
}

// Every draw call should pass through here once, with its own triangle count, or the statistics
// fall out of step with what was drawn.
void RenderSystem::count(RenderPass pass, int triangles) {
    ++m_stats.drawCalls;
    ++m_stats.passCalls[std::size_t(pass)];
    m_stats.triangles += triangles;
}

// Draws one frame. The statistics are reset before the headless test, so a headless run reports
// zeros and the current scale instead of old numbers.
void RenderSystem::render() {
    m_stats = {};
    m_stats.renderScale = m_scale;
    if (m_headless) return;
    auto t0 = std::chrono::steady_clock::now();
    followWindowSize();
    Impl& I = *m_impl;
    I.ensureFrame(m_width, m_height);
    RenderSettings& rs = activeSettings(*this);

    // The sun: the first enabled directional light.
    FrameLight light;
    for (Light* l : lights)
        if (l->isActiveAndEnabled() && l->type == LightType::Directional) {
            light.sun = l;
            break;
        }
    if (light.sun) {
        light.sunDir = light.sun->transform().forward().normalized();
        light.sunColor = scaled(light.sun->color, light.sun->intensity);
    }

    // Cameras draw from low to high depth, and equal depths keep their order in the list. The
    // vector is a reused member, so its capacity carries over between frames.
    I.camOrder.clear();
    for (Camera* c : cameras)
        if (c->isActiveAndEnabled()) I.camOrder.push_back(c);
    // Insertion sort: stable, and unlike std::stable_sort it needs no scratch memory.
    for (std::size_t i = 1; i < I.camOrder.size(); ++i)
        for (std::size_t j = i; j > 0 && I.camOrder[j]->depth < I.camOrder[j - 1]->depth; --j)
            std::swap(I.camOrder[j], I.camOrder[j - 1]);

    bool screenCamera = false;
    for (Camera* c : I.camOrder) screenCamera = screenCamera || !c->targetTexture;
    // The 3-D passes draw into the scaled target when they draw smaller than the
    // window or the picture gets a post filter; else straight into the frame.
    const int drawW = std::max(1, int(std::lround(float(m_width) * m_scale)));
    const int drawH = std::max(1, int(std::lround(float(m_height) * m_scale)));
    // At a scale of 0.75, a 1920 x 1080 window draws its 3-D passes at 1440 x 810. Cameras that
    // render only to textures never need the scaled target.
    I.useScene = screenCamera && (drawW != m_width || drawH != m_height || m_quality.fxaa);
    // Allocated at the full window size even when less is drawn, so a change of scale uses a
    // different part of it without new storage.
    if (I.useScene) I.ensureScene(m_width, m_height);
    I.drawW = I.useScene ? drawW : m_width;
    I.drawH = I.useScene ? drawH : m_height;
    if (!screenCamera) {
        // Nothing draws to the screen this frame: show black, not a stale picture.
        glBindFramebuffer(GL_FRAMEBUFFER, I.frameTarget());
        // The scissor test limits glClear too, and its rectangle may be left over from the last
        // camera.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Clockwise triangles count as front faces; with culling on, a mesh wound the other way shows
    // its inside.
    glFrontFace(GL_CW);
    Mat4 shadowVP;
    // The cheap conditions come first, so shadowPass runs only if all of them hold. If any fails,
    // shadows is false and shadowVP keeps its initial value, which the lit shaders are told to
    // ignore through uShadowOn.
    const bool shadows = m_quality.shadows && light.sun && rs.shadows && rs.shadowDistance > 0 && !I.camOrder.empty() &&
                         shadowPass(light, rs, shadowVP);
    glEnable(GL_SCISSOR_TEST);
    for (Camera* cam : I.camOrder) {
        // A texture camera with an interval skips frames and its texture keeps the last picture.
        // With an interval of 0.5 s and a draw at 10.0, a frame at 10.3 is skipped and one at 10.5
        // draws. Unscaled time keeps this going at the same rate when game time is slowed.
        if (cam->targetTexture && cam->renderInterval > 0 && cam->world()) {
            const double now = cam->world()->time().unscaledTime;
            if (now - cam->m_lastDrawn < double(cam->renderInterval)) continue;
            cam->m_lastDrawn = now;
        }
        cameraPass(cam, light, rs, shadows, shadowVP);
    }
    // The filter must run before the overlay, so it works on the 3-D picture alone, and both must
    // run before the swap. The draw size was fixed at the top, so a scale changed by adaptScale
    // takes effect next frame.
    if (I.useScene) postPass();
    overlayPass();
    adaptScale();
    present();
    // The span includes present(), so time spent blocked in the buffer swap counts as well.
    m_stats.cpuMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void RenderSystem::cameraPass(Camera* cam, const FrameLight& light, const RenderSettings& rs, bool shadows,
                              const Mat4& shadowVP) {
    Impl& I = *m_impl;
    const Texture* target = cam->targetTexture.get();
    // Used to file the draw calls under a statistics heading; it does not alter the drawing.
    const RenderPass pass = target
                                ? RenderPass::Texture
                                : (cam->clearFlags == ClearFlags::DepthOnly ? RenderPass::Overlay : RenderPass::World);
    GLuint fbo = target ? I.targetFbo(target) : (I.useScene ? I.sceneFbo : I.frameTarget());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    Rect pr = cam->pixelRect();
    if (!target && I.useScene) {
        // Screen cameras keep their full-size rectangles for the game; here they shrink
        // into the scaled target.
        const float sx = float(I.drawW) / float(m_width), sy = float(I.drawH) / float(m_height);
        // With a 1920 wide window drawn at 1440, a right-half rectangle of x 960 and width 960
        // becomes x 720 and width 720.
        pr = {pr.x * sx, pr.y * sy, pr.width * sx, pr.height * sy};
    }
    GLint vx = GLint(pr.x), vy = GLint(pr.y);
    GLsizei vw = std::max<GLsizei>(1, GLsizei(std::lround(pr.width))),
            vh = std::max<GLsizei>(1, GLsizei(std::lround(pr.height)));
    glViewport(vx, vy, vw, vh);
    // What the camera may touch: its viewport, narrowed to its draw rectangle.
    const Rect dr = cam->drawRect;
    // Lower edges round down and upper edges round up, so a partly covered pixel is included. For
    // a viewport 101 wide and a draw rectangle from 0.5 to 0.75, the edges are floor(50.5) = 50
    // and ceil(75.75) = 76.
    const GLint cx0 = vx + GLint(std::floor(std::clamp(dr.x, 0.0f, 1.0f) * float(vw)));
    const GLint cy0 = vy + GLint(std::floor(std::clamp(dr.y, 0.0f, 1.0f) * float(vh)));
    const GLint cx1 = vx + GLint(std::ceil(std::clamp(dr.x + dr.width, 0.0f, 1.0f) * float(vw)));
    const GLint cy1 = vy + GLint(std::ceil(std::clamp(dr.y + dr.height, 0.0f, 1.0f) * float(vh)));
    // An empty rectangle ends the pass before anything is cleared.
    if (cx1 <= cx0 || cy1 <= cy0) return;
    glScissor(cx0, cy0, cx1 - cx0, cy1 - cy0);
    // glClear obeys the write masks, and drawSky switches depth writes off, so an earlier camera
    // that drew just a sky would otherwise leave this one unable to clear depth.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Mat4 view = cam->viewMatrix();
    Mat4 proj = cam->projectionMatrix();
    Mat4 vp = proj * view;
    Vec3 camPos = cam->transform().position();

    // The sky goes behind everything at the far plane, after the opaque pass, so
    // only the pixels nothing covers run its shader.
    auto drawSky = [&] {
        if (cam->clearFlags != ClearFlags::Skybox) return;
        Mat4 rotView = view;
        // Dropping the translation leaves only the rotation, so the inverse turns screen positions
        // into view directions and the sky does not shift as the camera moves.
        rotView.m[12] = rotView.m[13] = rotView.m[14] = 0;
        Mat4 inv = (proj * rotView).inverse();
        glEnable(GL_DEPTH_TEST);
        // Cleared depth is 1, the same as the far plane, so a strict less-than test would reject
        // the whole sky.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(I.skyProg);
        glUniformMatrix4fv(I.sky.invVP, 1, GL_FALSE, inv.m);
        glUniform3f(I.sky.top, rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
        glUniform3f(I.sky.horizon, rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
        glUniform3f(I.sky.ground, rs.skyGround.r, rs.skyGround.g, rs.skyGround.b);
        glUniform3f(I.sky.sunDir, light.sunDir.x, light.sunDir.y, light.sunDir.z);
        Color sc = light.sun ? light.sunColor : Color(0, 0, 0, 1);
        glUniform3f(I.sky.sunColor, sc.r, sc.g, sc.b);
        glUniform1f(I.sky.sunSize, rs.sunSize);
        // The three vertices come from the shader, not from a buffer, but a core profile still
        // needs some vertex array bound in order to draw.
        glBindVertexArray(I.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        count(pass, 1);
    };
    // Held back as a function because glClear is confined to the scissor rectangle, which may
    // still shrink below. A skybox camera first clears to the horizon colour and gets its real sky
    // after the opaque draws.
    auto clear = [&] {
        switch (cam->clearFlags) {
            case ClearFlags::Skybox:
            case ClearFlags::SolidColor: {
                Color bg = cam->clearFlags == ClearFlags::Skybox ? rs.skyHorizon : cam->backgroundColor;
                glClearColor(bg.r, bg.g, bg.b, bg.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case ClearFlags::DepthOnly:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case ClearFlags::Nothing:
                break;
        }
    };
    // A camera that shows no layer only clears and paints its sky, without the gathering, lighting
    // and particle work.
    if (cam->cullingMask == 0) {
        clear();
        drawSky();
        return;
    }

    // Gather what this camera sees.
    Frustum fr = Frustum::from(vp);
    I.opaque.clear();
    I.transparent.clear();
    I.models.clear();
    I.normals.clear();
    // Draw items keep pointers into these two vectors, so they must not reallocate while being
    // filled. Each renderer adds at most one entry to each, which makes this reserve sufficient.
    I.models.reserve(renderers.size());
    I.normals.reserve(renderers.size());
    // Screen box of what a depth-only camera draws, in its viewport's 0..1 (x0, y0, x1, y1).
    float box[4] = {1, 1, 0, 0};
    const bool boxed = cam->clearFlags == ClearFlags::DepthOnly;
    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
        GameObject* go = r->gameObject();
        int layer = go->layer();
        // The layer is both a bit number in the 32-bit mask and an index into layerCullDistances,
        // so it must lie in 0 to 31.
        if (!(cam->cullingMask & (1u << layer))) continue;
        const Bounds& wb = r->worldBounds();
        float dist = distance(camPos, wb.center);
        float radius = wb.extents.length();
        float limit = cam->layerCullDistances[layer] > 0 ? cam->layerCullDistances[layer] : cam->farClip;
        // The far plane tests the nearest point of a sphere around the bounds, while a layer
        // distance also tests the centre. With radius 5 and centre 102 m away, a farClip of 100
        // keeps the object, since 97 is within it, but a layer distance of 100 culls it.
        if (dist - radius > limit || (cam->layerCullDistances[layer] > 0 && dist > limit) || !fr.visible(wb)) {
            ++m_stats.culledRenderers;
            continue;
        }
        ++m_stats.visibleRenderers;
        if (boxed) {
            for (int k = 0; k < 8; ++k) {
                Vec3 corner{wb.center.x + (k & 1 ? wb.extents.x : -wb.extents.x),
                            wb.center.y + (k & 2 ? wb.extents.y : -wb.extents.y),
                            wb.center.z + (k & 4 ? wb.extents.z : -wb.extents.z)};
                const float* m = vp.m;
                // Clip z is left at 0 since only x, y and w are needed to find the place on
                // screen.
                const Vec4 c{m[0] * corner.x + m[4] * corner.y + m[8] * corner.z + m[12],
                             m[1] * corner.x + m[5] * corner.y + m[9] * corner.z + m[13], 0,
                             m[3] * corner.x + m[7] * corner.y + m[11] * corner.z + m[15]};
                // Dividing by a w near or below zero would throw the corner to a false place. Once
                // the box covers the full viewport, later renderers cannot shrink it, as it only
                // takes minima and maxima.
                if (c.w <= 1e-4f) {  // behind the eye: the box may cover anything
                    box[0] = box[1] = 0;
                    box[2] = box[3] = 1;
                    break;
                }
                const float x = (c.x / c.w) * 0.5f + 0.5f, y = (c.y / c.w) * 0.5f + 0.5f;
                box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
            }
        }
        Mat4 model = go->transform().localToWorld();
        Mat4 inv = model.inverse();
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. A
        // scale of 2 along x gives a factor of 0.5 for the normal's x; the shader has to normalise
        // if it needs unit length.
        Mat4 nm;  // inverse transpose, upper 3x3
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) nm.m[c * 4 + k] = inv.m[k * 4 + c];
        I.models.push_back(model);
        I.normals.push_back(nm);
        const Mat4* mp = &I.models.back();
        const Mat4* np = &I.normals.back();
        int subs = r->mesh->submeshCount();
        for (int s = 0; s < subs; ++s) {
            // When there are fewer materials than submeshes, the last one is repeated: two
            // materials on three submeshes are used as 0, 1, 1. No materials at all gives null,
            // which drawList replaces with its default.
            const Material* mat =
                r->materials.empty() ? nullptr : r->materials[std::min<std::size_t>(s, r->materials.size() - 1)].get();
            if (mat && mat->transparent) {
                I.transparent.push_back({mat, r->mesh.get(), mp, np, s, dist});
            } else {
                // Opaque draws sort by the nearest point of their box: a large ground
                // mesh goes by where it starts, not by its far-away centre.
                I.opaque.push_back({mat, r->mesh.get(), mp, np, s, std::max(0.0f, dist - radius)});
            }
        }
    }
    // Returning from this block skips the depth clear and the particles too, so a depth-only
    // camera that sees no mesh leaves the target as it found it.
    if (boxed) {
        // A camera over the others clears and draws only where its own geometry lands.
        if (I.opaque.empty() && I.transparent.empty()) return;
        const float x0 = std::clamp(box[0], 0.0f, 1.0f), y0 = std::clamp(box[1], 0.0f, 1.0f);
        const float x1 = std::clamp(box[2], 0.0f, 1.0f), y1 = std::clamp(box[3], 0.0f, 1.0f);
        // Geometry wholly off to one side ends here: for x from 1.2 to 1.5 the minimum stays at
        // its starting 1 and the maximum clamps to 1, leaving no width.
        if (x1 <= x0 || y1 <= y0) return;
        // One extra pixel on each side covers rounding at the edges. The intersection below keeps
        // the grown box inside the camera's own draw rectangle.
        const GLint sx = vx + GLint(std::floor(x0 * float(vw))) - 1, sy = vy + GLint(std::floor(y0 * float(vh))) - 1;
        const GLint ex = vx + GLint(std::ceil(x1 * float(vw))) + 1, ey = vy + GLint(std::ceil(y1 * float(vh))) + 1;
        const GLint bx0 = std::max(sx, cx0), by0 = std::max(sy, cy0);
        const GLint bx1 = std::min(ex, cx1), by1 = std::min(ey, cy1);
        if (bx1 <= bx0 || by1 <= by0) return;
        glScissor(bx0, by0, bx1 - bx0, by1 - by0);
    }
    clear();
    // Front to back, so the depth test rejects hidden pixels before they are shaded;
    // draws of one material stay together within each 4 m band.
    std::sort(I.opaque.begin(), I.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // Depths of 3.9 and 4.1 fall into bands 0 and 1, so the nearer goes first whatever its
        // material. Depths of 4.1 and 7.9 share band 1 and are ordered by material id, then by
        // depth. A null material counts as id 0.
        const int da = int(a.depth * 0.25f), db = int(b.depth * 0.25f);
        if (da != db) return da < db;
        int ia = a.material ? a.material->id() : 0, ib = b.material ? b.material->id() : 0;
        return ia != ib ? ia < ib : a.depth < b.depth;
    });
    // Back to front by centre distance, because blending mixes each surface with what is already
    // behind it. Material changes are more frequent here than in the opaque list.
    std::sort(I.transparent.begin(), I.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // The programs this pass draws with: one for pictured materials, one for plain
    // colours (most of the world), each in the variant of the tier and this frame's shadows.
    const bool perVertex = m_quality.vertexLighting;
    // The first index of litVertex means textured, the second shadowed. The per-pixel program has
    // both features compiled in and switches shadows by uniform.
    const Impl::LitProgram* texProg = perVertex ? &I.litVertex[1][shadows ? 1 : 0] : &I.litPixel;
    const Impl::LitProgram* plainProg = perVertex ? &I.litVertex[0][shadows ? 1 : 0] : &I.litPixel;
    // Point lights in range, up to 4.
    float pointPos[12] = {}, pointCol[12] = {}, pointRange[4] = {};
    // Takes the first four that qualify in list order, not the nearest four. The distance test
    // uses the light's position alone and ignores its range.
    int points = 0;
    for (Light* l : lights) {
        if (points == 4) break;
        if (!l->isActiveAndEnabled() || l->type != LightType::Point || l->intensity <= 0) continue;
        Vec3 p = l->transform().position();
        if (distance(p, camPos) > cam->farClip) continue;
        const int n = points++;
        pointPos[n * 3] = p.x, pointPos[n * 3 + 1] = p.y, pointPos[n * 3 + 2] = p.z;
        pointCol[n * 3] = l->color.r * l->intensity, pointCol[n * 3 + 1] = l->color.g * l->intensity,
                     pointCol[n * 3 + 2] = l->color.b * l->intensity;
        // The lower bound keeps a range of zero from reaching the shader.
        pointRange[n] = std::max(0.01f, l->range);
    }
    // Per pixel, one program serves both.
    const Impl::LitProgram* const programs[2] = {texProg, plainProg};
    // Uniform values belong to a program, so each program in use needs the full set before
    // drawList starts switching between them.
    for (int i = 0; i < (texProg == plainProg ? 1 : 2); ++i) {
        const Impl::LitProgram* P = programs[i];
        const Impl::LitLoc& L = P->loc;
        glUseProgram(P->prog);
        glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(L.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(L.sunDir, light.sunDir.x, light.sunDir.y, light.sunDir.z);
        glUniform3f(L.sunColor, light.sunColor.r, light.sunColor.g, light.sunColor.b);
        glUniform3f(L.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
        glUniform3f(L.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
        glUniform3f(L.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity);
        // Samplers hold texture unit numbers: the material's picture on unit 0 and the shadow map
        // on unit 1.
        glUniform1i(L.tex, 0);
        glUniform1i(L.shadow, 1);
        glUniform1i(L.shadowOn, shadows ? 1 : 0);
        glUniform1f(L.shadowStrength, clamp01(rs.shadowStrength));
        glUniformMatrix4fv(L.shadowVP, 1, GL_FALSE, shadowVP.m);
        glUniform1i(L.pointCount, points);
        glUniform3fv(L.pointPos, 4, pointPos);
        glUniform3fv(L.pointColor, 4, pointCol);
        glUniform1fv(L.pointRange, 4, pointRange);
    }
    // Unit 0 must be the active one afterwards, because bindTexture binds to whichever unit is
    // active and would otherwise replace the shadow map.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, I.shadowTex);
    glActiveTexture(GL_TEXTURE0);
    static const Material kDefault;
    // Draws a sorted list and touches material state only when the material differs from the
    // previous item's, which is what the grouping by material id pays for. Program, colours,
    // texture, culling and blending are all set at that point, so no material inherits a value
    // from another.
    auto drawList = [&](std::vector<DrawItem>& list, bool blended) {
        const Material* bound = nullptr;
        const Impl::LitProgram* prog = nullptr;
        for (const DrawItem& d : list) {
            const Material* m = d.material ? d.material : &kDefault;
            if (!prog || m != bound) {
                bound = m;
                const Impl::LitProgram* want = m->texture ? texProg : plainProg;
                if (want != prog) glUseProgram(want->prog);
                prog = want;
                const Impl::LitLoc& L = prog->loc;
                glUniform4f(L.color, m->color.r, m->color.g, m->color.b, m->color.a);
                glUniform3f(L.emissive, m->emissive.r, m->emissive.g, m->emissive.b);
                glUniform1i(L.lit, m->lit ? 1 : 0);
                glUniform1f(L.spec, m->specular);
                // 0 is no fog, 1 linear and 2 exponential. Both the scene settings and the
                // material must allow fog.
                glUniform1i(L.fogMode, rs.fog && m->fog ? (rs.fogExponential ? 2 : 1) : 0);
                I.bindTexture(m->texture.get());
                if (m->doubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                if (blended) {
                    glEnable(GL_BLEND);
                    if (m->additive)
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    else
                        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            // Must precede reading the backend's vao, which does not exist before the first
            // upload.
            I.uploadMesh(*d.mesh);
            glBindVertexArray(MeshAccess::backend(*d.mesh).vao);
            const Impl::LitLoc& L = prog->loc;
            glUniformMatrix4fv(L.model, 1, GL_FALSE, d.model->m);
            // Takes the upper 3x3 by skipping every fourth element, as the 4x4 columns are four
            // floats apart.
            float n3[9] = {d.normal->m[0], d.normal->m[1], d.normal->m[2], d.normal->m[4], d.normal->m[5],
                           d.normal->m[6], d.normal->m[8], d.normal->m[9], d.normal->m[10]};
            glUniformMatrix3fv(L.normalMat, 1, GL_FALSE, n3);
            Mesh::Submesh sm = d.mesh->submesh(d.submesh);
            if (sm.indexCount == 0) continue;
            // With a buffer bound, the last argument is a byte offset: indices are 4 bytes, so
            // firstIndex 300 becomes 1200.
            glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                           (void*)(std::uintptr_t(sm.firstIndex) * 4));
            count(pass, int(sm.indexCount / 3));
        }
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    drawList(I.opaque, false);
    drawSky();
    // Transparent surfaces and particles are still tested against opaque depth but do not write
    // it, so one does not hide another that is drawn later. Writes are switched back on at the end
    // for the next clear.
    glDepthMask(GL_FALSE);
    drawList(I.transparent, true);
    particlePass(cam, vp, rs, RenderPass::Particles);
    glDepthMask(GL_TRUE);
}

// Shows the finished frame. In direct mode the picture is already in the window's back buffer, so
// only the swap remains.
void RenderSystem::present() {
    Impl& I = *m_impl;
    if (!I.direct) {
        // The frame stays in its own buffer, so screenshots read the last one shown.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Source and target have the same size, so this is a plain copy; scaling has been dealt
        // with before.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    SDL_GL_SwapWindow(I.window);
    I.haveFrame = true;
    // Milliseconds on the steady clock, so it is only meaningful as a difference from another
    // reading of that clock.
    m_lastFrameEnd =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts out headless and becomes a drawing system only once a context is current. That flag
// governs whether render(), readPixels and the destructor touch GL, so it must be cleared only on
// that path.
RenderSystem::RenderSystem(const EngineConfig& cfg, std::shared_ptr<WindowSurface> surface)
    : m_width(cfg.width), m_height(cfg.height), m_impl(std::make_unique<Impl>()) {
    m_headless = true;
    // Pooled effects come and go all fight long; room for them up front, so the list
    // never grows in play.
    effects.reserve(256);
    if (cfg.headless || !surface) return;
    Impl& I = *m_impl;
    I.surface = std::move(surface);
    I.window = I.surface->window;
    // No GL call is valid before this one. The counters below it must change before any texture or
    // mesh is uploaded, so that names from an earlier context are recognised as stale.
    SDL_GL_MakeCurrent(I.window, static_cast<SDL_GLContext>(I.surface->context));
    m_headless = false;
    g_glAlive = true;
    ++g_glGeneration;
    followWindowSize();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    logInfo("render: ", renderer, ", OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), ", ", m_width,
            " x ", m_height);
    // Mesa's software rasterisers keep the window's buffer through a swap (it is their
    // own memory, copied out to the display), so the frame can be drawn into it.
    I.direct = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));

    I.litPixel.prog = shaders::program(shaders::kLitVS, shaders::kLitFS, "#define TEXTURED 1\n#define SUN_SHADOW 1\n");
    I.litPixel.loc = litLocations(I.litPixel.prog);
    // Per vertex: with and without a picture, with and without the sun's shadow, so
    // that no pixel pays for a texture tap it does not need.
    for (int tex = 0; tex < 2; ++tex)
        for (int shadow = 0; shadow < 2; ++shadow) {
            // Each combination is its own program, and the loop indices match how cameraPass picks
            // one: [1][0] is textured without shadow.
            const std::string defines = std::string("#define VERTEX_LIGHTING 1\n") +
                                        (tex ? "#define TEXTURED 1\n" : "") + (shadow ? "#define SUN_SHADOW 1\n" : "");
            I.litVertex[tex][shadow].prog = shaders::program(shaders::kLitVS, shaders::kLitFS, defines.c_str());
            I.litVertex[tex][shadow].loc = litLocations(I.litVertex[tex][shadow].prog);
        }
    I.skyProg = shaders::program(shaders::kSkyVS, shaders::kSkyFS);
    I.particleProg = shaders::program(shaders::kQuadVS, shaders::kQuadFS, "#define PARTICLE 1\n");
    auto L = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    // The program is stored first, since the brace list then reads it back while filling the rest.
    // That list goes by position and must follow the struct's member order.
    for (auto* pp : {&I.postSharpen, &I.postFxaa}) {
        pp->prog = shaders::program(shaders::kPostVS, shaders::kPostFS, pp == &I.postFxaa ? "#define FXAA 1\n" : "");
        *pp = {pp->prog, L(pp->prog, "uSource"), L(pp->prog, "uUvMax"), L(pp->prog, "uTexel"), L(pp->prog, "uSharpen")};
    }
    I.postPlain.prog = shaders::program(shaders::kBlitVS, shaders::kBlitFS);
    I.postPlain.source = L(I.postPlain.prog, "uSource");
    I.postPlain.uvRect = L(I.postPlain.prog, "uUvRect");
    GLuint p = 0;
    I.depthProg = shaders::program(shaders::kDepthVS, shaders::kDepthFS);
    I.depthModel = L(I.depthProg, "uModel");
    I.depthLightVP = L(I.depthProg, "uLightVP");
    glGenTextures(1, &I.shadowTex);
    glBindTexture(GL_TEXTURE_2D, I.shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, Impl::kShadowSize, Impl::kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shader lookup return the result of a depth comparison instead of the stored depth.
    // Together with linear filtering this usually blends neighbouring results and softens shadow
    // edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &I.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.shadowTex, 0);
    // This framebuffer has depth only. Without switching off the colour buffers, some drivers
    // would call it incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render: the shadow map is incomplete");
    p = I.skyProg;
    I.sky = {L(p, "uInvViewProj"), L(p, "uTop"),      L(p, "uHorizon"), L(p, "uGround"),
             L(p, "uSunDir"),      L(p, "uSunColor"), L(p, "uSunSize")};
    for (auto* qp : {&I.quadImage, &I.quadText}) {
        p = shaders::program(shaders::kQuadVS, shaders::kQuadFS, qp == &I.quadText ? "#define TEXT 1\n" : "");
        *qp = {p, L(p, "uScreenSize"), L(p, "uFlipV"), L(p, "uTex")};
    }
    p = I.particleProg;
    I.particle = {L(p, "uViewProj"), L(p, "uAdditive"), L(p, "uCamPos"),
                  L(p, "uFogMode"),  L(p, "uFogColor"), L(p, "uFogParams")};
    // Has no attributes; it is bound for draws whose vertices are computed in the shader.
    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.quadVao);
    glGenBuffers(1, &I.quadVbo);
    // The vertex array remembers this layout together with the buffer name, so streamQuads can
    // give the buffer new storage later without setting the attributes again.
    glBindVertexArray(I.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, I.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, c));

    const std::uint8_t w[4] = {255, 255, 255, 255};
    I.white = Texture::fromPixels(1, 1, w, false);
    // Has to follow the detection of direct mode, which decides whether an off-screen frame is
    // created at all.
    I.ensureFrame(m_width, m_height);
}

// Releases GL objects while the context still exists. The white texture goes first, while
// g_glAlive is still true, so its backend deletes its GL name as well.
RenderSystem::~RenderSystem() {
    Impl& I = *m_impl;
    if (!m_headless) {
        I.white.reset();
        glDeleteProgram(I.litPixel.prog);
        for (auto& row : I.litVertex)
            for (auto& v : row) glDeleteProgram(v.prog);
        glDeleteProgram(I.postSharpen.prog);
        glDeleteProgram(I.postFxaa.prog);
        glDeleteProgram(I.postPlain.prog);
        glDeleteProgram(I.skyProg);
        glDeleteProgram(I.quadImage.prog);
        glDeleteProgram(I.quadText.prog);
        glDeleteProgram(I.particleProg);
        glDeleteProgram(I.depthProg);
        glDeleteTextures(1, &I.shadowTex);
        glDeleteFramebuffers(1, &I.shadowFbo);
        glDeleteVertexArrays(1, &I.emptyVao);
        glDeleteVertexArrays(1, &I.quadVao);
        glDeleteBuffers(1, &I.quadVbo);
        // Absent in direct mode, where the frame is the window's own buffer. The scene buffer is
        // likewise absent if no frame ever needed it.
        if (I.frameFbo) {
            glDeleteFramebuffers(1, &I.frameFbo);
            glDeleteRenderbuffers(1, &I.frameColor);
            glDeleteRenderbuffers(1, &I.frameDepth);
        }
        if (I.sceneFbo) {
            glDeleteFramebuffers(1, &I.sceneFbo);
            glDeleteTextures(1, &I.sceneColor);
            glDeleteRenderbuffers(1, &I.sceneDepth);
        }
        // From here on, meshes and textures that outlive the renderer skip their GL deletes. It
        // must be set before the surface is released, as that may destroy the context.
        g_glAlive = false;
        // The context and the window go with the last share of the surface.
        I.window = nullptr;
        I.surface.reset();
    }
}

// ---------------------------------------------------------------- render namespace

namespace render {
RenderSystem* system() { return currentRenderSystem(); }

// Gives default statistics when there is no current renderer, so callers need no check.
RenderStats stats() {
    RenderSystem* s = currentRenderSystem();
    return s ? s->stats() : RenderStats{};
}

// Copies the last presented frame as RGBA bytes, top row first. It returns false, leaving all
// three outputs untouched, when there is no renderer, it is headless, or no frame has been
// presented at the current size.
bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    RenderSystem* s = currentRenderSystem();
    if (!s || s->headless()) return false;
    auto& I = *s->impl();
    if (!I.haveFrame) return false;
    width = I.frameW;
    height = I.frameH;
    rgba.resize(std::size_t(width) * height * 4);
    // Wait for the driver to finish the frame first: with two software-rasteriser
    // threads, a read right after a frame that only cleared the picture sometimes
    // returned the frame before it (1 run in 14 to 50). Reads are for screenshots
    // and checks, never per frame, so the wait costs nothing in play.
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.frameTarget());
    // Works after a swap only because direct mode is chosen for rasterisers that keep the back
    // buffer's contents.
    if (I.direct) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; pictures run top to bottom.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending and clear colours also write alpha, so it is forced to opaque; otherwise a saved
    // picture could have see-through areas.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Writes the last frame as a PNG. Both ways to fail are logged and return false, so callers need
// not log again.
bool screenshot(const std::string& path) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        logError("screenshot ", path, ": no frame has been drawn (the renderer runs headless or no frame ran yet)");
        return false;
    }
    // Rows are tightly packed, so the stride is four bytes per pixel times the width.
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        logError("screenshot ", path, ": the file cannot be written; check that the folder exists");
        return false;
    }
    return true;
}

}  // namespace render

}  // namespace rl
