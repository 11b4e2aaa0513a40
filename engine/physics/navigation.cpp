// Navigation meshes on Recast (a tiled build from the level geometry) and agents on a Detour crowd.
// Every Recast and Detour type stays in this file.
#include "engine/physics/navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/log.h"
#include "engine/physics/navigation_cache.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// BuildTile() puts this flag on walkable polygons and the query filter asks for it; a polygon
// without it is left out of searches and paths.
constexpr unsigned short kWalkableFlag = 1;
// Sizes the stack buffers for path corners in Remaining() and CalculatePath().
constexpr int kMaxStraightPath = 256;
constexpr float kArrivedDistance = 0.05f;  // "at the end of the path" without a stopping distance
constexpr float kResumeMargin = 0.25f;     // a parked agent moves again past stoppingDistance + this

// Frees each Recast object with its matching function, so BuildTile() can return early at any
// stage without leaking.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

// Tile ids and polygon ids share 22 bits of a polygon reference: at most 2^14 tiles leave 256 polygons
// to each.
constexpr int kMaxTiles = 1 << 14;

// The area counts only when it has a positive extent in both x and z; y plays no part. Otherwise
// Build() takes the geometry uncut.
bool HasArea(const NavMeshBuildSettings& s) {
    return s.areaMax.x > s.areaMin.x && s.areaMax.z > s.areaMin.z;
}

// Cuts every triangle to the box from `lo` to `hi` in x and z: what lies outside never reaches Recast,
// whose cell arithmetic casts coordinates to int. A cut point takes the box's coordinate exactly, so a
// huge ground plane cut to a level's area ends at the area's edge and not a rounding away from it.
void ClipToArea(std::vector<float>& verts, std::vector<int>& tris, const Vector3& lo, const Vector3& hi) {
    std::vector<float> outVerts;
    std::vector<int> outTris;
    using Point = std::array<double, 3>;
    // Cut points are worked out in double, so that interpolating along very long edges loses less
    // than it would in float.
    std::vector<Point> poly, next;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        poly.clear();
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[size_t(tris[i + size_t(k)]) * 3];
            poly.push_back({v[0], v[1], v[2]});
        }
        // Cuts the polygon by one side of the rectangle per pass, each pass working on the result
        // of the one before: low x, high x, low z, high z. The loop ends early once nothing is
        // left.
        for (int plane = 0; plane < 4 && !poly.empty(); ++plane) {
            const int axis = plane < 2 ? 0 : 2;
            const double edge = plane % 2 == 0 ? lo[axis] : hi[axis];
            auto inside = [&](const Point& p) { return plane % 2 == 0 ? p[axis] >= edge : p[axis] <= edge; };
            next.clear();
            for (size_t k = 0; k < poly.size(); ++k) {
                const Point& a = poly[k];
                const Point& b = poly[(k + 1) % poly.size()];
                if (inside(a)) next.push_back(a);
                if (inside(a) != inside(b)) {
                    // The two ends lie on opposite sides of the edge, so the divisor is not zero.
                    // From x = 0 to x = 10 with the edge at 4, t is 0.4.
                    const double t = (edge - a[axis]) / (b[axis] - a[axis]);
                    Point cut;
                    for (int c = 0; c < 3; ++c)
                        cut[size_t(c)] = a[size_t(c)] + (b[size_t(c)] - a[size_t(c)]) * t;
                    cut[size_t(axis)] = edge;
                    next.push_back(cut);
                }
            }
            poly.swap(next);
        }
        if (poly.size() < 3) continue;
        // Each surviving polygon gets its own vertices, even where input triangles shared them. It
        // is convex, so a fan from its first corner covers it: five corners give (0,1,2), (0,2,3)
        // and (0,3,4).
        const int first = static_cast<int>(outVerts.size() / 3);
        for (const Point& p : poly)
            for (double c : p) outVerts.push_back(static_cast<float>(c));
        for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
            outTris.insert(outTris.end(), {first, first + k, first + k + 1});
    }
    verts.swap(outVerts);
    tris.swap(outTris);
}

std::string Metres(double m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g m", m);
    return buf;
}

// Rounds up to a power of two: 28 gives 32, while 0 and 1 give 1.
unsigned int NextPow2(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The whole part of the base-2 logarithm: 32 gives 5, and 0 and 1 give 0. Build() passes exact
// powers of two, so nothing is lost there.
unsigned int Log2(unsigned int v) {
    unsigned int r = 0;
    while ((1u << (r + 1)) <= v) ++r;
    return r;
}

}  // namespace

// Owns the Detour mesh, query and crowd, and knows the enabled agents. Outside Build(), either all
// three Detour objects exist or none does. An agent's slot_ is an index into the current crowd,
// and -1 means it is not placed.
struct NavigationWorld::Impl {
    explicit Impl(Engine& e) : engine(e) {}
    ~Impl() { Release(); }

    Engine& engine;
    NavMeshBuildSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    // Shared by the direct queries and, as a copy, by the crowd, so both accept the same polygons.
    dtQueryFilter filter;
    int polys = 0;
    std::string cacheFolder;
    NavMeshSource source = NavMeshSource::Baked;
    uint64_t nextAgentId = 1;
    // Not owned: an agent enters in OnEnable() and erases itself when disabled or destroyed.
    // Ordering by id keeps the order in which agents join the crowd independent of their
    // addresses.
    std::map<uint64_t, NavMeshAgent*> agents;

