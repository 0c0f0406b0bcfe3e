#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Render.h"
#include "platform/render/RenderBackend.h"

extern "C" int stbi_write_png(char const* filename, int w, int h, int comp, const void* data, int stride_in_bytes);

namespace rl {

namespace {
bool g_glAlive = false;
unsigned g_glGeneration = 0;
RenderSystem* g_system = nullptr;

struct MeshVertex {
    float p[3], n[3], uv[2], c[4];
};
struct QuadVertex {
    float p[3], uv[2], c[4];
};

const char* kLitVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    // Offset along the normal so lit faces do not shadow themselves (acne).
    vShadow = uShadowVP * (w + vec4(normalize(vNormal) * 0.06, 0.0));
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFS = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform int uShadowOn;
uniform float uShadowStrength;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform int uLit;
uniform float uSpec;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUv) * uColor * vColor;
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = -uSunDir;
        float ndl = dot(n, l);
        float wrap = max(0.0, (ndl + 0.25) / 1.25);
        float lit = 1.0;
        if (uShadowOn != 0 && ndl > 0.0) {
            vec3 sc = vShadow.xyz / vShadow.w * 0.5 + 0.5;
            vec2 edge = abs(sc.xy * 2.0 - 1.0);
            float fade = clamp((1.0 - max(edge.x, edge.y)) * 8.0, 0.0, 1.0);
            if (sc.z < 1.0 && fade > 0.0) {
                // One hardware-filtered tap: the compare is bilinear, which softens the rim.
                float s = texture(uShadow, sc);
                lit = 1.0 - uShadowStrength * fade * (1.0 - s);
            }
        }
        vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * wrap * lit;
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i] - vWorld;
            float dist = length(d);
            float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
            light += uPointColor[i] * att * att * max(0.0, dot(n, d / max(dist, 1e-4)));
        }
        rgb *= light;
        if (uSpec > 0.0 && ndl > 0.0 && lit > 0.5) {
            vec3 v = normalize(uCamPos - vWorld);
            vec3 h = normalize(l + v);
            rgb += uSunColor * uSpec * pow(max(dot(n, h), 0.0), 32.0);
        }
    }
    rgb += uEmissive;
    if (uFogMode != 0) {
        float dist = length(vWorld - uCamPos);
        float f = uFogMode == 1 ? clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0)
                                : 1.0 - exp(-uFogParams.z * dist);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

const char* kDepthVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * (uModel * vec4(aPos, 1.0)); }
)";

const char* kDepthFS = R"(#version 330 core
void main() {}
)";

const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y > 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.35));
    float s = dot(d, -uSunDir);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.85), s);
    c += uSunColor * (disc * 1.5 + pow(max(s, 0.0), 64.0) * 0.35);
    fragColor = vec4(c, 1.0);
}
)";

const char* kQuadVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform mat4 uViewProj;
uniform int uScreen;
uniform vec2 uScreenSize;
uniform int uFlipV;
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vUv = uFlipV != 0 ? vec2(aUv.x, 1.0 - aUv.y) : aUv;
    vColor = aColor;
    vDist = uScreen != 0 ? 0.0 : length(aPos - uCamPos);
    if (uScreen != 0)
        gl_Position = vec4(aPos.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPos.y / uScreenSize.y * 2.0, 0.0, 1.0);
    else
        gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kQuadFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vDist;
uniform sampler2D uTex;
uniform int uAlphaMask;
uniform int uAdditive;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec4 c = uAlphaMask != 0 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    if (uFogMode != 0) {
        // Particles fade into the fog like the geometry around them; added light just dims.
        float f = uFogMode == 1 ? clamp((vDist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0)
                                : 1.0 - exp(-uFogParams.z * vDist);
        if (uAdditive != 0) c.rgb *= 1.0 - f;
        else c.rgb = mix(c.rgb, uFogColor, f);
    }
    if (uAdditive != 0) c = vec4(c.rgb * c.a, 1.0);
    fragColor = c;
}
)";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("render: shader does not compile: ", log);
    }
    return s;
}

