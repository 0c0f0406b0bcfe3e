#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/render/RenderImpl.h"

namespace rl {

void RenderSystem::Impl::setShadowFilter(bool filtered) {
    if (filtered == shadowFiltered) return;
    shadowFiltered = filtered;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    const GLint f = filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

bool RenderSystem::shadowPass(const FrameLight& light, const RenderSettings& rs, Mat4& lightVP) {
    const Vec3 sunDir = light.sunDir;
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
    // The depth along the sun follows the slightest drift of the view too: whole metres
    // are plenty for a box 400 m deep, and a view that holds still keeps its map.
    c.z = std::floor(c.z);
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
    // While the shadowed area and the sun stay put, the map is redrawn only every few
    // frames (what moves in it — soldiers, the helicopter — lags by at most that).
    if (I.shadowValid && std::memcmp(lightVP.m, I.shadowVP.m, sizeof lightVP.m) == 0 &&
        ++I.shadowAge < std::max(1, m_quality.shadowStillInterval)) {
        I.setShadowFilter(m_quality.shadowFilter);
        return true;
    }
    I.shadowVP = lightVP;
    I.shadowValid = true;
    I.shadowAge = 0;
    I.setShadowFilter(m_quality.shadowFilter);
    Frustum fr = Frustum::from(lightVP);
    // Casters near the shadowed area only: the box's half diagonal, plus the longest
    // shadow a building throws into it.
    const float reach = half * 1.42f + 30;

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
        const Bounds& wb = r->worldBounds();
        if (distance(wb.center, centre) > reach + wb.extents.length() || !fr.visible(wb)) continue;
        Mat4 model = r->transform().localToWorld();
        I.uploadMesh(*r->mesh);
        glBindVertexArray(MeshAccess::backend(*r->mesh).vao);
        glUniformMatrix4fv(I.depthModel, 1, GL_FALSE, model.m);
        glDrawElements(GL_TRIANGLES, GLsizei(r->mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        count(RenderPass::Shadow, int(r->mesh->indices.size() / 3));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

}  // namespace rl