    void Release() {
        // Slots index the crowd freed below, so they must not outlive it. Destinations and path
        // flags stay as they are; Clear() resets those itself.
        for (auto& [id, a] : agents) a->slot_ = -1;
        // The crowd and the query hold pointers to the mesh, so the mesh goes last. Detour's free
        // functions accept null, which lets this run on an unbuilt or half-built world.
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        polys = 0;
    }

    // ------------------------------------------------ build

    struct Input {
        std::vector<float> verts;
        std::vector<int> tris;
        float bmin[3], bmax[3];
    };

    // Everything of a tile's Recast configuration but its bounds. Part of a bake's key: a change here
    // is a different mesh, never an old one read back.
    rcConfig BaseConfig() const {
        const NavMeshBuildSettings& s = settings;
        rcConfig cfg{};
        cfg.cs = s.cellSize;
        cfg.ch = s.cellHeight;
        cfg.walkableSlopeAngle = s.agentSlope;
        // Height and radius round up while climb rounds down, so cell rounding makes the mesh more
        // cautious, not less. With a cell height of 0.2, an agent height of 1.9 becomes 10 cells
        // and a climb of 0.5 becomes 2.
        cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
        cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
        cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
        cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
        cfg.maxSimplificationError = 1.3f;
        // Turns a world area into a cell count: 2 square units with a cell size of 0.2 are 50
        // cells.
        cfg.minRegionArea = static_cast<int>(std::lround(s.minRegionArea / (cfg.cs * cfg.cs)));
        cfg.mergeRegionArea = 400;
        cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg.tileSize = s.tileSize;
        // Each tile is built with a margin of its neighbours' geometry, so that walls just outside
        // it still erode its walkable area and adjoining tiles match at the seam. A tile of 64
        // cells with a radius of 2 gets a border of 5 and a width of 74.
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.tileSize + cfg.borderSize * 2;
        cfg.height = cfg.width;
        cfg.detailSampleDist = cfg.cs * 6;
        cfg.detailSampleMaxError = cfg.ch;
        return cfg;
    }

