/*
 * Draws the live particles of the effects one camera can see, as quads built on the CPU and
 * streamed to the GPU. It collects and sorts the effects, adds up how much of the screen their
 * soft particles would cover, and derives from the quality budget the share to keep. Two rounds
 * then build and draw the vertices, alpha-blended first and additive second, so glow adds on top
 * of smoke. Simulation state is only read here.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderImpl.h"

namespace rl {

namespace {
// A number in [0, 1) that stays the same for one particle over its whole life, so a
// thinned-out plume drops the same particles every frame instead of flickering.
float particleKey(const Particle& p) {
    // Lifetime and end size are fixed at spawn, so their bits identify the particle. Its pool
    // index would not do, because update() moves particles between slots.
    std::uint32_t a, b;
    std::memcpy(&a, &p.life, 4);
    std::memcpy(&b, &p.size1, 4);
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h & 0xFFFFFF) / float(0x1000000);
}
}  // namespace

// Blending is left on and face culling off afterwards; depth state is used as the caller set it.
void RenderSystem::particlePass(Camera* cam, const Mat4& vp, const RenderSettings& rs, RenderPass pass) {
    Impl& I = *m_impl;
    const Vec3 camPos = cam->transform().position();
    const Vec3 right = cam->transform().right(), up = cam->transform().up(), fwd = cam->transform().forward();
    I.fx.clear();
    for (const ParticleEffect* e : effects) {
        if (!e->isActiveAndEnabled() || e->aliveCount() == 0) continue;
        if (!(cam->cullingMask & (1u << e->gameObject()->layer()))) continue;
        // Sorting uses the distance to the effect's origin, so particles within one effect are
        // drawn in pool order.
        I.fx.emplace_back(distance(camPos, e->transform().position()), e);
    }
    // Returns before any GL state is touched.
    if (I.fx.empty()) return;
    // Alpha-blended effects back to front, then additive ones.
    std::sort(I.fx.begin(), I.fx.end(), [](auto& a, auto& b) { return a.first > b.first; });

    // Screen share of a particle `size` metres across at `depth` metres: the
    // projection's x and y scales turn metres at unit depth into half-screens.
    const Mat4 proj = cam->projectionMatrix();
    const float px = std::fabs(proj.m[0]), py = std::fabs(proj.m[5]);
    auto coverage = [&](float size, float depth) {
        // The screen is 2 by 2 in projected units, hence the quarter. With both scales at 1, a 1 m
        // particle at 2 m covers 0.25 / 4 = 0.0625 of it.
        const float a = size * size * px * py * 0.25f;
        if (cam->orthographic) return a;
        // The near plane bounds the depth, so particles at or behind the camera cannot divide by
        // zero.
        const float d = std::max(depth, cam->nearClip);
        return a / (d * d);
    };
    // Measured in whole screens of overdraw; zero or less turns off both the thinning and the size
    // limit.
    const float budget = m_quality.particleBudget;
    // Keep this share of the soft (non-additive, unstretched) particles.
    float keep = 1;
    if (budget > 0) {
        float total = 0;
        for (auto& [dist, e] : I.fx) {
            Mat4 local = e->worldSpace ? Mat4::identity() : e->transform().localToWorld();
            const Particle* ps = e->particles();
            for (int i = 0; i < e->aliveCount(); ++i) {
                const Particle& p = ps[i];
                if (p.emitter >= e->emitters.size()) continue;
                const ParticleEmitter& em = e->emitters[p.emitter];
                if (em.additive || em.stretch > 0) continue;
                const float t = p.life > 0 ? clamp01(p.age / p.life) : 1;
                const Vec3 pos = e->worldSpace ? p.position : local.transformPoint(p.position);
                // The 0.1 cap matches the size limit applied when drawing, so the estimate counts
                // what would really be filled.
                total += std::min(0.1f, coverage(lerpUnclamped(p.size0, p.size1, t), dot(pos - camPos, fwd)));
            }
        }
        // A total of 4 screens against a budget of 1 keeps a quarter of the particles.
        if (total > budget) keep = budget / total;
    }

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    const Impl::ParticleLoc& L = I.particle;
    glUseProgram(I.particleProg);
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, vp.m);
    glUniform3f(L.camPos, camPos.x, camPos.y, camPos.z);
    glUniform1i(L.fogMode, rs.fog ? (rs.fogExponential ? 2 : 1) : 0);
    glUniform3f(L.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform3f(L.fogParams, rs.fogStart, rs.fogEnd, rs.fogDensity);
    for (int round = 0; round < 2; ++round) {
        const bool additive = round == 1;
        I.quadVerts.clear();
        for (auto& [dist, e] : I.fx) {
            Mat4 local = e->worldSpace ? Mat4::identity() : e->transform().localToWorld();
            const Particle* ps = e->particles();
            for (int i = 0; i < e->aliveCount(); ++i) {
                const Particle& p = ps[i];
                if (p.emitter >= e->emitters.size()) continue;
                const ParticleEmitter& em = e->emitters[p.emitter];
                if (em.additive != additive) continue;
                const bool soft = !em.additive && em.stretch <= 0;
                // With a fixed key per particle, a falling share only removes more of them, and a
                // rising one brings the same ones back.
                if (soft && keep < 1 && particleKey(p) >= keep) continue;
                float t = p.life > 0 ? clamp01(p.age / p.life) : 1;
                Color c = lerp(em.colorStart, em.colorEnd, t);
                // Fade in over the first tenth so particles never pop.
                c.a *= std::min(1.0f, t * 10 + 0.2f);
                // Halved because the corners lie this far to either side of the centre.
                float size = lerpUnclamped(p.size0, p.size1, t) * 0.5f;
                Vec3 pos = e->worldSpace ? p.position : local.transformPoint(p.position);
                // Opacity becomes that of 1 / keep stacked layers: 0.3 at a share of one half
                // gives 1 - 0.7 * 0.7 = 0.51. The 0.9 ceiling keeps it from turning solid.
                if (budget > 0 && soft) {
                    // A thinned plume keeps its body: the particles left take on the
                    // opacity of the layers dropped around them.
                    if (keep < 1) c.a = std::min(0.9f, std::max(c.a, 1 - std::pow(1 - clamp01(c.a), 1 / keep)));
                    const float share = coverage(size * 2, dot(pos - camPos, fwd));
                    // Coverage goes with the square of the size, hence the root: a share of 0.4
                    // halves the size to reach 0.1.
                    if (share > 0.1f) size *= std::sqrt(0.1f / share);
                }
                Vec3 ax, ay;
                // The long axis follows the velocity and the short one is perpendicular to it and
                // to the view, so the streak turns its flat side to the camera. At 8 m/s a stretch
                // of 0.025 adds 0.2 m at each end. Nearly still particles have no clear direction
                // and use the plain quad.
                if (em.stretch > 0 && p.velocity.sqrLength() > 1e-4f) {
                    Vec3 v = e->worldSpace ? p.velocity : local.transformVector(p.velocity);
                    Vec3 toCam = (camPos - pos).normalized();
                    Vec3 along = v.normalized();
                    Vec3 side = cross(along, toCam).normalized();
                    ax = side * size;
                    ay = along * (size + v.length() * em.stretch);
                } else {
                    // Turns the camera's right and up axes by the particle's angle, so the quad
                    // spins but stays parallel to the screen.
                    float cr = std::cos(p.rotation), sr = std::sin(p.rotation);
                    ax = (right * cr + up * sr) * size;
                    ay = (up * cr - right * sr) * size;
                }
                Vec3 q[4] = {pos - ax - ay, pos + ax - ay, pos + ax + ay, pos - ax + ay};
                const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order)
                    I.quadVerts.push_back({{q[k].x, q[k].y, q[k].z}, {uv[k][0], uv[k][1]}, {c.r, c.g, c.b, c.a}});
            }
        }
        // Skips the draw call when a round has nothing.
        if (I.quadVerts.empty()) continue;
        // Six vertices make one particle, so thinned-out ones are not counted.
        m_stats.particles += int(I.quadVerts.size() / 6);
        glUniform1i(L.additive, additive ? 1 : 0);
        // GL_ONE ignores source alpha in the blend, so an additive particle can fade only through
        // the colour the shader outputs.
        if (additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        I.streamQuads(I.quadVerts.data(), I.quadVerts.size());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(I.quadVerts.size()));
        count(pass, int(I.quadVerts.size() / 3));
    }
}

}  // namespace rl