GLuint program(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    GLuint a = compile(GL_VERTEX_SHADER, vs), b = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, a);
    glAttachShader(p, b);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logError("render: shader program does not link: ", log);
    }
    glDeleteShader(a);
    glDeleteShader(b);
    return p;
}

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
    static Frustum from(const Mat4& vp) {
        // Gribb/Hartmann: rows of the clip matrix combined.
        auto row = [&](int r) { return Vec4{vp.m[0 + r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        auto add = [](Vec4 a, Vec4 b, float s) {
            return Vec4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
        };
        Frustum f;
        f.planes[0] = add(r3, r0, 1);
        f.planes[1] = add(r3, r0, -1);
        f.planes[2] = add(r3, r1, 1);
        f.planes[3] = add(r3, r1, -1);
        f.planes[4] = add(r3, r2, 1);
        f.planes[5] = add(r3, r2, -1);
        return f;
    }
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

// Keeps the GL driver's libraries loaded until the process ends. Mesa unloads them
// in its exit handler otherwise, and leak reports from inside them then carry no
// library name that a suppression list could match.
void pinDriverLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "/dri/") || std::strstr(n, "libgallium") || std::strstr(n, "libEGL_mesa") ||
                      std::strstr(n, "libGLX_mesa") || std::strstr(n, "libLLVM")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
}  // namespace

bool glAlive() { return g_glAlive; }
unsigned glGeneration() { return g_glGeneration; }

Mesh::Backend::~Backend() {
    if (g_glAlive && gen == g_glGeneration) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
}

Texture::Backend::~Backend() {
    if (g_glAlive && gen == g_glGeneration) {
        if (tex) glDeleteTextures(1, &tex);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
}

struct RenderSystem::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint litProg = 0, skyProg = 0, quadProg = 0, depthProg = 0;
    GLint depthModel = -1, depthLightVP = -1;
    GLuint shadowTex = 0, shadowFbo = 0;
    static constexpr int kShadowSize = 1024;
    GLuint emptyVao = 0, quadVao = 0, quadVbo = 0;
    std::size_t quadVboCapacity = 0;
    GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
    int frameW = 0, frameH = 0;
    bool haveFrame = false;
    std::shared_ptr<Texture> white, soft;
    struct LitLoc {
        GLint model, normalMat, viewProj, tex, color, emissive, lit, spec, fogMode, fogColor, fogParams, camPos, sunDir,
            sunColor, ambient, pointCount, pointPos, pointColor, pointRange, shadowVP, shadow, shadowOn, shadowStrength;
    } lit{};
    struct SkyLoc {
        GLint invVP, top, horizon, ground, sunDir, sunColor, sunSize;
    } sky{};
    struct QuadLoc {
        GLint viewProj, screen, screenSize, flipV, tex, alphaMask, additive, camPos, fogMode, fogColor, fogParams;
    } quad{};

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
    RenderStats* stats = nullptr;

    void uploadMesh(const Mesh& m) {
        Mesh::Backend& b = MeshAccess::backend(m);
        if (b.gen != g_glGeneration) {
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
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            if (m.indices[i] >= v.size() || m.indices[i + 1] >= v.size() || m.indices[i + 2] >= v.size()) {
                bad = true;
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

    void bindTexture(const Texture* t) {
        if (!t) t = white.get();
        Texture::Backend& b = TextureAccess::backend(*t);
        if (b.gen != g_glGeneration) {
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
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            b.dirty = true;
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
        if (b.dirty && !b.pixels.empty()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), t->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            b.pixels.data());
        }
        b.dirty = false;
    }

    GLuint targetFbo(const Texture* t) {
        if (!t) return frameFbo;
        bindTexture(t);
        return TextureAccess::backend(*t).fbo;
    }

    void ensureFrame(int w, int h) {
        if (frameFbo && w == frameW && h == frameH) return;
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
        haveFrame = false;
    }

    void streamQuads(const QuadVertex* v, std::size_t n) {
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        std::size_t bytes = n * sizeof(QuadVertex);
        if (bytes > quadVboCapacity) {
            quadVboCapacity = std::max(bytes, quadVboCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVboCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v);
    }
};

namespace {
Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

RenderSettings& activeSettings(RenderSystem& rs) {
    for (auto it = rs.settings.rbegin(); it != rs.settings.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return **it;
    return render::defaultSettings();
}
}  // namespace

RenderSystem::RenderSystem(const EngineConfig& cfg)
    : m_width(cfg.width), m_height(cfg.height), m_impl(std::make_unique<Impl>()) {
    m_impl->stats = &m_stats;
    g_system = this;
    m_headless = true;
    if (cfg.headless) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("render: SDL video does not start (", SDL_GetError(),
                 "); set SDL_VIDEODRIVER=offscreen or run under xvfb-run. Drawing nothing");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Impl& I = *m_impl;
    I.window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width,
                                cfg.height, flags);
    if (!I.window) {
        logError("render: no window (", SDL_GetError(), "); drawing nothing");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    I.context = SDL_GL_CreateContext(I.window);
    if (!I.context) {
        logError("render: no OpenGL 3.3 core context (", SDL_GetError(), "); drawing nothing");
        SDL_DestroyWindow(I.window);
        I.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_GL_MakeCurrent(I.window, I.context);
    pinDriverLibraries();
    SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
    m_headless = false;
    g_glAlive = true;
    ++g_glGeneration;
    SDL_GL_GetDrawableSize(I.window, &m_width, &m_height);
    logInfo("render: ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", OpenGL ",
            reinterpret_cast<const char*>(glGetString(GL_VERSION)), ", ", m_width, " x ", m_height);

    I.litProg = program(kLitVS, kLitFS);
    I.skyProg = program(kSkyVS, kSkyFS);
    I.quadProg = program(kQuadVS, kQuadFS);
    auto L = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    GLuint p = I.litProg;
    I.lit = {L(p, "uModel"),      L(p, "uNormalMat"), L(p, "uViewProj"),      L(p, "uTex"),        L(p, "uColor"),
             L(p, "uEmissive"),   L(p, "uLit"),       L(p, "uSpec"),          L(p, "uFogMode"),    L(p, "uFogColor"),
             L(p, "uFogParams"),  L(p, "uCamPos"),    L(p, "uSunDir"),        L(p, "uSunColor"),   L(p, "uAmbient"),
             L(p, "uPointCount"), L(p, "uPointPos"),  L(p, "uPointColor"),    L(p, "uPointRange"), L(p, "uShadowVP"),
             L(p, "uShadow"),     L(p, "uShadowOn"),  L(p, "uShadowStrength")};
    I.depthProg = program(kDepthVS, kDepthFS);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &I.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, I.shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render: the shadow map is incomplete");
    p = I.skyProg;
    I.sky = {L(p, "uInvViewProj"), L(p, "uTop"),      L(p, "uHorizon"), L(p, "uGround"),
             L(p, "uSunDir"),      L(p, "uSunColor"), L(p, "uSunSize")};
    p = I.quadProg;
    I.quad = {L(p, "uViewProj"), L(p, "uScreen"),    L(p, "uScreenSize"), L(p, "uFlipV"),
              L(p, "uTex"),      L(p, "uAlphaMask"), L(p, "uAdditive"),   L(p, "uCamPos"),
              L(p, "uFogMode"),  L(p, "uFogColor"),  L(p, "uFogParams")};
    glGenVertexArrays(1, &I.emptyVao);
    glGenVertexArrays(1, &I.quadVao);
    glGenBuffers(1, &I.quadVbo);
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
    // Soft round sprite for particles: alpha falls off smoothly toward the rim.
    const int S = 64;
    std::vector<std::uint8_t> px(S * S * 4);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float dx = (x + 0.5f) / S * 2 - 1, dy = (y + 0.5f) / S * 2 - 1;
            float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            a = a * a * (3 - 2 * a);
            std::uint8_t* q = &px[(y * S + x) * 4];
            q[0] = q[1] = q[2] = 255;
            q[3] = std::uint8_t(a * 255);
        }
    I.soft = Texture::fromPixels(S, S, px.data(), true);
    I.ensureFrame(m_width, m_height);
}

RenderSystem::~RenderSystem() {
    Impl& I = *m_impl;
    if (!m_headless) {
        I.white.reset();
        I.soft.reset();
        glDeleteProgram(I.litProg);
        glDeleteProgram(I.skyProg);
        glDeleteProgram(I.quadProg);
        glDeleteProgram(I.depthProg);
        glDeleteTextures(1, &I.shadowTex);
        glDeleteFramebuffers(1, &I.shadowFbo);
        glDeleteVertexArrays(1, &I.emptyVao);
        glDeleteVertexArrays(1, &I.quadVao);
        glDeleteBuffers(1, &I.quadVbo);
        glDeleteFramebuffers(1, &I.frameFbo);
        glDeleteRenderbuffers(1, &I.frameColor);
        glDeleteRenderbuffers(1, &I.frameDepth);
        g_glAlive = false;
        SDL_GL_DeleteContext(I.context);
        SDL_DestroyWindow(I.window);
        // SDL video stays up for the process: quitting it unloads the GL driver, and
        // the next world's window would pay the driver's start-up again.
    }
    if (g_system == this) g_system = nullptr;
}

bool RenderSystem::renderShadows(Vec3 sunDir, const RenderSettings& rs, Mat4& lightVP) {
    Impl& I = *m_impl;
    // The map covers a box around the near part of the main view: what the player
    // looks at closely. Centre snapped to whole texels so edges do not crawl.
    Camera* view = Camera::main();
    if (!view || !view->isActiveAndEnabled()) view = I.camOrder.front();
    const float half = rs.shadowDistance * 0.5f;
    Vec3 centre = view->transform().position() + view->transform().forward() * half;
    Quat lr = lookRotation(sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    Mat4 rot = Mat4::trs({}, lr, Vec3::one());
    Mat4 rotInv = rot.inverse();
    Vec3 c = rotInv.transformPoint(centre);
    const float texel = 2 * half / float(Impl::kShadowSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depthRange = 400;
    Mat4 lightView = rotInv;
    lightView.m[12] -= c.x;
    lightView.m[13] -= c.y;
    lightView.m[14] -= c.z - depthRange * 0.5f;
    Mat4 proj;
    proj.m[0] = 1 / half;
    proj.m[5] = 1 / half;
    proj.m[10] = 2 / depthRange;
    proj.m[14] = -1;
    lightVP = proj * lightView;
    Frustum fr = Frustum::from(lightVP);

    glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
    glViewport(0, 0, Impl::kShadowSize, Impl::kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(I.depthProg);
    glUniformMatrix4fv(I.depthLightVP, 1, GL_FALSE, lightVP.m);
    for (MeshRenderer* r : renderers) {
        if (!r->castShadows || !r->isActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
        if (!(view->cullingMask & (1u << r->gameObject()->layer()))) continue;
        const Material* m0 = r->materials.empty() ? nullptr : r->materials[0].get();
        if (m0 && m0->transparent) continue;
        if (!fr.visible(r->worldBounds())) continue;
        Mat4 model = r->transform().localToWorld();
        I.uploadMesh(*r->mesh);
        glBindVertexArray(MeshAccess::backend(*r->mesh).vao);
        glUniformMatrix4fv(I.depthModel, 1, GL_FALSE, model.m);
        glDrawElements(GL_TRIANGLES, GLsizei(r->mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        ++m_stats.drawCalls;
        m_stats.triangles += int(r->mesh->indices.size() / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

Vec2 RenderSystem::screenSize() const { return {float(m_width), float(m_height)}; }

void RenderSystem::onWindowResized(int w, int h) {
    if (m_impl->window) SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    if (w <= 0 || h <= 0) return;
    m_width = w;
    m_height = h;
}

void RenderSystem::render() {
    m_stats = {};
    if (m_headless) return;
    auto t0 = std::chrono::steady_clock::now();
    Impl& I = *m_impl;
    I.ensureFrame(m_width, m_height);
    RenderSettings& rs = activeSettings(*this);

    // The sun: the first enabled directional light; point lights nearest first, up to 4.
    Vec3 sunDir{0.3f, -0.8f, 0.5f};
    Color sunColor(0, 0, 0, 1);
    Light* sun = nullptr;
    for (Light* l : lights)
        if (l->isActiveAndEnabled() && l->type == LightType::Directional) {
            sun = l;
            break;
        }
    if (sun) {
        sunDir = sun->transform().forward().normalized();
        sunColor = scaled(sun->color, sun->intensity);
    }

    I.camOrder.clear();
    for (Camera* c : cameras)
        if (c->isActiveAndEnabled()) I.camOrder.push_back(c);
    // Insertion sort: stable, and unlike std::stable_sort it needs no scratch memory.
    for (std::size_t i = 1; i < I.camOrder.size(); ++i)
        for (std::size_t j = i; j > 0 && I.camOrder[j]->depth < I.camOrder[j - 1]->depth; --j)
            std::swap(I.camOrder[j], I.camOrder[j - 1]);

    bool screenCamera = false;
    for (Camera* c : I.camOrder) screenCamera = screenCamera || !c->targetTexture;
    if (!screenCamera) {
        // Nothing draws to the screen this frame: show black, not a stale picture.
        glBindFramebuffer(GL_FRAMEBUFFER, I.frameFbo);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glFrontFace(GL_CW);
    Mat4 shadowVP;
    const bool shadows =
        sun && rs.shadows && rs.shadowDistance > 0 && !I.camOrder.empty() && renderShadows(sunDir, rs, shadowVP);
    glEnable(GL_SCISSOR_TEST);
    for (Camera* cam : I.camOrder) {
        const Texture* target = cam->targetTexture.get();
        GLuint fbo = I.targetFbo(target);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        Rect pr = cam->pixelRect();
        GLint vx = GLint(pr.x), vy = GLint(pr.y);
        GLsizei vw = std::max<GLsizei>(1, GLsizei(pr.width)), vh = std::max<GLsizei>(1, GLsizei(pr.height));
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Mat4 view = cam->viewMatrix();
        Mat4 proj = cam->projectionMatrix();
        Mat4 vp = proj * view;
        Vec3 camPos = cam->transform().position();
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
        // The sky goes behind everything at the far plane, after the opaque pass, so
        // only the pixels nothing covers run its shader.
        auto drawSky = [&] {
            if (cam->clearFlags != ClearFlags::Skybox) return;
            Mat4 rotView = view;
            rotView.m[12] = rotView.m[13] = rotView.m[14] = 0;
            Mat4 inv = (proj * rotView).inverse();
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glUseProgram(I.skyProg);
            glUniformMatrix4fv(I.sky.invVP, 1, GL_FALSE, inv.m);
            glUniform3f(I.sky.top, rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
            glUniform3f(I.sky.horizon, rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
            glUniform3f(I.sky.ground, rs.skyGround.r, rs.skyGround.g, rs.skyGround.b);
            glUniform3f(I.sky.sunDir, sunDir.x, sunDir.y, sunDir.z);
            Color sc = sun ? sunColor : Color(0, 0, 0, 1);
            glUniform3f(I.sky.sunColor, sc.r, sc.g, sc.b);
            glUniform1f(I.sky.sunSize, rs.sunSize);
            glBindVertexArray(I.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++m_stats.drawCalls;
            ++m_stats.triangles;
        };
        if (cam->cullingMask == 0) {
            drawSky();
            continue;
        }

        // Gather what this camera sees.
        Frustum fr = Frustum::from(vp);
        I.opaque.clear();
        I.transparent.clear();
        I.models.clear();
        I.normals.clear();
        I.models.reserve(renderers.size());
        I.normals.reserve(renderers.size());
        for (MeshRenderer* r : renderers) {
            if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->indices.empty()) continue;
            GameObject* go = r->gameObject();
            int layer = go->layer();
            if (!(cam->cullingMask & (1u << layer))) continue;
            const Bounds& wb = r->worldBounds();
            float dist = distance(camPos, wb.center);
            float radius = wb.extents.length();
            float limit = cam->layerCullDistances[layer] > 0 ? cam->layerCullDistances[layer] : cam->farClip;
            if (dist - radius > limit || (cam->layerCullDistances[layer] > 0 && dist > limit) || !fr.visible(wb)) {
                ++m_stats.culledRenderers;
                continue;
            }
            ++m_stats.visibleRenderers;
            Mat4 model = go->transform().localToWorld();
            Mat4 inv = model.inverse();
            Mat4 nm;  // inverse transpose, upper 3x3
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) nm.m[c * 4 + k] = inv.m[k * 4 + c];
            I.models.push_back(model);
            I.normals.push_back(nm);
            const Mat4* mp = &I.models.back();
            const Mat4* np = &I.normals.back();
            int subs = r->mesh->submeshCount();
            for (int s = 0; s < subs; ++s) {
                const Material* mat = r->materials.empty()
                                          ? nullptr
                                          : r->materials[std::min<std::size_t>(s, r->materials.size() - 1)].get();
                DrawItem d{mat, r->mesh.get(), mp, np, s, dist};
                if (mat && mat->transparent)
                    I.transparent.push_back(d);
                else
                    I.opaque.push_back(d);
            }
        }
        std::sort(I.opaque.begin(), I.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            int ia = a.material ? a.material->id() : 0, ib = b.material ? b.material->id() : 0;
            return ia != ib ? ia < ib : a.depth < b.depth;
        });
        std::sort(I.transparent.begin(), I.transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

        glUseProgram(I.litProg);
        glUniformMatrix4fv(I.lit.viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(I.lit.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(I.lit.sunDir, sunDir.x, sunDir.y, sunDir.z);
        glUniform3f(I.lit.sunColor, sunColor.r, sunColor.g, sunColor.b);
        glUniform3f(I.lit.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
        glUniform3f(I.lit.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
        glUniform3f(I.lit.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity);
        glUniform1i(I.lit.tex, 0);
        glUniform1i(I.lit.shadow, 1);
        glUniform1i(I.lit.shadowOn, shadows ? 1 : 0);
        glUniform1f(I.lit.shadowStrength, clamp01(rs.shadowStrength));
        glUniformMatrix4fv(I.lit.shadowVP, 1, GL_FALSE, shadowVP.m);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, I.shadowTex);
        glActiveTexture(GL_TEXTURE0);
        {
            float pos[12] = {}, col[12] = {}, range[4] = {};
            int n = 0;
            for (Light* l : lights) {
                if (n == 4) break;
                if (!l->isActiveAndEnabled() || l->type != LightType::Point || l->intensity <= 0) continue;
                Vec3 p = l->transform().position();
                if (distance(p, camPos) > cam->farClip) continue;
                pos[n * 3] = p.x, pos[n * 3 + 1] = p.y, pos[n * 3 + 2] = p.z;
                col[n * 3] = l->color.r * l->intensity, col[n * 3 + 1] = l->color.g * l->intensity,
                        col[n * 3 + 2] = l->color.b * l->intensity;
                range[n] = std::max(0.01f, l->range);
                ++n;
            }
            glUniform1i(I.lit.pointCount, n);
            glUniform3fv(I.lit.pointPos, 4, pos);
            glUniform3fv(I.lit.pointColor, 4, col);
            glUniform1fv(I.lit.pointRange, 4, range);
        }
        static const Material kDefault;
        auto drawList = [&](std::vector<DrawItem>& list, bool blended) {
            const Material* bound = nullptr;
            bool first = true;
            if (!list.empty()) glUseProgram(I.litProg);
            for (const DrawItem& d : list) {
                const Material* m = d.material ? d.material : &kDefault;
                if (first || m != bound) {
                    first = false;
                    bound = m;
                    glUniform4f(I.lit.color, m->color.r, m->color.g, m->color.b, m->color.a);
                    glUniform3f(I.lit.emissive, m->emissive.r, m->emissive.g, m->emissive.b);
                    glUniform1i(I.lit.lit, m->lit ? 1 : 0);
                    glUniform1f(I.lit.spec, m->specular);
                    glUniform1i(I.lit.fogMode, rs.fog && m->fog ? (rs.fogExponential ? 2 : 1) : 0);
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
                I.uploadMesh(*d.mesh);
                glBindVertexArray(MeshAccess::backend(*d.mesh).vao);
                glUniformMatrix4fv(I.lit.model, 1, GL_FALSE, d.model->m);
                float n3[9] = {d.normal->m[0], d.normal->m[1], d.normal->m[2], d.normal->m[4], d.normal->m[5],
                               d.normal->m[6], d.normal->m[8], d.normal->m[9], d.normal->m[10]};
                glUniformMatrix3fv(I.lit.normalMat, 1, GL_FALSE, n3);
                Mesh::Submesh sm = d.mesh->submesh(d.submesh);
                if (sm.indexCount == 0) continue;
                glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                               (void*)(std::uintptr_t(sm.firstIndex) * 4));
                ++m_stats.drawCalls;
                m_stats.triangles += int(sm.indexCount / 3);
            }
        };
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        drawList(I.opaque, false);
        drawSky();
        glDepthMask(GL_FALSE);
        drawList(I.transparent, true);

        // Particles: alpha-blended ones back to front, then additive ones.
        Vec3 right = cam->transform().right(), up = cam->transform().up();
        I.fx.clear();
        for (const ParticleEffect* e : effects) {
            if (!e->isActiveAndEnabled() || e->aliveCount() == 0) continue;
            if (!(cam->cullingMask & (1u << e->gameObject()->layer()))) continue;
            I.fx.emplace_back(distance(camPos, e->transform().position()), e);
        }
        if (!I.fx.empty()) {
            std::sort(I.fx.begin(), I.fx.end(), [](auto& a, auto& b) { return a.first > b.first; });
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glUseProgram(I.quadProg);
            glUniformMatrix4fv(I.quad.viewProj, 1, GL_FALSE, vp.m);
            glUniform1i(I.quad.screen, 0);
            glUniform1i(I.quad.flipV, 0);
            glUniform1i(I.quad.tex, 0);
            glUniform1i(I.quad.alphaMask, 0);
            glUniform3f(I.quad.camPos, camPos.x, camPos.y, camPos.z);
            glUniform1i(I.quad.fogMode, rs.fog ? (rs.fogExponential ? 2 : 1) : 0);
            glUniform3f(I.quad.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
            glUniform3f(I.quad.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity);
            I.bindTexture(I.soft.get());
            for (int pass = 0; pass < 2; ++pass) {
                const bool additive = pass == 1;
                I.quadVerts.clear();
                for (auto& [dist, e] : I.fx) {
                    Mat4 local = e->worldSpace ? Mat4::identity() : e->transform().localToWorld();
                    const Particle* ps = e->particles();
                    for (int i = 0; i < e->aliveCount(); ++i) {
                        const Particle& p = ps[i];
                        if (p.emitter >= e->emitters.size()) continue;
                        const ParticleEmitter& em = e->emitters[p.emitter];
                        if (em.additive != additive) continue;
                        float t = p.life > 0 ? clamp01(p.age / p.life) : 1;
                        Color c = lerp(em.colorStart, em.colorEnd, t);
                        // Fade in over the first tenth so particles never pop.
                        c.a *= std::min(1.0f, t * 10 + 0.2f);
                        float size = lerpUnclamped(p.size0, p.size1, t) * 0.5f;
                        Vec3 pos = e->worldSpace ? p.position : local.transformPoint(p.position);
                        Vec3 ax, ay;
                        if (em.stretch > 0 && p.velocity.sqrLength() > 1e-4f) {
                            Vec3 v = e->worldSpace ? p.velocity : local.transformVector(p.velocity);
                            Vec3 toCam = (camPos - pos).normalized();
                            Vec3 along = v.normalized();
                            Vec3 side = cross(along, toCam).normalized();
                            ax = side * size;
                            ay = along * (size + v.length() * em.stretch);
                        } else {
                            float cr = std::cos(p.rotation), sr = std::sin(p.rotation);
                            ax = (right * cr + up * sr) * size;
                            ay = (up * cr - right * sr) * size;
                        }
                        Vec3 q[4] = {pos - ax - ay, pos + ax - ay, pos + ax + ay, pos - ax + ay};
                        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                        const int order[6] = {0, 1, 2, 0, 2, 3};
                        for (int k : order)
                            I.quadVerts.push_back(
                                {{q[k].x, q[k].y, q[k].z}, {uv[k][0], uv[k][1]}, {c.r, c.g, c.b, c.a}});
                    }
                }
                if (I.quadVerts.empty()) continue;
                m_stats.particles += int(I.quadVerts.size() / 6);
                glUniform1i(I.quad.additive, additive ? 1 : 0);
                if (additive)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                I.streamQuads(I.quadVerts.data(), I.quadVerts.size());
                glDrawArrays(GL_TRIANGLES, 0, GLsizei(I.quadVerts.size()));
                ++m_stats.drawCalls;
                m_stats.triangles += int(I.quadVerts.size() / 3);
            }
        }
        glDepthMask(GL_TRUE);
    }

    // Screen-space passes over the 3-D picture.
    glBindFramebuffer(GL_FRAMEBUFFER, I.frameFbo);
    glViewport(0, 0, m_width, m_height);
    glScissor(0, 0, m_width, m_height);
    I.verts2d.clear();
    I.batches2d.clear();
    for (std::size_t i = 0; i < I.passes.size(); ++i)
        if (I.passes[i].fn) I.passes[i].fn();
    if (!I.batches2d.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(I.quadProg);
        glUniform1i(I.quad.screen, 1);
        glUniform2f(I.quad.screenSize, float(m_width), float(m_height));
        glUniform1i(I.quad.tex, 0);
        glUniform1i(I.quad.additive, 0);
        glUniform1i(I.quad.fogMode, 0);
        I.streamQuads(I.verts2d.data(), I.verts2d.size());
        for (const Batch2D& b : I.batches2d) {
            if (b.hasClip) {
                int x0 = int(std::floor(b.clip.x)), y0 = int(std::floor(b.clip.y));
                int x1 = int(std::ceil(b.clip.xMax())), y1 = int(std::ceil(b.clip.yMax()));
                glScissor(x0, m_height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glScissor(0, 0, m_width, m_height);
            }
            I.bindTexture(b.tex);
            glUniform1i(I.quad.alphaMask, b.alphaMask ? 1 : 0);
            glUniform1i(I.quad.flipV, b.tex && b.tex->isRenderTarget() ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
            ++m_stats.drawCalls;
            m_stats.triangles += int(b.count / 3);
        }
    }
    glDisable(GL_SCISSOR_TEST);

    // Present: the frame stays in its own buffer, so screenshots read the last one shown.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(I.window);
    I.haveFrame = true;
    m_stats.cpuMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ---------------------------------------------------------------- draw2d

namespace draw2d {
Vec2 screenSize() {
    if (g_system) return g_system->screenSize();
    const EngineConfig& c = engineConfig();
    return {float(c.width), float(c.height)};
}

void submit(const Vertex2D* verts, std::size_t count, const Texture* tex, const Rect* clip, bool alphaMask) {
    if (!g_system || g_system->headless() || !verts || count < 3) return;
    count -= count % 3;
    auto& I = *g_system->impl();
    Batch2D b{
        tex, alphaMask, clip != nullptr, clip ? *clip : Rect{}, std::uint32_t(I.verts2d.size()), std::uint32_t(count)};
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex2D& v = verts[i];
        I.verts2d.push_back({{v.x, v.y, 0}, {v.u, v.v}, {v.r, v.g, v.b, v.a}});
    }
    if (!I.batches2d.empty()) {
        Batch2D& last = I.batches2d.back();
        if (last.tex == b.tex && last.alphaMask == b.alphaMask && last.hasClip == b.hasClip &&
            (!b.hasClip || last.clip == b.clip) && last.first + last.count == b.first) {
            last.count += b.count;
            return;
        }
    }
    I.batches2d.push_back(b);
}

int addPass(std::function<void()> pass, int order) {
    if (!g_system) {
        logWarning("draw2d: no render system installed; the pass is dropped (install render before the UI)");
        return 0;
    }
    auto& I = *g_system->impl();
    int id = I.nextPassId++;
    // Kept sorted by order, ties in the order added.
    auto at =
        std::upper_bound(I.passes.begin(), I.passes.end(), order, [](int o, const auto& p) { return o < p.order; });
    I.passes.insert(at, {id, order, std::move(pass)});
    return id;
}

void removePass(int id) {
    if (!g_system) return;
    auto& P = g_system->impl()->passes;
    // Cleared rather than erased: a pass may remove itself while the passes run.
    for (auto& p : P)
        if (p.id == id) p.fn = nullptr;
    P.erase(std::remove_if(P.begin(), P.end(), [](auto& p) { return !p.fn; }), P.end());
}
}  // namespace draw2d

// ---------------------------------------------------------------- render namespace

namespace render {
RenderSystem* system() { return g_system; }

RenderStats stats() { return g_system ? g_system->stats() : RenderStats{}; }

bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!g_system || g_system->headless()) return false;
    auto& I = *g_system->impl();
    if (!I.haveFrame) return false;
    width = I.frameW;
    height = I.frameH;
    rgba.resize(std::size_t(width) * height * 4);
    // Wait for the driver to finish the frame first: with two software-rasteriser
    // threads, a read right after a frame that only cleared the picture sometimes
    // returned the frame before it (1 run in 14 to 50). Reads are for screenshots
    // and checks, never per frame, so the wait costs nothing in play.
    glFinish();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.frameFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; pictures run top to bottom.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + y * row;
        std::uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool screenshot(const std::string& path) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        logError("screenshot ", path, ": no frame has been drawn (the renderer runs headless or no frame ran yet)");
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        logError("screenshot ", path, ": the file cannot be written; check that the folder exists");
        return false;
    }
    return true;
}

void toggleFullscreen() {
    if (!g_system || !g_system->impl()->window) return;
    SDL_Window* w = g_system->impl()->window;
    bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    int dw, dh;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    g_system->onWindowResized(dw, dh);
}

void onWindowResized(int w, int h) {
    if (g_system) g_system->onWindowResized(w, h);
}
}  // namespace render

}  // namespace rl