    // The tile's mesh data as Detour reads it; empty when nothing in the tile is walkable.
    std::vector<unsigned char> BuildTile(const Input& in, int tx, int ty, float tileWorld) const {
        // Runs the stages in order: voxels, filters, erosion, regions, contours, polygons, height
        // detail, Detour data. A stage that fails returns an empty vector, just as a tile without
        // walkable ground does, and Build() leaves both out.
        const NavMeshBuildSettings& s = settings;
        rcContext ctx(false);
        rcConfig cfg = BaseConfig();
        rcVcopy(cfg.bmin, in.bmin);
        rcVcopy(cfg.bmax, in.bmax);
        // The tile grid starts at the low corner of the whole input, and y keeps the full height
        // range. With tiles of 16, cells of 0.25 and a border of 5, tile 1 covers x from 16 to 32
        // and is built from 14.75 to 33.25.
        cfg.bmin[0] = in.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
        cfg.bmin[2] = in.bmin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
        cfg.bmax[0] = in.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
        cfg.bmax[2] = in.bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

        // Triangles whose footprint touches this tile.
        std::vector<int> tris;
        for (size_t i = 0; i + 2 < in.tris.size(); i += 3) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &in.verts[size_t(in.tris[i + size_t(k)]) * 3];
                lo[0] = std::min(lo[0], v[0]);
                hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]);
                hi[1] = std::max(hi[1], v[2]);
            }
            // Compares bounding rectangles in x and z (index 1 holds z), border included. A
            // triangle near a seam therefore goes to several tiles, and a slanted one may be kept
            // although it misses this tile; rasterising clips it.
            if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2])
                continue;
            tris.insert(tris.end(), {in.tris[i], in.tris[i + 1], in.tris[i + 2]});
        }
        if (tris.empty()) return {};
        const int nt = static_cast<int>(tris.size() / 3);
        const int nv = static_cast<int>(in.verts.size() / 3);

        RcPtr<rcHeightfield> hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return {};
        // Zero means not walkable, and only triangles within the slope limit get marked. The steep
        // ones are still rasterised, so that they act as obstacles.
        std::vector<unsigned char> areas(size_t(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nv, tris.data(), nt,
                                areas.data());
        if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, tris.data(), areas.data(), nt, *hf,
                                  cfg.walkableClimb))
            return {};
        // The order matters: the first filter makes low obstacles such as kerbs walkable, and the
        // next two must see those spans when they remove ledges and places with too little
        // headroom.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
            return {};
        // The compact form replaces the voxels from here on, so freeing them now lowers the memory
        // peak.
        hf.reset();
        // Pulls the walkable area back from walls and drops by the agent's radius, so that an
        // agent's centre can follow the edge of the mesh. The distance field and regions must be
        // built from the shrunken area, hence after this.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
        if (!rcBuildDistanceField(&ctx, *chf)) return {};
        if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

        RcPtr<rcContourSet> cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            return {};
        if (cset->nconts == 0) return {};
        RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
        RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *dmesh))
            return {};
        // Vertex indices in a tile are 16 bits wide, so a tile with this many vertices cannot be
        // stored.
        if (pmesh->npolys == 0 || pmesh->nverts >= 0xffff) return {};
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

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
        // Detour takes these three in world units, unlike the cell counts in `cfg`.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentClimb;
        p.tileX = tx;
        p.tileY = ty;
        p.tileLayer = 0;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        // Lets nearest-polygon searches skip most of a large tile's polygons.
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&p, &data, &size)) return {};
        // The copy frees the bake from Detour's allocator, so it can be kept and shared; Build()
        // copies it back into Detour memory for each mesh.
        std::vector<unsigned char> bytes(data, data + size);
        dtFree(data);
        return bytes;
    }

    // Everything the bake of `in` depends on.
    uint64_t Key(const Input& in, float tileWorld) const {
        navcache::Hasher h;
        h.Text("ironvale navmesh 1");  // the steps of BuildTile; a new one when they change
        // These two come from the library headers, so a build against a Detour or Recast where
        // they differ does not match older bakes.
        h.Value(DT_NAVMESH_VERSION);
        h.Value(RC_SPAN_HEIGHT_BITS);
        const rcConfig c = BaseConfig();
        // Only what shapes the tiles goes in. The layer mask and the area count solely through the
        // triangles they leave, and maxAgents is absent because it affects just the crowd. A new
        // setting that BuildTile() reads must be added here or in BaseConfig()'s hashed fields.
        for (float f : {c.cs, c.ch, c.walkableSlopeAngle, c.maxSimplificationError, c.detailSampleDist,
                        c.detailSampleMaxError, settings.agentHeight, settings.agentRadius,
                        settings.agentClimb, tileWorld})
            h.Value(f);
        for (int i : {c.walkableHeight, c.walkableClimb, c.walkableRadius, c.maxEdgeLen, c.minRegionArea,
                      c.mergeRegionArea, c.maxVertsPerPoly, c.tileSize, c.borderSize, c.width, c.height})
            h.Value(i);
        h.Bytes(in.bmin, sizeof in.bmin);
        h.Bytes(in.bmax, sizeof in.bmax);
        // Each length goes ahead of its array, so that data moved from the end of one array to the
        // start of the next does not hash as the same input.
        h.Value(in.verts.size());
        h.Bytes(in.verts.data(), in.verts.size() * sizeof(float));
        h.Value(in.tris.size());
        h.Bytes(in.tris.data(), in.tris.size() * sizeof(int));
        return h.value();
    }

    // Replaces the current mesh. The old one is released before the new geometry is checked, so
    // every failure leaves the world without a mesh and its agents without slots. Success puts the
    // agents back and asks for their destinations again.
    bool Build(const NavMeshBuildSettings& s) {
        std::vector<std::pair<NavMeshAgent*, bool>> keep;
        for (auto& [id, a] : agents) {
            // Agents leave while the crowd still exists. RemoveFromCrowd() keeps the destination,
            // which is requested again at the end.
            RemoveFromCrowd(*a);
            keep.emplace_back(a, a->hasDestination_);
        }
        Release();
        settings = s;
        // The limits go into the stored copy before BaseConfig() and Key() read it. A cell size of
        // zero would otherwise end up as a divisor.
        settings.cellSize = std::max(settings.cellSize, 0.01f);
        settings.cellHeight = std::max(settings.cellHeight, 0.01f);
        settings.tileSize = std::clamp(settings.tileSize, 16, 256);

        Input in;
        PhysicsWorld::Of(engine).CollectStaticTriangles(
            settings.layerMask, in.verts, in.tris,
            [](const GameObject& g) { return g.GetComponentInParent<NavMeshAgent>() != nullptr; });
        if (in.tris.empty()) {
            Log::Error("Navigation mesh not built: the scene has no level geometry");
            return false;
        }
        // A single infinite or NaN coordinate would spoil the bounds and every tile count derived
        // from them.
        if (!std::all_of(in.verts.begin(), in.verts.end(), [](float v) { return std::isfinite(v); })) {
            Log::Error("Navigation mesh not built: the level geometry reaches infinity");
            return false;
        }
        if (HasArea(settings)) {
            // Cutting comes before the bounds are taken, so the tile grid covers the area and not
            // the whole level.
            ClipToArea(in.verts, in.tris, settings.areaMin, settings.areaMax);
            if (in.tris.empty()) {
                Log::Error("Navigation mesh not built: no level geometry in the area");
                return false;
            }
        }
        rcCalcBounds(in.verts.data(), static_cast<int>(in.verts.size() / 3), in.bmin, in.bmax);
        // Leaves room for an agent standing on the highest surface; the height check below
        // includes it.
        in.bmax[1] += settings.agentHeight;
        const float tileWorld = settings.tileSize * settings.cellSize;
        // The extent is checked in floating point: the tile and cell counts become ints below (and in
        // Recast), which a far-off or huge collider would overflow.
        const double spanX = double(in.bmax[0]) - in.bmin[0], spanZ = double(in.bmax[2]) - in.bmin[2];
        const double spanY = double(in.bmax[1]) - in.bmin[1];
        // Geometry without any width in x would give zero tiles, so at least one is used; z is
        // treated the same way.
        const double tilesX = std::max(1.0, std::ceil(spanX / tileWorld));
        const double tilesZ = std::max(1.0, std::ceil(spanZ / tileWorld));
        // Written as a negated comparison so that NaN is refused too.
        if (!(tilesX * tilesZ <= kMaxTiles)) {
            Log::Error("Navigation mesh not built: the level geometry spans " + Metres(spanX) + " by " +
                       Metres(spanZ) + ", more than " + std::to_string(kMaxTiles) + " tiles of " +
                       Metres(tileWorld) + "; raise the tile size");
            return false;
        }
        // Recast stores span heights in a limited number of bits, which caps the cells a level may
        // be high.
        if (!(spanY / settings.cellHeight <= RC_SPAN_MAX_HEIGHT)) {
            Log::Error("Navigation mesh not built: the level geometry is " + Metres(spanY) +
                       " high, more than " + Metres(RC_SPAN_MAX_HEIGHT * double(settings.cellHeight)) +
                       "; raise the cell height");
            return false;
        }
        const int tw = static_cast<int>(tilesX), th = static_cast<int>(tilesZ);
        // Splits the 22 bits by the tile count rounded up to a power of two. A level of 100 by 50
        // with tiles of 16 needs 7 by 4 = 28 tiles, rounded to 32: 5 bits for tiles and 17 for
        // polygons.
        const unsigned int tileBits = Log2(NextPow2(static_cast<unsigned int>(tw * th)));
        const unsigned int polyBits = 22 - tileBits;

        // A level baked before, in this run or (with a cache folder) an earlier one, is not baked again.
        const uint64_t key = Key(in, tileWorld);
        navcache::Source from = navcache::Source::Baked;
        std::shared_ptr<const navcache::Bake> bake = navcache::Find(key, cacheFolder, from);
        source = from == navcache::Source::Memory   ? NavMeshSource::Memory
                 : from == navcache::Source::Folder ? NavMeshSource::CacheFolder
                                                    : NavMeshSource::Baked;
        if (!bake) {
            // Empty tiles are dropped, so each stored tile carries its own grid coordinates. A
            // bake without any tile is passed to Keep() as well, before the polygon count below
            // refuses it.
            auto fresh = std::make_shared<navcache::Bake>();
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    if (auto data = BuildTile(in, x, y, tileWorld); !data.empty())
                        fresh->tiles.push_back({x, y, std::move(data)});
            bake = fresh;
            navcache::Keep(key, bake, cacheFolder);
        }

        mesh = dtAllocNavMesh();
        dtNavMeshParams params{};
        // The origin must be the corner BuildTile() measured from, or the stored tile coordinates
        // would not fit this grid.
        rcVcopy(params.orig, in.bmin);
        params.tileWidth = tileWorld;
        params.tileHeight = tileWorld;
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << polyBits;
        if (!mesh || dtStatusFailed(mesh->init(&params))) {
            Log::Error("Navigation mesh not built: out of memory");
            Release();
            return false;
        }
        // Detour owns (and frees) the data of a tile it took.
        for (const navcache::Tile& t : bake->tiles) {
            const int size = static_cast<int>(t.data.size());
            // Detour frees tile data with dtFree, while the bake stays shared, so each tile is
            // handed over as its own dtAlloc copy.
            auto* data = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
            if (!data) continue;
            std::memcpy(data, t.data.data(), t.data.size());
            // A tile that was refused still belongs to this code, hence the dtFree.
            if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
        }
        polys = 0;
        // Detour's non-const getTile(int) is private; going through a pointer to const picks the
        // public one.
        const dtNavMesh* cm = mesh;
        // Tile slots that hold no tile have no header.
        for (int i = 0; i < cm->getMaxTiles(); ++i)
            if (const dtMeshTile* t = cm->getTile(i); t && t->header) polys += t->header->polyCount;
        if (polys == 0) {
            Log::Error("Navigation mesh not built: nothing in the scene is walkable");
            Release();
            return false;
        }
        query = dtAllocNavMeshQuery();
        crowd = dtAllocCrowd();
        // The node pool of 4096 bounds how far a single path search can spread. The crowd is sized
        // for at least one agent and for radii of at least 1, so agents may be wider than the one
        // the mesh was baked for.
        if (!query || dtStatusFailed(query->init(mesh, 4096)) || !crowd ||
            !crowd->init(std::max(1, settings.maxAgents), std::max(settings.agentRadius * 2, 1.0f), mesh)) {
            Log::Error("Navigation mesh not built: out of memory");
            Release();
            return false;
        }
        dtObstacleAvoidanceParams oa;
        // Starts from the crowd's own defaults and writes the changed set back to entry 0, the one
        // Params() selects through obstacleAvoidanceType.
        std::memcpy(&oa, crowd->getObstacleAvoidanceParams(0), sizeof(oa));
        oa.velBias = 0.5f;
        oa.adaptiveDivs = 5;
        oa.adaptiveRings = 2;
        oa.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &oa);
        filter.setIncludeFlags(kWalkableFlag);
        filter.setExcludeFlags(0);
        *crowd->getEditableFilter(0) = filter;

        const char* origin = source == NavMeshSource::Baked    ? "baked"
                             : source == NavMeshSource::Memory ? "kept from earlier in this run"
                                                               : "read from the cache folder";
        Log::Debug("Navigation mesh: " + std::to_string(polys) + " polygons in " +
                   std::to_string(bake->tiles.size()) + " tiles of " + std::to_string(tw) + " by " +
                   std::to_string(th) + ", " + origin);
        // Runs last because placing needs the query and requesting needs the crowd. An agent that
        // finds no place is left without a slot and its request is skipped.
        for (auto& [a, hadDestination] : keep) {
            AddToCrowd(*a);
            if (hadDestination && a->slot_ >= 0) Request(*a, a->destination_);
        }
        return true;
    }

    // ------------------------------------------------ agents

    // Detour turns query boxes into tile coordinates with int casts: a box far off the mesh (or not
    // finite) finds nothing instead.
    bool NearMesh(const Vector3& p, const Vector3& halfExtents) const {
        const dtNavMeshParams* m = mesh->getParams();
        constexpr float kFarTiles = 1e6f;
        // Tiles are square, so tileWidth serves for z as well. With origin 0, tiles of 16, p = 40
        // and a half extent of 4, the box spans tiles 2.25 to 2.75.
        for (int axis : {0, 2}) {
            const float lo = (p[axis] - halfExtents[axis] - m->orig[axis]) / m->tileWidth;
            const float hi = (p[axis] + halfExtents[axis] - m->orig[axis]) / m->tileWidth;
            // NaN fails both comparisons, so the negation turns it away here.
            if (!(lo >= -kFarTiles && hi <= kFarTiles)) return false;
        }
        return std::isfinite(p.y) && std::isfinite(halfExtents.y);
    }

    // Returns 0, Detour's null reference, without a mesh or when the box holds no polygon; `out`
    // must not be read then. Detour reports success even when it finds nothing, so callers test
    // the reference.
    dtPolyRef Nearest(const Vector3& p, const Vector3& halfExtents, float* out) const {
        if (!query || !NearMesh(p, halfExtents)) return 0;
        dtPolyRef ref = 0;
        const float pos[3] = {p.x, p.y, p.z};
        const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
        if (dtStatusFailed(query->findNearestPoly(pos, ext, &filter, &ref, out))) return 0;
        return ref;
    }

    // Half extents of the box in which an agent may find the mesh: at least 2 units each way, and
    // wider for big agents. A radius of 1 gives 4 sideways.
    Vector3 PlacementExtents(const NavMeshAgent& a) const {
        const float h = std::max(2.0f, a.radius_ * 4);
        return {h, std::max(2.0f, a.height_), h};
    }

    dtCrowdAgentParams Params(const NavMeshAgent& a) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(0.01f, a.radius_);
        p.height = std::max(0.01f, a.height_);
        p.maxAcceleration = std::max(0.0f, a.acceleration_);
        // A stopped or parked agent keeps its slot and its target and merely gets a top speed of
        // 0, so it can go on without a new path.
        const bool still = a.isStopped_ || a.parked_ || a.speed_ <= 0;
        p.maxSpeed = still ? 0.0f : a.speed_;
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        p.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        if (!still) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;  // sampling needs a speed above 0
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        p.userData = const_cast<NavMeshAgent*>(&a);
        return p;
    }

    // Must follow any change to a field that Params() reads. For an unplaced agent it does
    // nothing, since AddToCrowd() reads the fields afresh.
    void PushParams(NavMeshAgent& a) {
        if (!crowd || a.slot_ < 0) return;
        const dtCrowdAgentParams p = Params(a);
        crowd->updateAgentParameters(a.slot_, &p);
    }

    // The point that is matched to the mesh. At height 3 with a base offset of 1 it lies at 2;
    // Place() and Advance() add the offset back.
    Vector3 Feet(const NavMeshAgent& a) const { return a.transform().position() - kUp * a.baseOffset_; }

    void Place(NavMeshAgent& a, const Vector3& p) {
        a.nextPosition_ = p;
        if (a.updatePosition_) a.transform().position(p + kUp * a.baseOffset_);
        // Read back from the transform instead of copied from `p`: Advance() compares exactly, and
        // rounding in the transform would otherwise look like a move by game code.
        a.lastWritten_ = Feet(a);
    }

    // Places the agent at the mesh point nearest to `at`, or to its feet when `at` is null, and
    // returns whether it holds a slot. One already placed is not moved. Without a crowd it fails
    // quietly, because agents may be enabled before a mesh is built and Build() places them then.
    bool AddToCrowd(NavMeshAgent& a, const Vector3* at = nullptr) {
        if (!crowd || a.slot_ >= 0) return a.slot_ >= 0;
        float p[3];
        if (!Nearest(at ? *at : Feet(a), PlacementExtents(a), p)) {
            Log::Warning("Navigation agent '" + a.name() +
                         "' is too far from the navigation mesh to be placed");
            return false;
        }
        const dtCrowdAgentParams params = Params(a);
        a.slot_ = crowd->addAgent(p, &params);
        if (a.slot_ < 0) {
            Log::Warning("Navigation agent '" + a.name() + "' not placed: the agent limit is reached");
            return false;
        }
        Place(a, Vector3(p[0], p[1], p[2]));
        return true;
    }

    // Leaves the destination and path flags alone, because Build() and Advance() add the agent
    // again and need them. Callers that want a clean start also call ClearPath().
    void RemoveFromCrowd(NavMeshAgent& a) {
        if (crowd && a.slot_ >= 0) crowd->removeAgent(a.slot_);
        a.slot_ = -1;
    }

    // Resets the agent's own fields only, not the target held by the crowd. destination_ keeps its
    // old value, which means nothing while hasDestination_ is false.
    void ClearPath(NavMeshAgent& a) {
        a.hasDestination_ = a.hasPath_ = a.pathPending_ = a.parked_ = false;
        a.remaining_ = 0;
    }

    // Needs a placed agent. Moves the target to the nearest mesh point within 4 units along each
    // axis and hands it to the crowd, which plans over later updates; Advance() picks up the
    // result. Recording destination_ is left to the caller.
    bool Request(NavMeshAgent& a, const Vector3& target) {
        float p[3];
        const dtPolyRef ref = Nearest(target, Vector3(4, 4, 4), p);
        if (!ref) return false;
        if (!crowd->requestMoveTarget(a.slot_, ref, p)) return false;
        a.pathPending_ = true;
        // A parked agent has a top speed of 0 and would not set off for the new target without
        // this.
        if (a.parked_) {
            a.parked_ = false;
            PushParams(a);
        }
        return true;
    }

    // Measures along the corners of the path, not through the air. From (0,0,0) by (3,0,0) to
    // (3,0,4) it is 7, where the straight line is 5; that line is the fallback when no corners can
    // be found.
    float Remaining(const dtCrowdAgent& ag) const {
        const dtPathCorridor& c = ag.corridor;
        if (c.getPathCount() == 0) return 0;
        float straight[kMaxStraightPath * 3];
        unsigned char flags[kMaxStraightPath];
        dtPolyRef refs[kMaxStraightPath];
        int n = 0;
        if (dtStatusFailed(query->findStraightPath(ag.npos, c.getTarget(), c.getPath(), c.getPathCount(),
                                                   straight, flags, refs, &n, kMaxStraightPath)))
            return dtVdist(ag.npos, c.getTarget());
        float total = 0;
        const float* prev = ag.npos;
        for (int i = 0; i < n; ++i) {
            total += dtVdist(prev, &straight[i * 3]);
            prev = &straight[i * 3];
        }
        return total;
    }

    void Advance(float dt) {
        if (!crowd) return;
        // A transform moved by game code carries its agent along.
        for (auto& [id, a] : agents) {
            // With updatePosition_ off, the transform is not driven by the crowd, so a difference
            // there says nothing.
            if (a->slot_ < 0 || !a->updatePosition_) continue;
            if (Feet(*a) == a->lastWritten_) continue;
            const bool had = a->hasDestination_;
            // A new slot at the new place drops the old route, and the destination is then planned
            // again from there. If no mesh is near, the agent stays unplaced and the loop below
            // skips it.
            RemoveFromCrowd(*a);
            a->hasPath_ = a->pathPending_ = a->parked_ = false;
            if (AddToCrowd(*a) && had) Request(*a, a->destination_);
        }
        // With a delta time of 0 nobody moves, but the states below are still read.
        if (dt > 0) crowd->update(dt, nullptr);
        for (auto& [id, a] : agents) {
            if (a->slot_ < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a->slot_);
            const Vector3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
            a->velocity_ = Vector3(ag->vel[0], ag->vel[1], ag->vel[2]);
            a->nextPosition_ = pos;
            if (a->updatePosition_) {
                a->transform().position(pos + kUp * a->baseOffset_);
                a->lastWritten_ = Feet(*a);
            }
            const Vector3 flat(a->velocity_.x, 0, a->velocity_.z);
            // At very low speed the direction is mostly jitter, so the rotation is kept. Dropping
            // y keeps the agent upright on slopes.
            if (a->updateRotation_ && dt > 0 && glm::length(flat) > 0.1f) {
                const Quaternion current = a->transform().rotation();
                const Quaternion target = LookRotation(glm::normalize(flat), kUp);
                const float angle = Angle(current, target);
                const float step = a->angularSpeed_ * dt;
                // Turns by at most one step per frame: 90 to go and a step of 9 gives a fraction
                // of 0.1. Taking the target outright when it is within a step also avoids dividing
                // by a zero angle.
                a->transform().rotation(angle <= step ? target : Slerp(current, target, step / angle));
            }
            if (!a->hasDestination_) continue;
            switch (ag->targetState) {
                case DT_CROWDAGENT_TARGET_REQUESTING:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
                    // hasPath_ is left as it is, so an agent sent elsewhere while walking still
                    // has a path during the new planning.
                    a->pathPending_ = true;
                    break;
                case DT_CROWDAGENT_TARGET_VALID:
                    a->pathPending_ = false;
                    a->hasPath_ = true;
                    break;
                case DT_CROWDAGENT_TARGET_FAILED:
                    a->pathPending_ = false;
                    // With both flags off, SetDestination() does not take the same point for a
                    // running plan and asks again.
                    a->hasPath_ = false;
                    break;
                default:
                    break;
            }
            if (!a->hasPath_ || a->pathPending_) continue;
            a->remaining_ = Remaining(*ag);
            const float stop = std::max(a->stoppingDistance_, kArrivedDistance);
            // Parking and resuming use different limits, so an agent nudged by its neighbours does
            // not switch back and forth. With a stopping distance of 1 it parks at 1 or less and
            // resumes beyond 1.25.
            if (!a->parked_ && a->remaining_ <= stop) {
                a->parked_ = true;
                PushParams(*a);
            } else if (a->parked_ && a->remaining_ > stop + kResumeMargin) {
                a->parked_ = false;
                PushParams(*a);
            }
        }
    }
};

