// Quality tiers, the resolution that follows the frame budget, the post filter that
// upscales the 3-D picture, and the first-launch measurement behind the tier.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/RenderImpl.h"
#include "platform/render/Shaders.h"

namespace rl {

Quality Quality::forTier(QualityTier t) {
    // Medium is the base row; low and high say only where they differ from it.
    Quality q;
    q.tier = t;
    // Medium follows the frame budget between 50 and 70 % of the window: on two
    // software-rendering cores the fixed full-window work (the upscale, the HUD) leaves
    // the 3-D passes little room, and a busy machine needs the lower end.
    q.renderScale = 0.6f;
    q.dynamicScale = true;
    q.minScale = 0.5f;
    q.maxScale = 0.7f;
    q.vertexLighting = true;
    q.shadowFilter = false;
    q.shadowStillInterval = 3;
    q.particleBudget = 1.6f;
    q.fxaa = false;
    q.sharpen = 0;
    switch (t) {
        case QualityTier::Low:
            q.renderScale = 0.5f;
            q.dynamicScale = false;
            q.shadows = false;
            q.shadowStillInterval = 4;
            q.particleBudget = 1.0f;
            break;
        case QualityTier::Medium:
            break;
        case QualityTier::High:
            q.renderScale = 1;
            q.dynamicScale = false;
            q.maxScale = 1;
            q.vertexLighting = false;
            q.shadowFilter = true;
            q.shadowStillInterval = 2;
            q.particleBudget = 3.0f;
            q.fxaa = true;
            q.sharpen = 0.25f;
            break;
    }
    return q;
}

const char* RenderStats::passName(RenderPass p) {
    switch (p) {
        case RenderPass::Shadow:
            return "shadow";
        case RenderPass::World:
            return "world";
        case RenderPass::Overlay:
            return "weapon";
        case RenderPass::Texture:
            return "map";
        case RenderPass::Particles:
            return "particles";
        case RenderPass::Post:
            return "post";
        case RenderPass::Ui:
            return "ui";
        case RenderPass::Count:
            break;
    }
    return "?";
}

void RenderSystem::setQuality(const Quality& q) {
    m_quality = q;
    m_quality.minScale = std::clamp(q.minScale, 0.25f, 1.0f);
    m_quality.maxScale = std::clamp(q.maxScale, m_quality.minScale, 1.0f);
    m_quality.renderScale = std::clamp(q.renderScale, 0.25f, 1.0f);
    m_quality.sharpen = std::clamp(q.sharpen, 0.0f, 1.0f);
    m_scale = m_quality.renderScale;
    if (m_quality.dynamicScale) m_scale = std::clamp(m_scale, m_quality.minScale, m_quality.maxScale);
    m_frameMsAverage = 0;
    m_framesSinceScale = 0;
    m_impl->shadowValid = false;
}

// The scaled picture onto the full-resolution frame: a bilinear upscale, with a light
// sharpening where asked, and FXAA on edges where the tier asks for it.
void RenderSystem::postPass() {
    Impl& I = *m_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, I.frameTarget());
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const bool upscaling = I.drawW != m_width || I.drawH != m_height;
    if (!m_quality.fxaa && (m_quality.sharpen <= 0 || !upscaling)) {
        // A plain bilinear copy: texture coordinates straight from the vertices and one
        // tap, which a software rasteriser runs at about twice the speed of the filter
        // program below. The rectangle stops half a texel inside the drawn share, so
        // the tap never reaches the stale texels beyond it.
        glUseProgram(I.postPlain.prog);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, I.sceneColor);
        glUniform1i(I.postPlain.source, 0);
        const float hx = 0.5f / float(I.sceneW), hy = 0.5f / float(I.sceneH);
        glUniform4f(I.postPlain.uvRect, hx, hy, float(I.drawW) / float(I.sceneW) - hx,
                    float(I.drawH) / float(I.sceneH) - hy);
        glBindVertexArray(I.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        count(RenderPass::Post, 2);
        glDepthMask(GL_TRUE);
        return;
    }
    const Impl::PostProgram& P = m_quality.fxaa ? I.postFxaa : I.postSharpen;
    glUseProgram(P.prog);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, I.sceneColor);
    glUniform1i(P.source, 0);
    glUniform2f(P.uvMax, float(I.drawW) / float(I.sceneW), float(I.drawH) / float(I.sceneH));
    glUniform2f(P.texel, 1.0f / float(I.sceneW), 1.0f / float(I.sceneH));
    glUniform1f(P.sharpen, upscaling ? m_quality.sharpen : 0.0f);
    glBindVertexArray(I.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    count(RenderPass::Post, 1);
    glDepthMask(GL_TRUE);
}

