/*
 * Merges the soldier's rigid part meshes into one and re-poses its vertices on the CPU. start
 * copies the parts and records for each its bone, its source mesh and its range in the merged
 * arrays. Refresh recomputes those ranges from the untouched source vertices, so errors do not
 * build up over time. lateUpdate calls it every frame near the main camera, and at intervals far
 * from it.
 */
#include "enemies/brain/Brainbody.h"

#include "platform/core/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"

void Brainbody::bind(rl::ClassBuilder<Brainbody>& b) {
    b.field("Farinterval", &Brainbody::Farinterval);
    b.field("Fardistance", &Brainbody::Fardistance);
    b.method<&Brainbody::Refresh>("Refresh");
}

void Brainbody::start() {
    std::vector<rl::MeshRenderer*> all;
    gameObject()->getComponentsInChildren<rl::MeshRenderer>(all);
    m_mesh = std::make_shared<rl::Mesh>();
    const int layer = gameObject()->layer();
    for (rl::MeshRenderer* r : all) {
        if (!r->mesh || r->gameObject()->layer() != layer) continue;
        // Inactive parts and those with materials of their own keep their own renderer, since the
        // merged mesh has a single one without materials.
        if (!r->isActiveAndEnabled() || !r->materials.empty()) continue;
        const rl::Mesh& src = *r->mesh;
        // The part keeps plain pointers to the bone and source mesh, so both must stay alive as
        // long as Refresh runs.
        Part p{&r->transform(), r->mesh.get(), std::uint32_t(m_mesh->positions.size()),
               std::uint32_t(src.positions.size())};
        const std::uint32_t base = p.first;
        for (std::size_t i = 0; i < src.positions.size(); ++i) {
            m_mesh->positions.push_back(src.positions[i]);
            m_mesh->normals.push_back(src.normals.empty() ? rl::Vec3::up() : src.normals[i]);
            m_mesh->colors.push_back(src.colors.empty() ? rl::Color::white() : src.colors[i]);
        }
        // Indices shift by the vertices already merged: if a part starts at vertex 24, its index 3
        // becomes 27.
        for (std::uint32_t idx : src.indices) m_mesh->indices.push_back(base + idx);
        m_parts.push_back(p);
        r->setEnabled(false);
    }
    if (m_parts.empty()) return;
    rl::GameObject* g = world()->createObject(gameObject()->name() + " body", &transform());
    g->setLayer(layer);
    m_renderer = g->addComponent<rl::MeshRenderer>();
    m_renderer->mesh = m_mesh;
    // The copied vertices are still in each part's own space until this first pass moves them into
    // the soldier's.
    Refresh();
}

void Brainbody::Refresh() {
    if (!m_mesh) return;
    const rl::Mat4 toRoot = transform().localToWorld().inverse();
    for (const Part& p : m_parts) {
        // Bone space goes to world and then into the soldier's space, because the merged object is
        // created as its child.
        const rl::Mat4 m = toRoot * p.bone->localToWorld();
        const rl::Mesh& src = *p.source;
        for (std::uint32_t i = 0; i < p.count; ++i) {
            m_mesh->positions[p.first + i] = m.transformPoint(src.positions[i]);
            if (!src.normals.empty()) m_mesh->normals[p.first + i] = m.transformVector(src.normals[i]).normalized();
        }
    }
    m_mesh->changed();
}

void Brainbody::lateUpdate() {
    if (!m_mesh) return;
    if (rl::Camera* cam = rl::Camera::main()) {
        const float d = rl::distance(cam->transform().position(), transform().position());
        if (d > Fardistance) {
            // The clock starts at zero, so the first far frame refreshes at once and later ones
            // wait out Farinterval.
            m_clock -= rl::Time::deltaTime();
            if (m_clock > 0) return;
            m_clock = Farinterval;
        }
    }
    Refresh();
}