// ---------------------------------------------------------------- NavigationWorld

NavigationWorld& NavigationWorld::Of(Engine& engine) {
    // One world per engine, created on first use; its constructor also hooks it into the frame
    // loop.
    if (auto* w = engine.Service<NavigationWorld>()) return *w;
    return *engine.AddService<NavigationWorld>(engine);
}

NavigationWorld::NavigationWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {
    hook_ = engine.AddFrameHook([this] { Advance(engine_.time().deltaTime()); });
    // A mesh is baked from its scene's geometry: the next scene's agents must not be placed on it.
    sceneHandler_ = engine.scenes().SubscribeSceneLoaded([this](const Scene&) {
        if (built()) Clear();
    });
}

NavigationWorld::~NavigationWorld() {
    // Both callbacks capture `this` and must be gone before the object is.
    engine_.RemoveFrameHook(hook_);
    engine_.scenes().UnsubscribeSceneLoaded(sceneHandler_);
    // Agents can outlive the world. A null world_ makes their methods and destructor skip it, and
    // this has to happen while impl_ still exists.
    for (auto& [id, a] : impl_->agents) a->world_ = nullptr;
}

namespace {
// One observer for the whole program, shared by the worlds of all engines and created on first
// use.
std::function<void(bool)>& BuildObserver() {
    static std::function<void(bool)> observer;
    return observer;
}
}  // namespace

