#pragma once
// Navigation: a walkable mesh baked from level triangles, path and point queries
// on it, and agents that walk it (see NavMeshAgent.h).
//
// Positions are world coordinates (+Y up). One mesh per world, owned by the
// world's NavSystem; agents and game code reach it through NavSystem::of(world).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace rl {

class NavMeshAgent;

/// How the walkable surface is found. Lengths in world units, angles in degrees.
struct NavBakeSettings {
    float agentRadius = 0.5f;     ///< clearance kept from walls and obstacles
    float agentHeight = 2.0f;     ///< headroom an agent needs
    float agentMaxClimb = 0.4f;   ///< highest step an agent walks up
    float agentMaxSlope = 45.0f;  ///< steepest walkable slope, degrees
    float cellSize = 0.3f;        ///< horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.2f;      ///< vertical voxel size
    float minRegionArea = 8.0f;   ///< islands smaller than this many square cells are dropped
    float mergeRegionArea = 20.0f;
    float maxEdgeLength = 12.0f;            ///< longest polygon edge along a border, world units
    float maxEdgeError = 1.3f;              ///< how far a border may stray from the voxel outline, cells
    float detailSampleDistance = 6.0f;      ///< detail mesh sampling, cells (height accuracy)
    float detailSampleMaxError = 1.0f;      ///< cells
    std::uint32_t layerMask = 0xFFFFFFFFu;  ///< physics layers gathered by bakeFromWorld
};

enum class NavStatus {
    Ok,
    NoGeometry,      ///< no triangles, or indices that point outside the vertex list
    NoWalkableArea,  ///< geometry given but nothing an agent could stand on
    TooLarge,        ///< the level needs more vertices than one mesh tile holds: raise cellSize
    BuildFailed,     ///< a Recast/Detour step failed (out of memory)
    FileError,       ///< a saved mesh could not be read or written
};
const char* navStatusName(NavStatus s);

/// A baked navigation mesh and the queries on it. Usable on its own (tools and
/// benchmarks); in a game it lives inside the world's NavSystem.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Bakes from triangles (`indices` holds three vertex indices per triangle;
    /// either winding). Replaces any earlier mesh. On failure logs one line, keeps
    /// no mesh, and returns the reason.
    NavStatus bake(const std::vector<Vec3>& verts, const std::vector<int>& indices, const NavBakeSettings& s = {});
    /// Bakes from the static colliders of the world on `s.layerMask` layers.
    NavStatus bakeFromWorld(World& world, const NavBakeSettings& s = {});
    /// Writes the baked mesh (for a bake at content build time).
    NavStatus save(const std::string& path) const;
    /// Reads a mesh written by save(); on failure the current mesh is kept.
    NavStatus load(const std::string& path);
    void clear();

    bool isBaked() const;
    /// Grows on every bake, load or clear (agents re-place themselves).
    std::uint32_t version() const { return m_version; }
    const NavBakeSettings& settings() const { return m_settings; }
    int polygonCount() const;

    /// Nearest point on the mesh within `maxDistance` of `p`; false when none.
    bool samplePosition(Vec3 p, float maxDistance, Vec3& out) const;
    /// A random point on the mesh reachable from the mesh near `center`, at most
    /// `radius` away from it horizontally. Uses rl::random, so seeded runs repeat.
    bool randomPointNear(Vec3 center, float radius, Vec3& out) const;
    /// Path corners from `from` to `to` (both ends included). False, with `corners`
    /// empty, when either end is off the mesh or `to` cannot be reached from `from`.
    bool calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    /// Length of a corner list.
    static float pathLength(const std::vector<Vec3>& corners);

    struct Impl;
    Impl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
    NavBakeSettings m_settings;
    std::uint32_t m_version = 0;
};

/// The world's navigation: its mesh and the crowd that moves its agents. Agents
/// move in afterUpdate, by this frame's scaled frame time (standing still while
/// paused).
class NavSystem : public System {
public:
    NavSystem();
    ~NavSystem() override;

    /// The world's system, added on first use.
    static NavSystem* of(World& world);

    NavMesh& mesh() { return m_mesh; }
    const NavMesh& mesh() const { return m_mesh; }

    void afterUpdate() override;

    // ---- for NavMeshAgent ----
    void addAgent(NavMeshAgent* a);
    void removeAgent(NavMeshAgent* a);
    /// Logs the "no mesh" line once per world.
    void reportNoMesh(const NavMeshAgent& a);
    struct Crowd;
    Crowd* crowd() { return m_crowd.get(); }
    World* world() const { return m_world; }

private:
    friend class NavMeshAgent;
    void rebuildCrowd(int capacity);

    NavMesh m_mesh;
    std::unique_ptr<Crowd> m_crowd;
    std::vector<NavMeshAgent*> m_agents;
    std::uint32_t m_crowdMeshVersion = 0;
    int m_capacity = 0;
    bool m_reportedNoMesh = false;
    World* m_world = nullptr;
};

namespace nav {
NavSystem* install(World& world, const EngineConfig& config);
void registerClasses();
}  // namespace nav

}  // namespace rl
