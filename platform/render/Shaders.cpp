#include "platform/render/Shaders.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace rl::shaders {

// Every source starts after the version line; program() puts the version, the
// variant's defines and the fog below in front.

// How much of the fog colour covers a point `dist` units from the eye: none (mode 0),
// linear from uFogParams.x to .y (mode 1), or exponential with density .z (mode 2).
const char* const kFog = R"(
uniform int uFogMode;
uniform vec3 uFogParams;
float fogAmount(float dist) {
    return uFogMode == 0 ? 0.0
         : uFogMode == 1 ? clamp((dist - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0)
                         : 1.0 - exp(-uFogParams.z * dist);
}
)";

const char* const kLitVS = R"(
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
#ifdef VERTEX_LIGHTING
uniform int uLit;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec3 vLight;  // ambient and point lights
out vec3 vSun;    // sunlight before the shadow
out float vFacing;  // 1 where the face looks at the sun
out float vFog;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    // Offset along the normal so lit faces do not shadow themselves (acne).
    vShadow = uShadowVP * (w + vec4(normalize(vNormal) * 0.06, 0.0));
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
    gl_Position = uViewProj * w;
#ifdef VERTEX_LIGHTING
    vec3 n = normalize(vNormal);
    // Faces seen from behind are lit from their far side, as the pixel path does.
    if (dot(n, uCamPos - w.xyz) < 0.0) n = -n;
    float ndl = dot(n, -uSunDir);
    vLight = vec3(1.0);
    vSun = vec3(0.0);
    vFacing = ndl > 0.0 ? 1.0 : 0.0;
    if (uLit != 0) {
        vLight = uAmbient * (0.8 + 0.2 * n.y);
        vSun = uSunColor * max(0.0, (ndl + 0.25) / 1.25);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i] - w.xyz;
            float dist = length(d);
            float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
            vLight += uPointColor[i] * att * att * max(0.0, dot(n, d / max(dist, 1e-4)));
        }
    }
    vFog = fogAmount(length(w.xyz - uCamPos));
#endif
}
)";

const char* const kLitFS = R"(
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
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
#ifdef VERTEX_LIGHTING
in vec3 vLight;
in vec3 vSun;
in float vFacing;
in float vFog;
#endif
out vec4 fragColor;

// 1 in full light, less inside the sun's shadow; fades out at the map's rim.
float sunShadow() {
    vec3 sc = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    vec2 edge = abs(sc.xy * 2.0 - 1.0);
    float fade = clamp((1.0 - max(edge.x, edge.y)) * 8.0, 0.0, 1.0);
    if (sc.z >= 1.0 || fade <= 0.0) return 1.0;
    // One tap: with linear filtering the compare is bilinear, which softens the rim.
    return 1.0 - uShadowStrength * fade * (1.0 - texture(uShadow, sc));
}

void main() {
#ifdef TEXTURED
    vec4 base = texture(uTex, vUv) * uColor * vColor;
#else
    vec4 base = uColor * vColor;
#endif
    vec3 rgb = base.rgb;
#ifdef VERTEX_LIGHTING
    if (uLit != 0) {
#ifdef SUN_SHADOW
        float lit = (uShadowOn != 0 && vFacing > 0.5) ? sunShadow() : 1.0;
#else
        float lit = 1.0;
#endif
        rgb *= vLight + vSun * lit;
    }
    rgb += uEmissive;
    rgb = mix(rgb, uFogColor, vFog);
#else
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 l = -uSunDir;
        float ndl = dot(n, l);
        float wrap = max(0.0, (ndl + 0.25) / 1.25);
        float lit = (uShadowOn != 0 && ndl > 0.0) ? sunShadow() : 1.0;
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
    if (uFogMode != 0) rgb = mix(rgb, uFogColor, fogAmount(length(vWorld - uCamPos)));
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// Reads only the position, at the same location 0 as kLitVS, so the same vertex layout can feed
// both. If the resulting depth is what sunShadow() compares against, uLightVP must be the same
// matrix as uShadowVP there: sunShadow() does its own mapping from -1..1 to 0..1, so neither
// matrix should include it.
const char* const kDepthVS = R"(
layout(location=0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * (uModel * vec4(aPos, 1.0)); }
)";

