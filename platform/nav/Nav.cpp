/*
 * Turns triangles into a one-tile Detour navigation mesh through Recast, keeps it in files,
 * answers point and path queries on it, and walks agents over it with a Detour crowd. A bake or a
 * load ends in Impl::adopt(), and each change of mesh raises a version number. NavSystem compares
 * that number with the one its crowd was built for, because a crowd points into one mesh and must
 * be rebuilt for the next. Once a frame afterUpdate() drops removed agents, takes in outside moves
 * and changed fields, steps the crowd, then lets agents copy the result to their transforms. The
 * transform's change stamp, saved after our own write, is how an outside move is told from ours.
 */
#include "platform/nav/Nav.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Physics.h"

namespace rl {

const char* navStatusName(NavStatus s) {
    switch (s) {
        case NavStatus::Ok:
            return "ok";
        case NavStatus::NoGeometry:
            return "no geometry";
        case NavStatus::NoWalkableArea:
            return "no walkable area";
        case NavStatus::TooLarge:
            return "too large for one tile";
        case NavStatus::BuildFailed:
            return "build failed";
        case NavStatus::FileError:
            return "file error";
    }
    // Reached when the value matches no case, such as a number cast to the enum.
    return "?";
}

namespace {
// Limits both the polygons and the corners of one route in path(). A route through more polygons
// is cut short, does not end in the goal polygon, and so counts as unreachable.
constexpr int kMaxPathPolys = 512;
// Size of the query's pool of search nodes. A search that uses them up gives a partial route,
// which path() refuses.
constexpr int kQueryNodes = 4096;
constexpr std::uint32_t kFileMagic = 0x524C4E56;  // "RLNV"
// load() refuses any other number, so raise it whenever the layout that save() writes changes.
constexpr std::uint32_t kFileVersion = 1;

// Detour wants random numbers below 1, so a value of exactly 1 is scaled to 0.99999.
float frand() { return random::value() * 0.99999f; }

// The free function is a template argument, so the deleter holds no state. It lets the many early
// returns in bake() release the Recast objects without cleanup code.
template <class T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// The flag bake() puts on walkable polygons and adopt() tells the filter to accept; the two must
// agree or queries find nothing.
constexpr unsigned short kPolyWalk = 1;
}  // namespace

// Detour's mesh and query, kept out of the public header.
struct NavMesh::Impl {
    Impl();
    ~Impl();
    void reset();
    // Replaces whatever is held. The caller keeps ownership of data, which must not point into
    // blob, since that is cleared first.
    bool adopt(const unsigned char* data, int size);
    bool nearest(Vec3 p, Vec3 halfExtents, dtPolyRef& ref, Vec3& out) const;
    bool path(Vec3 from, Vec3 to, Vec3 extents, std::vector<Vec3>& corners) const;
    /// How far off the mesh a destination may lie and still be walked to.
    static Vec3 snapExtents(const NavBakeSettings& s) {
        // For radius 0.5 and height 2 the box reaches 2 sideways and 4 up and down; a radius of 1
        // widens it to 4 sideways.
        return {std::max(2.0f, s.agentRadius * 4), std::max(4.0f, s.agentHeight * 2),
                std::max(2.0f, s.agentRadius * 4)};
    }
    /// Destinations may be picked in 3-D (a random point in a sphere around a
    /// soldier): they snap to the nearest surface up to this far above or below.
    static Vec3 destinationExtents(const NavBakeSettings& s) {
        Vec3 e = snapExtents(s);
        // A height of 2 gives 4 from snapExtents(), which is raised to 32 here; an agent taller
        // than 16 keeps its own larger reach.
        e.y = std::max(e.y, 32.0f);
        return e;
    }

    // Null means not baked: adopt() leaves mesh and query either both set or both null.
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<unsigned char> blob;  // the tile data as built, for save()
};

// Owns one Detour crowd and remembers the radius it was set up for, which cannot be changed
// without building a new one.
struct NavSystem::Crowd {
    Crowd() : crowd(dtAllocCrowd()) {}
    ~Crowd() { dtFreeCrowd(crowd); }
    float maxRadius() const { return radius; }
    dtCrowd* crowd;
    // Largest agent radius given to init(); addAgent() rebuilds when a wider agent joins.
    float radius = 0;
};

namespace {}  // namespace

NavMesh::Impl::~Impl() { reset(); }

void NavMesh::Impl::reset() {
    // The query points into the mesh, so it is freed first.
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    blob.clear();
}

bool NavMesh::Impl::adopt(const unsigned char* data, int size) {
    reset();
    // Detour keeps pointers into the tile data, so it owns a copy of its own.
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, data, size);
    mesh = dtAllocNavMesh();
    // Once init succeeds, DT_TILE_FREE_DATA makes the mesh free the copy, so reset() needs no call
    // for it.
    if (!mesh || dtStatusFailed(mesh->init(copy, size, DT_TILE_FREE_DATA))) {
        if (!mesh) dtFree(copy);
        reset();
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
        reset();
        return false;
    }
    // Taken from data and not from the copy, because Detour writes its links into the tile memory
    // it was given.
    blob.assign(data, data + size);
    filter.setIncludeFlags(kPolyWalk);
    filter.setExcludeFlags(0);
    return true;
}

