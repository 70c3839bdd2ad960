/*
 * Splits a mesh by sorting its triangles into two HalfBuilders, one for each side of the plane,
 * and closing the openings. Cut measures each vertex's signed distance, hands over whole
 * triangles, splits the crossing ones and records the segment each split leaves on the plane. The
 * segments are chained into loops, flattened to 2D, triangulated by EarClip and added to both
 * halves before Build makes the meshes. Source indices, builder indices, cut-point ids and loop
 * positions are separate numberings and must not be mixed.
 */
#include "render/XMeshCut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// The per-vertex channels a source mesh has, gathered for one half.
struct HalfBuilder {
  // Held by reference, so the source mesh must outlive the builder.
  const engine::Mesh& src;
  // A channel counts as present only when it has one entry per vertex; each vertex added must then
  // extend every present channel, or the arrays stop being parallel.
  bool hasNormals, hasUv, hasTangents, hasColors;
  std::vector<Vector3> verts, normals;
  std::vector<Vector2> uv;
  std::vector<Vector4> tangents;
  std::vector<engine::Color> colors;
  // Triangle indices by sub-mesh; the extra last entry collects the caps.
  std::vector<std::vector<int>> subs;
  std::unordered_map<int, int> fromSource;      // source vertex -> index here
  std::unordered_map<std::uint64_t, int> onCut;  // cut edge -> index here

  explicit HalfBuilder(const engine::Mesh& m)
      : src(m),
        hasNormals(m.normals().size() == m.vertices().size()),
        hasUv(m.uv().size() == m.vertices().size()),
        hasTangents(m.tangents().size() == m.vertices().size()),
        hasColors(m.colors().size() == m.vertices().size()),
        subs(static_cast<std::size_t>(m.subMeshCount()) + 1) {}