void NavigationWorld::SetBuildObserver(std::function<void(bool finished)> observer) {
    BuildObserver() = std::move(observer);
}

bool NavigationWorld::Build(const NavMeshBuildSettings& settings) {
    // The observer hears `false` before the work and `true` after it, also when the build fails;
    // the result itself is not passed on.
    if (BuildObserver()) BuildObserver()(false);
    const bool built = impl_->Build(settings);
    if (BuildObserver()) BuildObserver()(true);
    return built;
}

void NavigationWorld::Clear() {
    // Unlike a rebuild, this forgets the destinations. The agents stay registered, so the next
    // Build() places them again.
    for (auto& [id, a] : impl_->agents) {
        impl_->RemoveFromCrowd(*a);
        impl_->ClearPath(*a);
    }
    impl_->Release();
}

bool NavigationWorld::built() const {
    // The mesh alone is enough to ask for, since a failed Build() releases it.
    return impl_->mesh != nullptr;
}
int NavigationWorld::polygonCount() const {
    return impl_->polys;
}
NavMeshSource NavigationWorld::source() const {
    return impl_->source;
}
void NavigationWorld::cacheFolder(std::string folder) {
    impl_->cacheFolder = std::move(folder);
}
const std::string& NavigationWorld::cacheFolder() const {
    return impl_->cacheFolder;
}