// Declares no colour output; the depth value comes from the rasteriser, so an empty main is
// enough.
const char* const kDepthFS = R"(
void main() {}
)";

// Draws without vertex attributes: IDs 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle
// that covers the whole screen, so the draw call needs three vertices. Depth comes out as exactly
// 1.0, the far end of the default range, so over a buffer cleared to 1.0 a strict less-than test
// would reject it. vDir is the unprojected far-plane point itself with no camera position
// subtracted, so it is a true view direction only if uInvViewProj comes from a view without
// translation.
const char* const kSkyVS = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFS = R"(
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
    // One pow for both halves (a software rasteriser works out both sides of a
    // choice), and the glow's 64th power by squaring.
    bool up = d.y > 0.0;
    vec3 c = mix(uHorizon, up ? uTop : uGround, pow(abs(d.y), up ? 0.6 : 0.35));
    float s = dot(d, -uSunDir);
    float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.85), s);
    float g = max(s, 0.0);
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    c += uSunColor * (disc * 1.5 + g * 0.35);
    fragColor = vec4(c, 1.0);
}
)";

// Two programs from one source. The 2-D overlay (screen pixels, a texture times the
// vertex colour, or the colour with the texture's red as coverage for text). With
// PARTICLE defined, camera-facing particles in the world: the soft round sprite is
// worked out from the corner coordinates rather than read from a texture, and the fog
// is taken per corner, since a software rasteriser pays far more for a texture tap or
// an exp per pixel than for a few multiplies, and particles cover much of the screen.
const char* const kQuadVS = R"(
layout(location=0) in vec3 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
#ifdef PARTICLE
uniform mat4 uViewProj;
uniform vec3 uCamPos;
out float vFog;
void main() {
    vUv = aUv * 2.0 - 1.0;  // -1..1 across the sprite
    vColor = aColor;
    vFog = fogAmount(length(aPos - uCamPos));
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
#else
uniform vec2 uScreenSize;
uniform int uFlipV;
void main() {
    vUv = uFlipV != 0 ? vec2(aUv.x, 1.0 - aUv.y) : aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPos.y / uScreenSize.y * 2.0, 0.0, 1.0);
}
#endif
)";

const char* const kQuadFS = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
#ifdef PARTICLE
in float vFog;
uniform int uAdditive;
uniform vec3 uFogColor;
void main() {
    // Opacity falls off smoothly from the centre to the rim.
    float a = clamp(1.0 - length(vUv), 0.0, 1.0);
    a = a * a * (3.0 - 2.0 * a) * vColor.a;
    // Particles fade into the fog like the geometry around them; added light just dims.
    if (uAdditive != 0) fragColor = vec4(vColor.rgb * (a * (1.0 - vFog)), 1.0);
    else fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), a);
}
#elif defined(TEXT)
uniform sampler2D uTex;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r); }
#else
uniform sampler2D uTex;
void main() { fragColor = vColor * texture(uTex, vUv); }
#endif
)";

// Uses the same three-vertex triangle as kSkyVS. vPos runs to 2 at the far corners, but the part
// inside the window covers 0..1, which kPostFS scales by uUvMax to stay within the used share of
// the source.
const char* const kPostVS = R"(
out vec2 vPos;  // 0..1 over the frame
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vPos = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uSource is the 3-D picture; only its lower-left uUvMax share holds this frame.
// Texel steps are in the source's texels. Software rasterisers pay for every texture
// tap over the whole window, so the sharpened upscale takes three: the bilinear tap
// and two half a texel off on either diagonal, each the mean of four texels (an
// unsharp mask); with no sharpening only the first. FXAA (with FXAA defined) takes five, plus two or four along an
// edge.
const char* const kPostFS = R"(
in vec2 vPos;
uniform sampler2D uSource;
uniform vec2 uUvMax;
uniform vec2 uTexel;
uniform float uSharpen;  // 0 = plain bilinear, 1 = strong
out vec4 fragColor;