  // Copies a source vertex on its first use and returns the same index afterwards, so triangles
  // that shared it still do and unused vertices are left out.
  int Source(int i) {
    auto [it, fresh] = fromSource.try_emplace(i, static_cast<int>(verts.size()));
    if (fresh) {
      const auto s = static_cast<std::size_t>(i);
      verts.push_back(src.vertices()[s]);
      if (hasNormals) normals.push_back(src.normals()[s]);
      if (hasUv) uv.push_back(src.uv()[s]);
      if (hasTangents) tangents.push_back(src.tangents()[s]);
      if (hasColors) colors.push_back(src.colors()[s]);
    }
    return it->second;
  }
  // The point where edge (a, b) meets the plane, at a + t (b - a); one vertex per edge, so the
  // triangles on both sides of the edge share it.
  int Cut(int a, int b, float t) {
    // Puts the smaller index first so that both triangles on an edge build the same key: edge (7,
    // 3) at t = 0.25 becomes (3, 7) at 0.75, the same point.
    if (a > b) std::swap(a, b), t = 1 - t;
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
    auto [it, fresh] = onCut.try_emplace(key, static_cast<int>(verts.size()));
    if (fresh) {
      const auto sa = static_cast<std::size_t>(a), sb = static_cast<std::size_t>(b);
      verts.push_back(Vector3::Lerp(src.vertices()[sa], src.vertices()[sb], t));
      // Blending two unit normals shortens the result, hence the normalizing.
      if (hasNormals) normals.push_back(Vector3::Lerp(src.normals()[sa], src.normals()[sb], t).normalized());
      if (hasUv) uv.push_back(Vector2::Lerp(src.uv()[sa], src.uv()[sb], t));
      if (hasTangents) tangents.push_back(Vector4::Lerp(src.tangents()[sa], src.tangents()[sb], t));
      if (hasColors) colors.push_back(engine::Color::Lerp(src.colors()[sa], src.colors()[sb], t));
    }
    return it->second;
  }
  // Moves the gathered arrays out, so it can be called once per builder.
  std::shared_ptr<engine::Mesh> Build() {
    auto mesh = engine::Mesh::Create();
    mesh->set_vertices(std::move(verts));
    if (hasNormals) mesh->set_normals(std::move(normals));
    if (hasUv) mesh->set_uv(std::move(uv));
    if (hasTangents) mesh->set_tangents(std::move(tangents));
    if (hasColors) mesh->set_colors(std::move(colors));
    mesh->set_subMeshCount(static_cast<int>(subs.size()));
    for (std::size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(std::move(subs[s]), static_cast<int>(s));
    return mesh;
  }
};

// Twice the signed area of triangle abc, positive when it turns counter-clockwise: (0,0), (1,0),
// (0,1) gives 1.
float Cross2(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Ear clipping of a simple polygon given counter-clockwise; corners as positions in `poly`.
std::vector<int> EarClip(const std::vector<Vector2>& poly) {
  std::vector<int> idx(poly.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  std::vector<int> out;
  std::size_t guard = 0;
  // Each pass removes one corner, clipped or dropped, so n corners need n - 3 passes and stay
  // within the guard.
  while (idx.size() > 3 && guard < poly.size() * poly.size()) {
    ++guard;
    bool clipped = false;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      const int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      const Vector2 pa = poly[static_cast<std::size_t>(a)], pb = poly[static_cast<std::size_t>(b)],
                    pc = poly[static_cast<std::size_t>(c)];
      if (Cross2(pa, pb, pc) <= 1e-12f) continue;  // reflex or flat corner
      bool inside = false;
      for (int o : idx) {
        if (o == a || o == b || o == c) continue;
        const Vector2 p = poly[static_cast<std::size_t>(o)];
        // A corner on the triangle's border counts as inside too, so such an ear is not clipped.
        if (Cross2(pa, pb, p) >= 0 && Cross2(pb, pc, p) >= 0 && Cross2(pc, pa, p) >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // Only flat corners left (collinear cut points): drop one and go on.
    if (!clipped) idx.erase(idx.begin());
  }
  if (idx.size() == 3 && Cross2(poly[static_cast<std::size_t>(idx[0])], poly[static_cast<std::size_t>(idx[1])],
                                poly[static_cast<std::size_t>(idx[2])]) > 1e-12f)
    out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

std::optional<XMeshCut::Halves> XMeshCut::Cut(const engine::Mesh& mesh, Vector3 point, Vector3 normal) {
  if (!mesh.isReadable() || normal.sqrMagnitude() == 0) return std::nullopt;
  // Unit length makes the values in dist true distances from the plane.
  const Vector3 n = normal.normalized();
  const std::vector<Vector3>& verts = mesh.vertices();
  std::vector<float> dist(verts.size());
  bool anyAbove = false, anyBelow = false;
  for (std::size_t i = 0; i < verts.size(); ++i) {
    // A vertex exactly on the plane has distance 0 and counts as below; the triangle loop uses the
    // same test, and the two must agree.
    dist[i] = Vector3::Dot(verts[i] - point, n);
    (dist[i] > 0 ? anyAbove : anyBelow) = true;
  }
  if (!anyAbove || !anyBelow) return std::nullopt;

  HalfBuilder lower(mesh), upper(mesh);
  // Cut segments as pairs of cut points. Points are matched by position (to a 1e-5 grid of the
  // mesh's size), since meshes split their vertices along hard edges.
  std::unordered_map<std::uint64_t, Vector3> cutPoint;
  std::map<std::tuple<long, long, long>, std::uint64_t> pointIds;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> segments;
  // The lower limit keeps the grid above zero for a mesh without size, since pointKey divides by
  // it.
  const float grid = std::max(mesh.bounds().size().magnitude(), 1e-6f) * 1e-5f;
  auto pointKey = [&](Vector3 p) {
    const std::tuple<long, long, long> q{std::lround(p.x / grid), std::lround(p.y / grid), std::lround(p.z / grid)};
    // Ids count up from 0. The first point in a grid cell supplies the position for all later ones
    // there, so the caps use one position per id.
    auto [it, fresh] = pointIds.try_emplace(q, pointIds.size());
    if (fresh) cutPoint[it->second] = p;
    return it->second;
  };
  // Where edge (a, b) crosses the plane: distances 3 and -1 give 3 / (3 + 1) = 0.75. Call it only
  // for corners on different sides, where the divisor cannot be zero.
  auto param = [&](int a, int b) { return dist[static_cast<std::size_t>(a)] / (dist[static_cast<std::size_t>(a)] - dist[static_cast<std::size_t>(b)]); };

  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const std::vector<int> tris = mesh.GetTriangles(s);
    const auto ss = static_cast<std::size_t>(s);
    for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
      int c[3] = {tris[k], tris[k + 1], tris[k + 2]};
      bool up[3];
      int ups = 0;
      for (int j = 0; j < 3; ++j) ups += (up[j] = dist[static_cast<std::size_t>(c[j])] > 0) ? 1 : 0;
      if (ups == 0 || ups == 3) {
        HalfBuilder& h = ups ? upper : lower;
        h.subs[ss].insert(h.subs[ss].end(), {h.Source(c[0]), h.Source(c[1]), h.Source(c[2])});
        continue;
      }
      // Rotate (keeping the winding) so that corner 0 is alone on its side.
      const bool loneUp = ups == 1;
      // With up = {true, false, true} two corners are above, so loneUp is false and one turn gives
      // {false, true, true}.
      while (up[0] != loneUp) {
        std::rotate(c, c + 1, c + 3);
        std::rotate(up, up + 1, up + 3);
      }
      const int a = c[0], b = c[1], d = c[2];
      const float tab = param(a, b), tad = param(a, d);
      HalfBuilder& lone = loneUp ? upper : lower;
      HalfBuilder& pair = loneUp ? lower : upper;
      // The lone side gets the tip (a, l1, l2). The other side keeps the four-cornered rest p1, b,
      // d, p2, split along p1-d into two triangles with the source winding.
      const int la = lone.Source(a), l1 = lone.Cut(a, b, tab), l2 = lone.Cut(a, d, tad);
      lone.subs[ss].insert(lone.subs[ss].end(), {la, l1, l2});
      const int p1 = pair.Cut(a, b, tab), p2 = pair.Cut(a, d, tad), pb = pair.Source(b), pd = pair.Source(d);
      pair.subs[ss].insert(pair.subs[ss].end(), {p1, pb, pd, p1, pd, p2});
      const std::uint64_t k1 = pointKey(Vector3::Lerp(verts[static_cast<std::size_t>(a)], verts[static_cast<std::size_t>(b)], tab));
      const std::uint64_t k2 = pointKey(Vector3::Lerp(verts[static_cast<std::size_t>(a)], verts[static_cast<std::size_t>(d)], tad));
      // A lone corner lying on the plane has distance 0, so both parameters are 0 and both points
      // are that corner; such a segment has no length and would link a point to itself.
      if (k1 != k2) segments.emplace_back(k1, k2);
    }
  }

  // The loops: chain the segments by their shared cut points.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> next;
  // Segments have no direction, so each is entered from both ends.
  for (const auto& [p, q] : segments) next[p].push_back(q), next[q].push_back(p);
  std::unordered_map<std::uint64_t, bool> used;
  // A plane basis for the caps' 2D outline and texture coordinates.
  const Vector3 uAxis = (std::fabs(n.x) < 0.9f ? Vector3::Cross(n, Vector3::right()) : Vector3::Cross(n, Vector3::up())).normalized();
  // uAxis x vAxis gives n, which lets counter-clockwise in (u, v) mean counter-clockwise about n
  // below. Crossing with up once |n.x| reaches 0.9 keeps uAxis from being normalized out of a
  // near-zero vector.
  const Vector3 vAxis = Vector3::Cross(n, uAxis);
  const int capSub = mesh.subMeshCount();
  for (const auto& [start, _] : next) {
    if (used[start]) continue;
    std::vector<std::uint64_t> loop{start};
    used[start] = true;
    // Walks to an unused neighbour until none is left. The closing edge back to the start is
    // implied, so the start is not repeated.
    for (std::uint64_t cur = start;;) {
      std::uint64_t step = 0;
      bool found = false;
      // Every point reached is the end of a segment and already a key of next, so this lookup
      // inserts nothing and the outer iteration over the same map stays valid.
      for (std::uint64_t cand : next[cur])
        if (!used[cand]) step = cand, found = true;
      if (!found) break;
      used[step] = true;
      loop.push_back(step);
      cur = step;
    }
    if (loop.size() < 3) continue;
    std::vector<Vector2> flat;
    float area = 0;
    for (std::uint64_t key : loop) {
      // Measured from the plane's point, which becomes the origin of the cap's texture
      // coordinates; they are in mesh units, not fitted to 0..1.
      const Vector3 p = cutPoint[key] - point;
      flat.push_back({Vector3::Dot(p, uAxis), Vector3::Dot(p, vAxis)});
    }
    for (std::size_t i = 0; i < flat.size(); ++i) {
      const Vector2 p = flat[i], q = flat[(i + 1) % flat.size()];
      // Sums to twice the signed area: the unit square gives 2 counter-clockwise and -2 clockwise.
      area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) {
      // Both lists are reversed together because EarClip returns positions in flat that are used
      // for loop as well.
      std::reverse(loop.begin(), loop.end());
      std::reverse(flat.begin(), flat.end());
    }
    const std::vector<int> tris = EarClip(flat);
    // Counter-clockwise about n faces along n: the lower half's cap; the upper's is reversed.
    for (HalfBuilder* h : {&lower, &upper}) {
      const bool facesUp = h == &lower;
      // Taken before the cap's vertices are added. They are new vertices, not those of the cut
      // edges, so the cap gets its own flat normal and a hard rim.
      const int base = static_cast<int>(h->verts.size());
      for (std::size_t i = 0; i < loop.size(); ++i) {
        h->verts.push_back(cutPoint[loop[i]]);
        if (h->hasNormals) h->normals.push_back(facesUp ? n : -n);
        if (h->hasUv) h->uv.push_back(flat[i]);
        // The sign flips with the normal, so the binormal, cross(normal, tangent) times w, comes
        // out as vAxis on both caps.
        if (h->hasTangents) h->tangents.push_back(Vector4(uAxis, facesUp ? 1.0f : -1.0f));
        if (h->hasColors) h->colors.push_back(engine::Color(1, 1, 1, 1));
      }
      auto& cap = h->subs[static_cast<std::size_t>(capSub)];
      for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        // With base 40, triangle (0, 1, 2) becomes 40, 41, 42 in the lower half and 40, 42, 41 in
        // the upper.
        const int a = base + tris[i], b = base + tris[i + 1], c = base + tris[i + 2];
        if (facesUp)
          cap.insert(cap.end(), {a, b, c});
        else
          cap.insert(cap.end(), {a, c, b});
      }
    }
  }
  return Halves{lower.Build(), upper.Build()};
}