// Only works out a path; it takes effect once passed to cacheFolder().
std::string NavigationWorld::DefaultCacheFolder() {
    // A relative XDG_CACHE_HOME is invalid and ignored, as the base-directory convention asks.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/ironvale/navmesh";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.cache/ironvale/navmesh";
    return "";
}

void NavigationWorld::ForgetBakes() {
    navcache::Forget();
}

bool NavigationWorld::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const {
    hit = NavMeshHit{};
    if (!impl_->query || !(maxDistance > 0)) return false;
    float p[3];
    if (!impl_->Nearest(source, Vector3(maxDistance), p)) return false;
    const Vector3 pos(p[0], p[1], p[2]);
    const float d = glm::length(pos - source);
    // The search box reaches farther at its corners than maxDistance. With a limit of 1, a point
    // off by 0.9 in both x and z is inside the box but about 1.27 away.
    if (d > maxDistance) return false;
    hit = {pos, d, true};
    return true;
}

// Plans at once and apart from the crowd, with both ends moved to the mesh within 2 units sideways
// and 4 up or down. A route that stops short of the goal also returns true, so compare the last
// corner with `to`. `corners` is empty whenever this returns false.
bool NavigationWorld::CalculatePath(const Vector3& from, const Vector3& to,
                                    std::vector<Vector3>& corners) const {
    corners.clear();
    dtNavMeshQuery* query = impl_->query;
    if (!query) return false;
    const Vector3 reach(2, 4, 2);
    float start[3], end[3];
    const dtPolyRef startRef = impl_->Nearest(from, reach, start);
    const dtPolyRef endRef = impl_->Nearest(to, reach, end);
    if (!startRef || !endRef) return false;
    // A route through more polygons is cut off at this many and then ends like a partial one.
    constexpr int kMaxPolys = 256;
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    if (dtStatusFailed(
            query->findPath(startRef, endRef, start, end, &impl_->filter, polys, &count, kMaxPolys)) ||
        count == 0)
        return false;
    // A partial walk ends at the point of its last polygon nearest to the goal.
    if (polys[count - 1] != endRef) query->closestPointOnPoly(polys[count - 1], end, end, nullptr);
    float straight[kMaxStraightPath * 3];
    int n = 0;
    if (dtStatusFailed(query->findStraightPath(start, end, polys, count, straight, nullptr, nullptr, &n,
                                               kMaxStraightPath)))
        return false;
    for (int i = 0; i < n; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return !corners.empty();
}

void NavigationWorld::Advance(float seconds) {
    impl_->Advance(seconds);
}

bool Navigation::Build(Engine& engine, const NavMeshBuildSettings& settings) {
    return NavigationWorld::Of(engine).Build(settings);
}

void Navigation::Clear(Engine& engine) {
    NavigationWorld::Of(engine).Clear();
}

// Takes no engine, so it works on the current one, unlike Build() and Clear() above.
bool Navigation::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    return NavigationWorld::Of(Engine::Current()).SamplePosition(source, hit, maxDistance);
}