vec3 tap(vec2 uv) { return texture(uSource, min(uv, uUvMax - 0.5 * uTexel)).rgb; }

#ifndef FXAA
void main() {
    vec2 uv = vPos * uUvMax;
    vec3 m = tap(uv);
    if (uSharpen > 0.0) {
        vec3 blur = 0.5 * (tap(uv + 0.5 * uTexel) + tap(uv - 0.5 * uTexel));
        m = clamp(m + (m - blur) * uSharpen, 0.0, 1.0);
    }
    fragColor = vec4(m, 1.0);
}
#else
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 uv = vPos * uUvMax;
    vec3 m = tap(uv);
    vec3 nw = tap(uv + vec2(-1.0, -1.0) * uTexel), ne = tap(uv + vec2(1.0, -1.0) * uTexel);
    vec3 sw = tap(uv + vec2(-1.0, 1.0) * uTexel), se = tap(uv + vec2(1.0, 1.0) * uTexel);
    float lm = luma(m), lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.06, hi * 0.15)) {
        // No edge worth smoothing: sharpen against the diagonal neighbours, kept
        // inside their range so it never rings.
        vec3 s = m + (m - (nw + ne + sw + se) * 0.25) * uSharpen;
        fragColor = vec4(clamp(s, min(m, min(min(nw, ne), min(sw, se))), max(m, max(max(nw, ne), max(sw, se)))), 1.0);
        return;
    }
    // Blend along the edge: the luma gradient's normal is the edge direction.
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (tap(uv + dir * (1.0 / 3.0 - 0.5)) + tap(uv + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = a * 0.5 + 0.25 * (tap(uv - dir * 0.5) + tap(uv + dir * 0.5));
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
#endif
)";

// The plain upscale: two triangles over the frame, (0,0) (1,0) (0,1) and (0,1) (1,0)
// (1,1), and a texture tap at coordinates taken straight from the vertices.
const char* const kBlitVS = R"(
uniform vec4 uUvRect;  // x0, y0, x1, y1 of the source
out vec2 vUv;
void main() {
    const vec2 c[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, 1.0), vec2(1.0, 0.0),
                              vec2(1.0, 1.0));
    vec2 p = c[gl_VertexID];
    vUv = mix(uUvRect.xy, uUvRect.zw, p);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBlitFS = R"(
in vec2 vUv;
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uSource, vUv).rgb, 1.0); }
)";

namespace {
GLuint compile(GLenum type, const char* src, const char* defines) {
    GLuint s = glCreateShader(type);
    const char* parts[4] = {"#version 330 core\n", defines, kFog, src};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("render: ", type == GL_VERTEX_SHADER ? "vertex" : "fragment", " shader does not compile: ", log);
    }
    return s;
}
}  // namespace

// The caller owns the returned program and frees it with glDeleteProgram. A failed build still
// returns a name, and the log is the only place the failure is reported.
unsigned program(const char* vs, const char* fs, const char* defines) {
    GLuint p = glCreateProgram();
    // Both stages get the same defines, which keeps variant-only outputs such as vLight and vFog
    // matched with their inputs.
    GLuint a = compile(GL_VERTEX_SHADER, vs, defines), b = compile(GL_FRAGMENT_SHADER, fs, defines);
    glAttachShader(p, a);
    glAttachShader(p, b);
    // Attribute locations are fixed by the layout qualifiers in the sources, so none have to be
    // bound before linking.
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        logError("render: shader program does not link: ", log);
    }
    // The shaders are still attached, so this only marks them for deletion; GL frees them when the
    // program itself is deleted.
    glDeleteShader(a);
    glDeleteShader(b);
    return p;
}

}  // namespace rl::shaders