// On failure ref is 0 and out is left as it was. Detour also reports success when it finds no
// polygon, which is why ref is tested along with the status.
bool NavMesh::Impl::nearest(Vec3 p, Vec3 halfExtents, dtPolyRef& ref, Vec3& out) const {
    ref = 0;
    if (!query) return false;
    float c[3] = {p.x, p.y, p.z}, e[3] = {halfExtents.x, halfExtents.y, halfExtents.z}, r[3];
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, r)) || !ref) return false;
    // Detour takes every polygon whose bounds touch the box and gives the nearest
    // point on it, which may lie far outside the box: a long slope reaching up into
    // it has its nearest point metres below, or beside, the one asked about. Such a
    // point is not near, and an agent placed there would stand under the ground.
    constexpr float kSlack = 1e-3f;
    // With a half height of 1 and p.y at 5, a point found at y 3 is 2 away and refused. The slack
    // lets a point exactly on the box edge pass despite rounding.
    if (std::fabs(r[0] - p.x) > halfExtents.x + kSlack || std::fabs(r[1] - p.y) > halfExtents.y + kSlack ||
        std::fabs(r[2] - p.z) > halfExtents.z + kSlack) {
        ref = 0;
        return false;
    }
    out = {r[0], r[1], r[2]};
    return true;
}