bool Navigation::CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    return NavigationWorld::Of(Engine::Current()).CalculatePath(from, to, corners);
}

// ---------------------------------------------------------------- NavMeshAgent

NavMeshAgent::~NavMeshAgent() {
    // Null after OnDisable() or once the world is gone. Otherwise the map would keep a pointer to
    // a dead agent.
    if (world_) {
        world_->impl_->RemoveFromCrowd(*this);
        world_->impl_->agents.erase(id_);
    }
}

void NavMeshAgent::OnEnable() {
    NavigationWorld& w = NavigationWorld::Of(engine());
    world_ = &w;
    // The id is given once and survives disabling, so an agent returns to the same place in the
    // update order.
    if (id_ == 0) id_ = w.impl_->nextAgentId++;
    w.impl_->agents[id_] = this;
    // The result can be ignored: an agent that finds no mesh yet stays registered and is placed by
    // the next Build().
    w.impl_->AddToCrowd(*this);
}

void NavMeshAgent::OnDisable() {
    // OnDestroy() comes through here too, and a second call ends at once.
    if (!world_) return;
    world_->impl_->RemoveFromCrowd(*this);
    world_->impl_->ClearPath(*this);
    world_->impl_->agents.erase(id_);
    world_ = nullptr;
}

void NavMeshAgent::OnDestroy() {
    OnDisable();
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!world_ || slot_ < 0) {
        Log::Error("Navigation agent '" + name() + "' has no destination: it is not on a navigation mesh");
        return false;
    }
    // Asking again for the same point keeps the current plan.
    if (hasDestination_ && target == destination_ && (pathPending_ || hasPath_)) return true;
    // The destination changes only after the request is accepted, so a refused target leaves the
    // earlier one in force.
    if (!world_->impl_->Request(*this, target)) return false;
    // Keeps the point as asked for, not as moved to the mesh, so that the repeat check above
    // matches and a rebuilt mesh can choose its own nearest point.
    destination_ = target;
    hasDestination_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    if (!world_) return;
    if (world_->impl_->crowd && slot_ >= 0) world_->impl_->crowd->resetMoveTarget(slot_);
    world_->impl_->ClearPath(*this);
    // ClearPath() has lifted parked_, so the crowd must get the normal top speed back; without a
    // target the agent still stays put.
    world_->impl_->PushParams(*this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!world_ || !world_->impl_->crowd) return false;
    NavigationWorld::Impl& w = *world_->impl_;
    float p[3];
    // Checked before anything is removed, so a warp to a place far from the mesh leaves the agent
    // and its path as they were.
    if (!w.Nearest(position, w.PlacementExtents(*this), p)) return false;
    w.RemoveFromCrowd(*this);
    w.ClearPath(*this);
    const Vector3 pos(p[0], p[1], p[2]);
    return w.AddToCrowd(*this, &pos);
}