// Dynamic mode: the frame's work — from the last frame's hand-over to the display
// until this frame's picture is finished, so a wait for the display never counts —
// steers the scale. Called before present().
void RenderSystem::adaptScale() {
    if (!m_quality.dynamicScale || m_headless) return;
    glFinish();
    const double now =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double prev = m_lastFrameEnd;
    if (prev <= 0) return;
    const float ms = float(now - prev);
    if (ms > 250) return;  // a load or a pause, not a frame
    m_frameMsAverage = m_frameMsAverage <= 0 ? ms : m_frameMsAverage + (ms - m_frameMsAverage) * 0.15f;
    if (++m_framesSinceScale < 8) return;
    m_framesSinceScale = 0;
    const float budget = std::max(4.0f, m_quality.frameBudgetMs);
    float s = m_scale;
    if (m_frameMsAverage > budget * 1.05f)
        s *= std::clamp(std::sqrt(budget / m_frameMsAverage), 0.85f, 0.97f);  // pixel work goes with the area
    else if (m_frameMsAverage < budget * 0.8f)
        s += 0.03f;
    m_scale = std::clamp(s, m_quality.minScale, m_quality.maxScale);
}

float RenderSystem::measureFillMs() {
    if (m_headless) return 0;
    Impl& I = *m_impl;
    I.ensureFrame(m_width, m_height);
    // Layers of lit, fogged, shadowed surface over the whole window, as the world
    // pass draws them, each shaded in full (no depth test).
    auto quad = Mesh::quad({2, 2});
    I.uploadMesh(*quad);
    glBindFramebuffer(GL_FRAMEBUFFER, I.frameTarget());
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const Impl::LitProgram& P = I.litPixel;
    glUseProgram(P.prog);
    const Mat4 id;
    const float n3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(P.loc.viewProj, 1, GL_FALSE, id.m);
    glUniformMatrix4fv(P.loc.model, 1, GL_FALSE, id.m);
    glUniformMatrix3fv(P.loc.normalMat, 1, GL_FALSE, n3);
    glUniformMatrix4fv(P.loc.shadowVP, 1, GL_FALSE, id.m);
    glUniform4f(P.loc.color, 1, 1, 1, 1);
    glUniform3f(P.loc.emissive, 0, 0, 0);
    glUniform1i(P.loc.lit, 1);
    glUniform1f(P.loc.spec, 0.2f);
    glUniform1i(P.loc.fogMode, 1);
    glUniform3f(P.loc.fogParams, 0, 10, 0.01f);
    glUniform3f(P.loc.camPos, 0, 0, -5);
    glUniform3f(P.loc.sunDir, 0.3f, -0.8f, 0.5f);
    glUniform3f(P.loc.sunColor, 1, 1, 1);
    glUniform3f(P.loc.ambient, 0.4f, 0.4f, 0.4f);
    glUniform1i(P.loc.pointCount, 0);
    glUniform1i(P.loc.tex, 0);
    glUniform1i(P.loc.shadow, 1);
    glUniform1i(P.loc.shadowOn, 1);
    glUniform1f(P.loc.shadowStrength, 0.7f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, I.shadowTex);
    glActiveTexture(GL_TEXTURE0);
    I.bindTexture(nullptr);
    glBindVertexArray(MeshAccess::backend(*quad).vao);
    const int layers = 6;
    float best = 1e9f;
    for (int round = 0; round < 4; ++round) {
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < layers; ++i)
            glDrawElements(GL_TRIANGLES, GLsizei(quad->indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
        const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (round > 0) best = std::min(best, ms / float(layers));  // the first round warms the shader up
    }
    glEnable(GL_DEPTH_TEST);
    return best;
}

namespace render {
void setQuality(const Quality& q) {
    if (RenderSystem* s = currentRenderSystem()) s->setQuality(q);
}

Quality quality() {
    RenderSystem* s = currentRenderSystem();
    return s ? s->quality() : Quality{};
}

const char* tierName(QualityTier t) {
    switch (t) {
        case QualityTier::Low:
            return "low";
        case QualityTier::Medium:
            return "medium";
        case QualityTier::High:
            return "high";
    }
    return "medium";
}

bool parseTier(const std::string& name, QualityTier& out) {
    for (QualityTier t : {QualityTier::Low, QualityTier::Medium, QualityTier::High})
        if (name == tierName(t)) {
            out = t;
            return true;
        }
    return false;
}

QualityTier measureTier(float* fillMs) {
    RenderSystem* s = currentRenderSystem();
    const float ms = s ? s->measureFillMs() : 0;
    if (fillMs) *fillMs = ms;
    if (ms <= 0) return QualityTier::Medium;
    // One window of lit surface costs `ms`; a mission frame shades about
    // kLayers of them at full size, on top of a few milliseconds of game and binning.
    constexpr float kLayers = 3.5f, kFixedMs = 6, kBudgetMs = 15;
    auto frameAt = [&](float scale) { return kFixedMs + kLayers * ms * scale * scale; };
    if (frameAt(Quality::forTier(QualityTier::High).renderScale) <= kBudgetMs) return QualityTier::High;
    if (frameAt(Quality::forTier(QualityTier::Medium).renderScale) <= kBudgetMs) return QualityTier::Medium;
    return QualityTier::Low;
}
}  // namespace render

}  // namespace rl