NavMesh::NavMesh() : m_impl(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

bool NavMesh::isBaked() const { return m_impl->mesh != nullptr; }

int NavMesh::polygonCount() const {
    if (!m_impl->mesh) return 0;
    const dtNavMesh* m = m_impl->mesh;
    int n = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        // A tile slot that is not in use has no header.
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// The version goes up even though there is no mesh now, so that NavSystem lets go of a crowd built
// on the old one.
void NavMesh::clear() {
    m_impl->reset();
    ++m_version;
}

// Runs the Recast stages in order: voxels, walkable filters, regions, contours, polygons, height
// detail, then Detour's packed tile. Each stage reads the one before it. Failure at any stage, bad
// input included, also clears the mesh that was there before.
NavStatus NavMesh::bake(const std::vector<Vec3>& verts, const std::vector<int>& indices, const NavBakeSettings& s) {
    auto fail = [&](NavStatus st, const char* why) {
        logError("NavMesh bake failed (", navStatusName(st), "): ", why);
        clear();
        return st;
    };
    const int nv = int(verts.size());
    const int nt = int(indices.size() / 3);
    // Seven indices would make nt 2 with one left over, so a count that is not a multiple of 3 is
    // refused rather than cut.
    if (nv == 0 || nt == 0 || indices.size() % 3 != 0)
        return fail(NavStatus::NoGeometry, "give at least one triangle as three vertex indices each");
    // Checked up front because the indices are used below, and by Recast, to read the vertex list
    // directly.
    for (int i : indices)
        if (i < 0 || i >= nv) return fail(NavStatus::NoGeometry, "a triangle index points outside the vertex list");
    // Written as !(x > 0) so that NaN is refused too. The cell sizes are divisors below.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0)
        return fail(NavStatus::NoGeometry, "cell size, cell height and agent height must be above 0");

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never grants more than the
    // agent can do. With cells 0.2 wide and 0.3 high, height 2 becomes 7 cells, climb 0.5 becomes
    // 1 and radius 0.5 becomes 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxEdgeError;
    cfg.minRegionArea = int(s.minRegionArea);
    cfg.mergeRegionArea = int(s.mergeRegionArea);
    // Detour's own limit for a polygon; packing fails with a higher number.
    cfg.maxVertsPerPoly = 6;
    // The setting counts cells and Recast wants world units: 6 with cell size 0.2 gives 1.2.
    // Anything under 0.9 becomes 0, which turns the sampling off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    const float* vp = &verts[0].x;  // Vec3 is three packed floats
    // Recast steps through vp three floats at a time, so a Vec3 with padding or another field
    // would shift every vertex after the first.
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    rcCalcBounds(vp, nv, cfg.bmin, cfg.bmax);
    // Room above the highest surface for the agent's headroom.
    cfg.bmax[1] += s.agentHeight;
    // Voxel tops round up to the next cell boundary; starting the grid just under
    // a boundary keeps a floor at the lowest height (and any height a whole number
    // of cells above it) within 1% of a cell of where it really is.
    cfg.bmin[1] -= cfg.ch * 0.99f;
    // One cell of margin around the level so its outer edge is not cut.
    cfg.bmin[0] -= cfg.cs;
    cfg.bmin[2] -= cfg.cs;
    cfg.bmax[0] += cfg.cs;
    cfg.bmax[2] += cfg.cs;
    // Geometry 10 wide with cells of 0.5 is 11 wide after the margin, which makes 22 cells: 20 for
    // the level and one on either side.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return fail(NavStatus::NoGeometry, "the geometry has no horizontal extent");

    // False turns off Recast's own log and timers; errors are told through fail() instead.
    rcContext ctx(false);
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail(NavStatus::BuildFailed, "out of memory for the height field; raise cellSize");

    // Walkable by slope with either winding, so meshes from any generator work.
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    // At 45 degrees the limit is about 0.707: a 30 degree slope has a normal with y 0.866 and
    // passes, a 60 degree one has 0.5 and does not.
    const float minNy = std::cos(s.agentMaxSlope * kDeg2Rad);
    for (int t = 0; t < nt; ++t) {
        Vec3 a = verts[indices[t * 3]], b = verts[indices[t * 3 + 1]], c = verts[indices[t * 3 + 2]];
        Vec3 n = cross(b - a, c - a).normalized();
        if (std::fabs(n.y) >= minNy) areas[t] = RC_WALKABLE_AREA;
    }
    // Triangles that are too steep go in as well, marked as null area, so walls still take up
    // space and block the way.
    if (!rcRasterizeTriangles(&ctx, vp, nv, indices.data(), areas.data(), nt, *hf, cfg.walkableClimb))
        return fail(NavStatus::BuildFailed, "rasterising the triangles failed");
    // This can make spans walkable again, such as a kerb or a stair edge within climbing height,
    // so it has to come before the ledge filter or it would undo that filter's work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    // Takes out floors with less free height above them than the agent needs.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return fail(NavStatus::BuildFailed, "building the compact height field failed");
    // Nothing below reads the solid height field, so its memory is given back before the later
    // stages ask for theirs.
    hf.reset();
    // Pulls the walkable area back from walls and ledges, so that paths can treat the agent as a
    // point. A radius of 3 cells of 0.2 keeps its centre about 0.6 away.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail(NavStatus::BuildFailed, "eroding by the agent radius failed");
    // The region step grows its regions from this distance field, so it must be built after
    // eroding and before rcBuildRegions.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail(NavStatus::BuildFailed, "building the distance field failed");
    // The border is 0 because the level is one tile with no neighbours to join.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail(NavStatus::BuildFailed, "building regions failed");

    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail(NavStatus::BuildFailed, "tracing contours failed");
    if (cset->nconts == 0)
        return fail(NavStatus::NoWalkableArea, "no surface is flat, wide and tall enough for the agent");

    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail(NavStatus::TooLarge, "building polygons failed; raise cellSize or split the level");
    // Samples surface heights from the compact field, so chf has to live until here.
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail(NavStatus::BuildFailed, "building the detail mesh failed");
    if (pmesh->npolys == 0)
        return fail(NavStatus::NoWalkableArea, "no surface is flat, wide and tall enough for the agent");
    // Vertex indices are 16 bits wide and 0xffff marks an empty slot in a polygon, so it cannot
    // also name a vertex.
    if (pmesh->nverts >= 0xffff) return fail(NavStatus::TooLarge, "more than 65535 vertices; raise cellSize");

    // The default query filter refuses polygons with no flags set.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kPolyWalk : 0;

    // Holds pointers into pmesh and dmesh, not copies, so both must stay alive until
    // dtCreateNavMeshData returns.
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    // The box tree lets Detour find polygons near a point without testing all of them.
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail(NavStatus::BuildFailed, "packing the mesh data failed");
    bool ok = m_impl->adopt(data, size);
    // adopt() made its own copies, so the packed data is freed whether it succeeded or not.
    dtFree(data);
    if (!ok) return fail(NavStatus::BuildFailed, "Detour could not take the mesh data");
    // Stored only after success, since later queries take their snapping reach from the settings
    // of the mesh in use.
    m_settings = s;
    ++m_version;
    return NavStatus::Ok;
}

// Replaces the current mesh like any bake; if no triangles are gathered, bake() fails with
// NoGeometry and the old mesh is gone.
NavStatus NavMesh::bakeFromWorld(World& world, const NavBakeSettings& s) {
    std::vector<Vec3> verts;
    std::vector<int> indices;
    physics::gatherStaticTriangles(world, verts, indices, s.layerMask);
    return bake(verts, indices, s);
}

// Writes three 32-bit numbers (mark, version, blob size), four agent settings as floats, then the
// blob, which starts at byte 28. Values go out in the machine's own byte order, and load() must
// read the same sequence.
NavStatus NavMesh::save(const std::string& path) const {
    if (!isBaked()) {
        logError("NavMesh save to \"", path, "\": nothing is baked; bake first");
        return NavStatus::NoGeometry;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        logError("NavMesh save: cannot write \"", path, "\"; check that the folder exists");
        return NavStatus::FileError;
    }
    const std::uint32_t head[3] = {kFileMagic, kFileVersion, std::uint32_t(m_impl->blob.size())};
    float st[4] = {m_settings.agentRadius, m_settings.agentHeight, m_settings.agentMaxClimb, m_settings.agentMaxSlope};
    bool ok = std::fwrite(head, sizeof head, 1, f) == 1 && std::fwrite(st, sizeof st, 1, f) == 1 &&
              std::fwrite(m_impl->blob.data(), 1, m_impl->blob.size(), f) == m_impl->blob.size();
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts because buffered bytes may reach the disk only then.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        logError("NavMesh save: writing \"", path, "\" failed (disk full?)");
        return NavStatus::FileError;
    }
    return NavStatus::Ok;
}

// Unlike bake(), a failed load leaves the present mesh and settings alone, because the new one is
// built aside and swapped in at the end.
NavStatus NavMesh::load(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        logError("NavMesh load: cannot open \"", path, "\"; bake the level's mesh first");
        return NavStatus::FileError;
    }
    std::uint32_t head[3] = {};
    float st[4] = {};
    std::vector<unsigned char> data;
    // The tests run left to right, so the mark and version are known to match before the size is
    // believed. The size must be under 256 MiB before it is used for an allocation.
    bool ok = std::fread(head, sizeof head, 1, f) == 1 && head[0] == kFileMagic && head[1] == kFileVersion &&
              head[2] > 0 && head[2] < (256u << 20) && std::fread(st, sizeof st, 1, f) == 1;
    if (ok) {
        data.resize(head[2]);
        ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    if (!ok) {
        logError("NavMesh load: \"", path, "\" is not a saved navigation mesh (or is cut short); bake it again");
        return NavStatus::FileError;
    }
    auto fresh = std::make_unique<Impl>();
    if (!fresh->adopt(data.data(), int(data.size()))) {
        logError("NavMesh load: \"", path, "\" holds damaged mesh data; bake it again");
        return NavStatus::FileError;
    }
    // Frees the old mesh; the version raised below is what tells NavSystem that its crowd belongs
    // to that one.
    m_impl = std::move(fresh);
    // The file carries just these four settings; the others keep the values they had.
    m_settings.agentRadius = st[0];
    m_settings.agentHeight = st[1];
    m_settings.agentMaxClimb = st[2];
    m_settings.agentMaxSlope = st[3];
    ++m_version;
    return NavStatus::Ok;
}

// Leaves out untouched on failure. The form !(x >= 0) refuses NaN as well as negative distances.
bool NavMesh::samplePosition(Vec3 p, float maxDistance, Vec3& out) const {
    if (!isBaked() || !(maxDistance >= 0)) return false;
    dtPolyRef ref;
    Vec3 r;
    if (!m_impl->nearest(p, {maxDistance, maxDistance, maxDistance}, ref, r)) return false;
    // nearest() tests a box, this a sphere: with a limit of 1, a point 0.8 off in both x and z
    // passes the box but is 1.13 away.
    if (distance(r, p) > maxDistance) return false;
    out = r;
    return true;
}

// Snaps the centre to the mesh, then draws random points around that. Distance to the centre is
// measured on the ground plane, so a point may lie higher or lower than the radius.
bool NavMesh::randomPointNear(Vec3 center, float radius, Vec3& out) const {
    if (!isBaked() || !(radius >= 0)) return false;
    dtPolyRef startRef;
    Vec3 start;
    // A small radius still has to find the ground under a raised centre: radius 0.5 and agent
    // height 2 search 4 units each way.
    const float reach = std::max(radius, m_settings.agentHeight * 2);
    if (!m_impl->nearest(center, {reach, reach, reach}, startRef, start)) return false;
    float c[3] = {start.x, start.y, start.z};
    // Detour picks a polygon that touches the circle and a point anywhere in it,
    // which may lie outside; draw again until the point is inside.
    for (int attempt = 0; attempt < 24; ++attempt) {
        dtPolyRef ref = 0;
        float pt[3];
        if (dtStatusFailed(
                m_impl->query->findRandomPointAroundCircle(startRef, c, radius, &m_impl->filter, frand, &ref, pt)))
            break;
        Vec3 p{pt[0], pt[1], pt[2]};
        float dx = p.x - center.x, dz = p.z - center.z;
        if (dx * dx + dz * dz <= radius * radius) {
            out = p;
            return true;
        }
    }
    // No draw landed inside, so the snapped start serves if it is within the radius itself. The
    // wider reach above may have found it outside.
    float dx = start.x - center.x, dz = start.z - center.z;
    if (dx * dx + dz * dz > radius * radius) return false;
    out = start;
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it straight
// into corner points. corners is emptied first and stays empty on failure. Callers must make sure
// there is a query, or nearest() refuses.
bool NavMesh::Impl::path(Vec3 from, Vec3 to, Vec3 extents, std::vector<Vec3>& corners) const {
    corners.clear();
    dtPolyRef a, b;
    Vec3 pa, pb;
    if (!nearest(from, extents, a, pa) || !nearest(to, extents, b, pb)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    float sa[3] = {pa.x, pa.y, pa.z}, sb[3] = {pb.x, pb.y, pb.z};
    dtStatus st = query->findPath(a, b, sa, sb, &filter, polys, &npolys, kMaxPathPolys);
    // When the goal cannot be reached, Detour still succeeds and returns a route to the closest
    // polygon it got to, so the last polygon has to be compared.
    if (dtStatusFailed(st) || npolys == 0 || polys[npolys - 1] != b) return false;  // partial: unreachable
    float straight[kMaxPathPolys * 3];
    int ns = 0;
    if (dtStatusFailed(query->findStraightPath(sa, sb, polys, npolys, straight, nullptr, nullptr, &ns, kMaxPathPolys)))
        return false;
    corners.reserve(ns);
    for (int i = 0; i < ns; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return !corners.empty();
}

// Uses the tighter snapExtents() for both ends, while setDestination() allows a greater height
// difference.
bool NavMesh::calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!isBaked()) return false;
    return m_impl->path(from, to, m_impl->snapExtents(m_settings), corners);
}

// Starting at 1 gives 0 for an empty list or a single corner. Corners at x 0, 3 and 7 give 3 + 4 =
// 7.
float NavMesh::pathLength(const std::vector<Vec3>& corners) {
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += distance(corners[i - 1], corners[i]);
    return d;
}

// ---- NavSystem ----

NavSystem::NavSystem() = default;
// The world deletes its objects before its systems, so the agent list may dangle here.
NavSystem::~NavSystem() = default;

// Makes the system on first use and hands it to the world, which owns it. The returned pointer is
// not for the caller to delete.
NavSystem* NavSystem::of(World& world) {
    if (NavSystem* s = world.system<NavSystem>()) return s;
    NavSystem* s = world.addSystem(std::make_unique<NavSystem>());
    s->m_world = &world;
    return s;
}

// The flag belongs to the system and not the agent, so a crowd of agents without a mesh gives one
// warning, naming the first.
void NavSystem::reportNoMesh(const NavMeshAgent& a) {
    if (m_reportedNoMesh) return;
    m_reportedNoMesh = true;
    logWarning(
        "NavMeshAgent on \"", a.gameObject()->name(),
        "\": the world has no navigation mesh, so agents stand still; bake one (NavMesh::bake or bakeFromWorld)");
}

// Builds a new crowd for the current mesh and puts the agents in again. The old slot numbers are
// wiped first; otherwise place() would use them to remove someone else's slot in the new crowd.
void NavSystem::rebuildCrowd(int capacity) {
    for (NavMeshAgent* a : m_agents)
        if (a) a->m_crowdIndex = -1;
    m_crowd.reset();
    // Noted even when there is no mesh or init fails, so that afterUpdate() does not try again
    // each frame until the mesh changes.
    m_crowdMeshVersion = m_mesh.version();
    if (!m_mesh.isBaked()) return;
    m_crowd = std::make_unique<Crowd>();
    m_capacity = std::max(capacity, 32);
    // Starts at twice the baked radius to leave room for wider agents. With 0.5 baked, agents up
    // to 1 fit without a rebuild, while one of 1.5 raises the limit to 1.5.
    float maxRadius = m_mesh.settings().agentRadius * 2;
    for (NavMeshAgent* a : m_agents)
        if (a) maxRadius = std::max(maxRadius, a->radius);
    m_crowd->radius = maxRadius;
    if (!m_crowd->crowd->init(m_capacity, maxRadius, m_mesh.impl()->mesh)) {
        logError("NavSystem: the crowd could not be made for ", m_capacity, " agents (out of memory)");
        m_crowd.reset();
        return;
    }
    for (NavMeshAgent* a : m_agents)
        if (a) {
            a->m_sentSpeed = -1;
            // The new crowd knows no targets, so an agent with a path that is not stopped sends
            // its own again.
            if (a->place(*this) && a->m_hasPath && !a->m_stopped) a->requestMove(*this);
        }
}

// Safe to call twice for the same agent, as it is listed once. The agent goes in the list before
// the mesh test so that a later rebuild finds it.
void NavSystem::addAgent(NavMeshAgent* a) {
    if (std::find(m_agents.begin(), m_agents.end(), a) == m_agents.end()) m_agents.push_back(a);
    // Switched on before its level's bake: it waits, and takes its place once the
    // mesh is there (afterUpdate). Only a move asked of it without a mesh warns.
    if (!m_mesh.isBaked()) return;
    // Removed agents leave null entries until the next afterUpdate(), so size() could count too
    // many.
    int live = 0;
    for (NavMeshAgent* x : m_agents) live += x != nullptr;
    if (!m_crowd || m_crowdMeshVersion != m_mesh.version() || live > m_capacity || a->radius > m_crowd->maxRadius()) {
        // Doubling avoids a rebuild for each newcomer: the 33rd agent in a crowd of 32 raises it
        // to 66. The rebuild places the new agent too, hence the return.
        rebuildCrowd(std::max(m_capacity, live * 2));
        return;
    }
    a->place(*this);
}

// Nulls the entry instead of erasing it, so the list keeps its shape until afterUpdate() clears it
// out.
void NavSystem::removeAgent(NavMeshAgent* a) {
    if (m_crowd) a->unplace(*this);
    for (auto& x : m_agents)
        if (x == a) x = nullptr;
}

void NavSystem::afterUpdate() {
    // Has to come before anything touches the crowd, which may still point to a mesh that has been
    // freed.
    if (m_crowdMeshVersion != m_mesh.version()) rebuildCrowd(m_capacity);
    // The loops below use the pointers without a null test, so the nulls must go first.
    m_agents.erase(std::remove(m_agents.begin(), m_agents.end(), nullptr), m_agents.end());
    if (!m_crowd || !m_world) return;
    const float dt = m_world->time().frameDeltaTime;
    for (NavMeshAgent* a : m_agents) {
        if (a->m_crowdIndex < 0) {
            // Off the mesh until moved: try again where it is now.
            if (a->transform().changeStamp() != a->m_stamp && a->place(*this) && a->m_hasPath && !a->m_stopped)
                a->requestMove(*this);
            if (a->m_crowdIndex < 0) continue;
        }
        // Moved from outside since our last write: jump there. Turned only (a body
        // that faces what it aims at while it walks): walk on.
        if (a->transform().changeStamp() != a->m_stamp && distance(a->transform().position(), a->m_wrotePos) <= 1e-4f)
            a->m_stamp = a->transform().changeStamp();
        if (a->transform().changeStamp() != a->m_stamp) {
            // The transform sits baseOffset above the mesh, so the offset comes off to get the
            // point on the ground.
            Vec3 p = a->transform().position() - Vec3{0, a->baseOffset, 0};
            a->place(*this, &p);
            if (a->m_hasPath && !a->m_stopped) a->requestMove(*this);
            if (a->m_crowdIndex < 0) continue;
        }
        a->pushParams(*this);
    }
    // With a frame time of 0 the crowd stands still, but agents still write their state back
    // below.
    if (dt > 0) m_crowd->crowd->update(dt, nullptr);
    for (NavMeshAgent* a : m_agents)
        if (a->m_crowdIndex >= 0) a->pull(*this, dt);
}

NavMesh::Impl::Impl() = default;

// ---- NavMeshAgent ----

namespace {
std::string fmt(Vec3 v) { return cat("(", v.x, ", ", v.y, ", ", v.z, ")"); }
// The three states in which the crowd has a target but no finished route to it yet.
bool pending(unsigned char st) {
    return st == DT_CROWDAGENT_TARGET_REQUESTING || st == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           st == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
// Arrival when a destination has no stopping distance: the crowd slows down as
// it closes in, so it never quite touches the point.
constexpr float kArriveEpsilon = 0.05f;
}  // namespace

// Fields are bound straight to the members with no setter, so pushParams() has to compare values
// to notice a change.
void NavMeshAgent::bind(ClassBuilder<NavMeshAgent>& b) {
    b.field("speed", &NavMeshAgent::speed);
    b.field("angularSpeed", &NavMeshAgent::angularSpeed);
    b.field("acceleration", &NavMeshAgent::acceleration);
    b.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    b.field("radius", &NavMeshAgent::radius);
    b.field("height", &NavMeshAgent::height);
    b.field("baseOffset", &NavMeshAgent::baseOffset);
    b.field("updateRotation", &NavMeshAgent::updateRotation);
    b.field("autoBraking", &NavMeshAgent::autoBraking);
    b.method<&NavMeshAgent::stop>("Stop");
    b.method<&NavMeshAgent::resume>("Resume");
    b.method<&NavMeshAgent::resetPath>("ResetPath");
}

// Gives null when there is no system yet, where NavSystem::of() would make one.
NavSystem* NavMeshAgent::system() const { return world() ? world()->system<NavSystem>() : nullptr; }

void NavMeshAgent::onEnable() {
    if (World* w = world()) NavSystem::of(*w)->addAgent(this);
}

void NavMeshAgent::onDisable() {
    // Looks the system up without creating it, since an agent that was never added has nothing to
    // remove.
    if (NavSystem* s = system()) s->removeAgent(this);
    m_velocity = {};
}

// Puts the agent on the mesh at the given ground point, or under its transform, and takes a crowd
// slot. The transform is moved to the snapped point. A new slot has no target, so callers send the
// move again.
bool NavMeshAgent::place(NavSystem& sys, const Vec3* at) {
    if (!sys.m_crowd) return false;
    // Gives up the old slot first, so that an agent never holds two; this is what makes place()
    // work as a jump as well.
    unplace(sys);
    Vec3 p = at ? *at : transform().position() - Vec3{0, baseOffset, 0};
    dtPolyRef ref;
    Vec3 snapped;
    if (!sys.m_mesh.impl()->nearest(p, NavMesh::Impl::snapExtents(sys.m_mesh.settings()), ref, snapped)) {
        if (!m_loggedOffMesh)
            logWarning("NavMeshAgent on \"", gameObject()->name(), "\": ", fmt(p),
                       " is not on the navigation mesh, so the agent stands; place it on walkable ground");
        m_loggedOffMesh = true;
        // Saving the stamp on failure too means afterUpdate() tries again only after something has
        // moved the transform.
        m_stamp = transform().changeStamp();
        m_wrotePos = transform().position();
        return false;
    }
    m_loggedOffMesh = false;
    dtCrowdAgentParams prm{};
    prm.radius = radius;
    prm.height = height;
    prm.maxAcceleration = acceleration;
    prm.maxSpeed = speed;
    // Both ranges grow with the agent: radius 0.5 looks 6 units around for neighbours and 15 along
    // its path.
    prm.collisionQueryRange = radius * 12;
    prm.pathOptimizationRange = radius * 30;
    prm.separationWeight = 2;
    prm.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // An index into the crowd's table of avoidance settings, not a set of flags.
    prm.obstacleAvoidanceType = 3;
    float pos[3] = {snapped.x, snapped.y, snapped.z};
    m_crowdIndex = sys.m_crowd->crowd->addAgent(pos, &prm);
    if (m_crowdIndex < 0) {
        logError("NavMeshAgent on \"", gameObject()->name(), "\": the crowd is full; the agent stands");
        return false;
    }
    m_sentSpeed = speed;
    m_sentAccel = acceleration;
    m_sentRadius = radius;
    m_sentHeight = height;
    transform().setPosition(snapped + Vec3{0, baseOffset, 0});
    // Read after setPosition, or our own write would look like a move from outside on the next
    // frame.
    m_stamp = transform().changeStamp();
    m_wrotePos = transform().position();
    return true;
}

void NavMeshAgent::unplace(NavSystem& sys) {
    if (m_crowdIndex >= 0 && sys.m_crowd) sys.m_crowd->crowd->removeAgent(m_crowdIndex);
    m_crowdIndex = -1;
}

void NavMeshAgent::pushParams(NavSystem& sys) {
    // Compares the raw fields, not the clamped ones. A speed of -1 is sent as 0 but remembered as
    // -1, so it is not sent again each frame.
    if (speed == m_sentSpeed && acceleration == m_sentAccel && radius == m_sentRadius && height == m_sentHeight) return;
    const dtCrowdAgent* ag = sys.m_crowd->crowd->getAgent(m_crowdIndex);
    // Starts from the crowd's current values so that the flags and weights set in place() survive.
    dtCrowdAgentParams prm = ag->params;
    prm.maxSpeed = std::max(0.0f, speed);
    prm.maxAcceleration = std::max(0.0f, acceleration);
    prm.radius = std::max(0.01f, radius);
    prm.height = std::max(0.01f, height);
    prm.collisionQueryRange = prm.radius * 12;
    prm.pathOptimizationRange = prm.radius * 30;
    sys.m_crowd->crowd->updateAgentParameters(m_crowdIndex, &prm);
    m_sentSpeed = speed;
    m_sentAccel = acceleration;
    m_sentRadius = radius;
    m_sentHeight = height;
}

bool NavMeshAgent::requestMove(NavSystem& sys) {
    if (m_crowdIndex < 0 || !sys.m_crowd) return false;
    dtPolyRef ref;
    Vec3 t;
    // m_target came from a path and already lies on the mesh, so a small box is enough. The
    // polygon is looked up anew because its reference does not outlive a rebake.
    if (!sys.m_mesh.impl()->nearest(m_target, {0.5f, 1.0f, 0.5f}, ref, t)) return false;
    float p[3] = {t.x, t.y, t.z};
    return sys.m_crowd->crowd->requestMoveTarget(m_crowdIndex, ref, p);
}

// Plans the route at once, so the result says whether the target can be reached; the crowd then
// does its own planning on the way. A failed request drops the earlier path and stands the agent
// still, except on a disabled agent, where it changes nothing but m_destination.
bool NavMeshAgent::setDestination(Vec3 target) {
    m_destination = target;
    World* w = world();
    if (!w) return false;
    NavSystem& sys = *NavSystem::of(*w);
    auto standStill = [&] {
        m_hasPath = false;
        m_arrived = false;
        if (m_crowdIndex >= 0 && sys.m_crowd) sys.m_crowd->crowd->resetMoveTarget(m_crowdIndex);
        return false;
    };
    if (!sys.m_mesh.isBaked()) {
        sys.reportNoMesh(*this);
        return standStill();
    }
    if (!isActiveAndEnabled()) {
        logWarning("NavMeshAgent on \"", gameObject()->name(), "\": setDestination on a disabled agent is ignored");
        return false;
    }
    // The mesh may have been baked since the last afterUpdate(), so the crowd is brought up to
    // date here. The rebuild may already place this agent.
    if (m_crowdIndex < 0 && (!sys.m_crowd || sys.m_crowdMeshVersion != sys.m_mesh.version()))
        sys.rebuildCrowd(sys.m_capacity);
    if (m_crowdIndex < 0 && !place(sys)) return standStill();
    const dtCrowdAgent* ag = sys.m_crowd->crowd->getAgent(m_crowdIndex);
    // Game code may set the same destination every frame: keep the plan.
    if (m_hasPath && distance(target, m_lastAsked) < 1e-3f && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        (m_stopped || m_arrived || ag->targetState != DT_CROWDAGENT_TARGET_NONE))
        return true;
    Vec3 from{ag->npos[0], ag->npos[1], ag->npos[2]};
    static thread_local std::vector<Vec3> corners;  // reused: no allocation per request
    if (!sys.m_mesh.impl()->path(from, target, NavMesh::Impl::destinationExtents(sys.m_mesh.settings()), corners)) {
        logWarning("NavMeshAgent on \"", gameObject()->name(), "\": destination ", fmt(target),
                   " cannot be reached from ", fmt(from), "; the agent stands");
        return standStill();
    }
    // The end of the route on the mesh, which can differ from the point asked for.
    m_target = corners.back();
    // Keeps the point as asked, because the test for a repeated request compares it with the next
    // raw target.
    m_lastAsked = target;
    m_hasPath = true;
    m_arrived = false;
    m_lastRemaining = NavMesh::pathLength(corners);
    // A stopped agent keeps its plan, and setStopped(false) sends it later.
    if (!m_stopped) requestMove(sys);
    return true;
}

// Stopping clears the crowd's target but keeps m_hasPath and m_target, which is what lets the
// agent go on from where it stands.
void NavMeshAgent::setStopped(bool stopped) {
    m_stopped = stopped;
    NavSystem* sys = system();
    if (!sys || m_crowdIndex < 0 || !sys->m_crowd) return;
    if (stopped) {
        sys->m_crowd->crowd->resetMoveTarget(m_crowdIndex);
    } else if (m_hasPath && !m_arrived) {
        requestMove(*sys);
    }
}

void NavMeshAgent::resetPath() {
    m_hasPath = false;
    m_arrived = false;
    NavSystem* sys = system();
    if (sys && m_crowdIndex >= 0 && sys->m_crowd) sys->m_crowd->crowd->resetMoveTarget(m_crowdIndex);
}

// Takes a ground point, without baseOffset. With no mesh the transform still moves but the result
// is false; a disabled agent is not moved when there is a mesh.
bool NavMeshAgent::warp(Vec3 p) {
    World* w = world();
    if (!w) return false;
    NavSystem& sys = *NavSystem::of(*w);
    if (!sys.m_mesh.isBaked()) {
        sys.reportNoMesh(*this);
        transform().setPosition(p + Vec3{0, baseOffset, 0});
        return false;
    }
    if (!isActiveAndEnabled()) return false;
    if (!sys.m_crowd || sys.m_crowdMeshVersion != sys.m_mesh.version()) sys.rebuildCrowd(sys.m_capacity);
    if (!place(sys, &p)) return false;
    if (m_hasPath && !m_stopped && !m_arrived) requestMove(sys);
    return true;
}

bool NavMeshAgent::pathPending() const {
    NavSystem* sys = system();
    if (!m_hasPath || m_crowdIndex < 0 || !sys || !sys->m_crowd || m_stopped) return false;
    return pending(sys->m_crowd->crowd->getAgent(m_crowdIndex)->targetState);
}

// The crowd holds only the next few corners, so the stretch beyond them is taken as a straight
// line and may come out too short. Corners 3 and 4 units on, with the target 5 past the last, give
// 12.
float NavMeshAgent::pathRemaining(NavSystem& sys) const {
    const dtCrowdAgent* ag = sys.m_crowd->crowd->getAgent(m_crowdIndex);
    Vec3 prev{ag->npos[0], ag->npos[1], ag->npos[2]};
    // Without a finished route there are no corners to add up, so this is the straight distance.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return distance(prev, m_target);
    float d = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vec3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
        d += distance(prev, c);
        prev = c;
    }
    // The end flag means the last corner is the target, and nothing is left to add.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += distance(prev, m_target);
    return d;
}

// Without a crowd slot this gives the last known distance. A stopped agent has no crowd target, so
// pathRemaining() gives its straight distance, not the way around walls.
float NavMeshAgent::remainingDistance() const {
    if (!m_hasPath) return 0;
    NavSystem* sys = system();
    if (!sys || !sys->m_crowd || m_crowdIndex < 0) return m_lastRemaining;
    if (m_arrived || m_stopped) {
        const dtCrowdAgent* ag = sys->m_crowd->crowd->getAgent(m_crowdIndex);
        if (m_arrived) return distance(Vec3{ag->npos[0], ag->npos[1], ag->npos[2]}, m_target);
    }
    return pathRemaining(*sys);
}

// Copies the crowd's result to the transform after the step, and decides on failure and arrival.
void NavMeshAgent::pull(NavSystem& sys, float dt) {
    dtCrowdAgent* ag = sys.m_crowd->crowd->getEditableAgent(m_crowdIndex);
    if (!ag || !ag->active) {
        m_crowdIndex = -1;
        return;
    }
    if (m_hasPath && !m_stopped && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        logWarning("NavMeshAgent on \"", gameObject()->name(), "\": no path to ", fmt(m_destination),
                   "; the agent stands");
        m_hasPath = false;
        sys.m_crowd->crowd->resetMoveTarget(m_crowdIndex);
    }
    // Waits for a valid route: before that, pathRemaining() is a straight line, and a target just
    // behind a wall would count as reached.
    if (m_hasPath && !m_arrived && !m_stopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        m_lastRemaining = pathRemaining(sys);
        // A stoppingDistance of 0 would rarely be met exactly, so 0.05 is the least that counts.
        if (m_lastRemaining <= std::max(stoppingDistance, kArriveEpsilon)) {
            m_arrived = true;
            sys.m_crowd->crowd->resetMoveTarget(m_crowdIndex);
            // Clears the actual, desired and adjusted velocity together, so the agent halts now
            // instead of slowing down over the next steps.
            if (autoBraking)
                for (int i = 0; i < 3; ++i) ag->vel[i] = ag->dvel[i] = ag->nvel[i] = 0;
        }
    }
    Vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
    m_velocity = {ag->vel[0], ag->vel[1], ag->vel[2]};
    Transform& t = transform();
    Vec3 want = pos + Vec3{0, baseOffset, 0};
    // Skips writes too small to matter, so an agent at rest does not change its transform each
    // frame.
    if (distance(t.position(), want) > 1e-5f) t.setPosition(want);
    Vec3 flat{m_velocity.x, 0, m_velocity.z};
    // The limit is a squared speed, so below 0.1 units a second the agent keeps its facing instead
    // of turning with tiny drifts.
    if (updateRotation && flat.sqrLength() > 0.01f && dt > 0) {
        Quat goal = lookRotation(flat.normalized());
        t.setRotation(rotateTowards(t.rotation(), goal, angularSpeed * dt));
    }
    // Taken after both the position and the rotation are written, so that neither looks like an
    // outside change in the next afterUpdate().
    m_stamp = t.changeStamp();
    m_wrotePos = t.position();
}

namespace nav {
// Creates the system up front; agents enabled later get this same one from NavSystem::of().
NavSystem* install(World& world, const EngineConfig&) { return NavSystem::of(world); }
void registerClasses() { registerClass<NavMeshAgent>(); }
}  // namespace nav

}  // namespace rl
