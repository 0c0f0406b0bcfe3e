/*
 * Ties the world's navigation mesh to the time this object is enabled. Enabling only raises a
 * flag, the next update bakes, and the resulting mesh version is remembered so that disabling
 * drops that mesh and no other.
 */
#include "enemies/brain/Brainnavbake.h"

#include <chrono>
#include <utility>
#include <vector>

#include "enemies/Hitvocabulary.h"
#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/Nav.h"
#include "platform/physics/Physics.h"

void Brainnavbake::bind(rl::ClassBuilder<Brainnavbake>& b) {
    b.field("Meshfile", &Brainnavbake::Meshfile);
    b.field("Cellsize", &Brainnavbake::Cellsize);
    b.method<&Brainnavbake::Bakenow>("Bakenow");
}

void Brainnavbake::onEnable() { m_pending = true; }

void Brainnavbake::onDisable() {
    m_pending = false;
    // Reading and zeroing in one step means a later disable cannot act on an old version.
    const std::uint32_t baked = std::exchange(m_baked, 0);
    rl::NavSystem* nav = world() && baked ? world()->system<rl::NavSystem>() : nullptr;
    // Only the mesh this set made: another set may have baked its own since.
    if (nav && nav->mesh().isBaked() && nav->mesh().version() == baked) nav->mesh().clear();
}

void Brainnavbake::update() {
    if (!m_pending) return;
    // Lowered before the bake, so a failed one is not repeated every frame.
    m_pending = false;
    Bakenow();
}

bool Brainnavbake::Bakenow() {
    rl::World* w = world();
    if (!w) return false;
    const auto t0 = std::chrono::steady_clock::now();
    rl::NavMesh& mesh = rl::NavSystem::of(*w)->mesh();
    std::vector<rl::Vec3> verts;
    std::vector<int> indices;
    // Only static colliders on the default layer become ground or obstacles.
    rl::physics::gatherStaticTriangles(*w, verts, indices, rl::layerBit(hitvocab::kDefaultLayer));
    rl::NavBakeSettings s;
    s.cellSize = Cellsize;
    s.cellHeight = 0.25f;
    s.agentRadius = 0.45f;
    s.agentHeight = 1.8f;
    // Two height cells of 0.25, so changing cellHeight alters how finely steps are measured
    // against it.
    s.agentMaxClimb = 0.5f;
    s.agentMaxSlope = 40;
    s.maxEdgeLength = 16;
    s.detailSampleDistance = 8;
    s.detailSampleMaxError = 1.5f;
    const rl::NavStatus st = mesh.bake(verts, indices, s);
    // Includes gathering the triangles, and is stored for a failed bake too.
    m_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (st != rl::NavStatus::Ok) {
        rl::logError("Brainnavbake on \"", name(), "\": the navigation mesh did not bake (", rl::navStatusName(st),
                     "); soldiers stand where they are");
        return false;
    }
    // Reached only on success, so a failed bake never claims a mesh.
    m_baked = mesh.version();
    rl::logInfo("Navigation mesh of ", name(), ": ", mesh.polygonCount(), " polygons from ", indices.size() / 3,
                " triangles in ", int(m_ms), " ms");
    return true;
}
