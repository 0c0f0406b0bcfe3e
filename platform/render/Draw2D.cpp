/*
 * Collects 2-D triangles from registered passes and draws them over the finished 3-D picture. Each
 * frame overlayPass empties the vertex and batch lists, runs the passes in order, and uploads and
 * draws whatever they handed to submit. Because of that clearing, only geometry submitted while
 * the passes run reaches the screen. Batches keep raw texture pointers, so a texture must outlive
 * the overlay pass that uses it.
 */
#include "platform/render/Draw2D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/RenderImpl.h"

namespace rl {

// The 2-D overlay at the window's full resolution, over the (upscaled) 3-D picture.
void RenderSystem::overlayPass() {
    Impl& I = *m_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, I.frameTarget());
    glEnable(GL_SCISSOR_TEST);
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
        // Alpha gets its own source factor so that the target stays opaque: 0.5 over 1 gives 0.5 +
        // 0.5 = 1, whereas the colour factors would leave 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const Impl::QuadProgram* qp : {&I.quadImage, &I.quadText}) {
            glUseProgram(qp->prog);
            glUniform2f(qp->screenSize, float(m_width), float(m_height));
            glUniform1i(qp->tex, 0);
        }
        // All vertices go up in one upload; the batches below only select ranges of it.
        I.streamQuads(I.verts2d.data(), I.verts2d.size());
        const Impl::QuadProgram* bound = nullptr;
        for (const Batch2D& b : I.batches2d) {
            if (b.hasClip) {
                // Rounded outward so partly covered pixels are kept: 10.4 to 20.2 becomes 10 to
                // 21.
                int x0 = int(std::floor(b.clip.x)), y0 = int(std::floor(b.clip.y));
                int x1 = int(std::ceil(b.clip.xMax())), y1 = int(std::ceil(b.clip.yMax()));
                // GL measures the scissor box from the bottom edge. In a window 720 high, a clip
                // from y 10 to 40 starts at 720 - 40 = 680 with height 30.
                glScissor(x0, m_height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                // The scissor box persists between draws, so an unclipped batch has to reset it.
                glScissor(0, 0, m_width, m_height);
            }
            I.bindTexture(b.tex);
            const Impl::QuadProgram* qp = b.alphaMask ? &I.quadText : &I.quadImage;
            if (qp != bound) glUseProgram(qp->prog);
            bound = qp;
            // Set for every batch, since it depends on the texture: rendered pictures are stored
            // bottom row first, loaded ones top row first.
            glUniform1i(qp->flipV, b.tex && b.tex->isRenderTarget() ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
            count(RenderPass::Ui, int(b.count / 3));
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

namespace draw2d {
// Falls back to the configured size when no render system exists, so layout code still gets a
// usable answer.
Vec2 screenSize() {
    if (currentRenderSystem()) return currentRenderSystem()->screenSize();
    const EngineConfig& c = engineConfig();
    return {float(c.width), float(c.height)};
}

void submit(const Vertex2D* verts, std::size_t count, const Texture* tex, const Rect* clip, bool alphaMask) {
    if (!currentRenderSystem() || currentRenderSystem()->headless() || !verts || count < 3) return;
    // Drops an incomplete last triangle: 7 vertices become 6.
    count -= count % 3;
    auto& I = *currentRenderSystem()->impl();
    const std::size_t first = I.verts2d.size();
    for (std::size_t i = 0; i < count; i += 3) {
        // A wholly see-through triangle (a faded-out overlay) would still cost its
        // area in blending: it is left out.
        if (verts[i].a < 1.0f / 512 && verts[i + 1].a < 1.0f / 512 && verts[i + 2].a < 1.0f / 512) continue;
        for (std::size_t k = i; k < i + 3; ++k) {
            const Vertex2D& v = verts[k];
            I.verts2d.push_back({{v.x, v.y, 0}, {v.u, v.v}, {v.r, v.g, v.b, v.a}});
        }
    }
    // Every triangle was see-through, so no empty batch is recorded.
    if (I.verts2d.size() == first) return;
    Batch2D b{tex,
              alphaMask,
              clip != nullptr,
              clip ? *clip : Rect{},
              std::uint32_t(first),
              std::uint32_t(I.verts2d.size() - first)};
    // Only the latest batch may grow, since joining an earlier one would change the drawing order.
    // Two submits of 6 vertices with the same texture, mask and clip become one draw of 12.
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

// Passes with a lower order run first and so end up underneath. Without a render system the pass
// is not kept for later, and 0 is returned.
int addPass(std::function<void()> pass, int order) {
    if (!currentRenderSystem()) {
        logWarning("draw2d: no render system installed; the pass is dropped (install render before the UI)");
        return 0;
    }
    auto& I = *currentRenderSystem()->impl();
    int id = I.nextPassId++;
    // Kept sorted by order, ties in the order added.
    auto at =
        std::upper_bound(I.passes.begin(), I.passes.end(), order, [](int o, const auto& p) { return o < p.order; });
    I.passes.insert(at, {id, order, std::move(pass)});
    return id;
}

void removePass(int id) {
    if (!currentRenderSystem()) return;
    auto& P = currentRenderSystem()->impl()->passes;
    // Cleared rather than erased: a pass may remove itself while the passes run.
    for (auto& p : P)
        if (p.id == id) p.fn = nullptr;
    P.erase(std::remove_if(P.begin(), P.end(), [](auto& p) { return !p.fn; }), P.end());
}
}  // namespace draw2d

// ---------------------------------------------------------------- render namespace

}  // namespace rl