void NavMeshAgent::speed(float s) {
    // Like the setters below, stores the value even without a world; the crowd gets it when the
    // agent is placed. Negative speeds become 0, which Params() treats as standing still.
    speed_ = std::max(0.0f, s);
    if (world_) world_->impl_->PushParams(*this);
}

void NavMeshAgent::acceleration(float a) {
    acceleration_ = std::max(0.0f, a);
    if (world_) world_->impl_->PushParams(*this);
}

void NavMeshAgent::isStopped(bool stopped) {
    isStopped_ = stopped;
    if (world_) world_->impl_->PushParams(*this);
}

void NavMeshAgent::radius(float r) {
    radius_ = std::max(0.01f, r);
    if (world_) world_->impl_->PushParams(*this);
}

void NavMeshAgent::height(float h) {
    height_ = std::max(0.01f, h);
    if (world_) world_->impl_->PushParams(*this);
}

float NavMeshAgent::remainingDistance() const {
    // Infinity keeps a check against the stopping distance from reporting arrival while the path
    // is still being planned. Without a path the result is 0, so test for a path before reading 0
    // as arrived.
    if (pathPending_) return std::numeric_limits<float>::infinity();
    return hasPath_ ? remaining_ : 0.0f;
}

bool NavMeshAgent::isOnNavMesh() const {
    return world_ && slot_ >= 0;
}

}  // namespace engine
