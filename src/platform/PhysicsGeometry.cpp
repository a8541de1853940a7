// Exact ray and sphere-sweep tests against the solids and the terrain's triangles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PhysicsInternal.h"

namespace engine::detail {

namespace {
// Stands for "no hit yet" in a running best, so the first real hit wins any t < best test. The
// functions that end with best > tMax turn an untouched best into a miss that way, which needs a
// finite tMax.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives the entry distance without a range limit; RaySphere and RayCapsule compare it with their
// own. d must have unit length, because the quadratic is solved with a leading coefficient of 1. t
// may be written even when the result is false.
bool RaySphereAt(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float& t) {
    glm::vec3 oc = o - c;
    if (glm::dot(oc, oc) <= r * r) return false;  // inside
    // Solve from a point just before the sphere: from far away the quadratic loses its precision.
    float t0 = std::max(glm::dot(c - o, d) - 2.0f * r - 1e-3f, 0.0f);
    // With o = (-10, 0, 0), d = +x, c at the origin and r = 1, t0 is 7.999 and oc.x is -2.001.
    // Then b = -2.001 and disc = 1, so t = 7.999 + 2.001 - 1 = 9.
    oc = o + d * t0 - c;
    float b = glm::dot(oc, d), cc = glm::dot(oc, oc) - r * r;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = t0 + std::max(-b - std::sqrt(disc), 0.0f);
    // The far root is negative when the whole sphere lies behind the start, which is a miss.
    return -b + std::sqrt(disc) >= 0.0f;
}

// Squared distance from p to the segment ab. The clamp keeps the foot of the perpendicular between
// the ends, and a segment of zero length counts as the point a.
float SegmentDistance2(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float s = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 q = a + ab * s - p;
    return glm::dot(q, q);
}
}  // namespace

namespace geom {

// Slab test for a box centred on the origin: the ray is inside the box from the last slab it
// enters until the first one it leaves. For h = (1, 1, 1), o = (-3, 0.5, 0) and d = +x, the x slab
// gives 2 and 4, the other two are parallel and contain o, so t = 2 and n = -x.
bool RayBox(glm::vec3 o, glm::vec3 d, glm::vec3 h, float tMax, float& t, glm::vec3& n) {
    float enter = -kInf, exit = kInf;
    int axis = -1;
    float sign = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // A parallel ray never crosses this pair of faces, so it either misses or the slab sets no
        // limit. Dividing here could give 0 / 0.
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < -h[a] || o[a] > h[a]) return false;
            continue;
        }
        float t1 = (-h[a] - o[a]) / d[a], t2 = (h[a] - o[a]) / d[a];
        float lo = std::min(t1, t2), hi = std::max(t1, t2);
        // The slab entered last holds the face that is hit, so its axis is kept for the normal,
        // which points against d.
        if (lo > enter) {
            enter = lo;
            axis = a;
            sign = d[a] > 0.0f ? -1.0f : 1.0f;
        }
        exit = std::min(exit, hi);
    }
    // A negative enter means that the start is inside the box or the box is behind. A start
    // exactly on a face that the ray enters still hits at t = 0.
    if (axis < 0 || enter > exit || enter < 0.0f || enter > tMax) return false;
    t = enter;
    n = glm::vec3(0.0f);
    n[axis] = sign;
    return true;
}

bool RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float tMax, float& t, glm::vec3& n) {
    if (!RaySphereAt(o, d, c, r, t) || t > tMax) return false;
    n = glm::normalize(o + d * t - c);
    return true;
}

// Takes the nearest entry among the cylinder side and the two end spheres. Their union is the
// capsule, so for a start outside it the smallest entry is the true one.
bool RayCapsule(glm::vec3 o, glm::vec3 d, glm::vec3 p, glm::vec3 q, float r, float tMax, float& t, glm::vec3& n) {
    if (SegmentDistance2(o, p, q) <= r * r) return false;  // inside
    // Solve from a point just before the capsule: from far away the quadratic loses its precision.
    const float t0 = std::max(std::min(glm::dot(p - o, d), glm::dot(q - o, d)) - 2.0f * r - 1e-3f, 0.0f);
    // No point of the capsule projects onto the ray before t0, so nothing can be hit within tMax.
    if (t0 > tMax) return false;
    // From here on distances count from the moved start; t0 is added back at the end.
    o += d * t0;
    float best = kInf;
    glm::vec3 bestN(0.0f);
    glm::vec3 axis = q - p;
    float len = glm::length(axis);
    if (len > 1e-9f) {
        glm::vec3 u = axis / len;
        // Removing the part along the axis leaves a 2D ray against a circle of radius r. dp is not
        // of unit length, so this quadratic keeps its leading coefficient a.
        glm::vec3 op = (o - p) - u * glm::dot(o - p, u), dp = d - u * glm::dot(d, u);
        float a = glm::dot(dp, dp);
        // A ray along the axis can only enter through an end sphere, and a near zero would spoil
        // the division.
        if (a > 1e-12f) {
            float b = glm::dot(op, dp), c = glm::dot(op, op) - r * r;
            float disc = b * b - a * c;
            if (disc >= 0.0f) {
                float ts = (-b - std::sqrt(disc)) / a;
                float y = glm::dot(o + d * ts - p, u);
                // The quadratic describes an endless cylinder; y keeps only hits between the two
                // end centres.
                if (ts >= 0.0f && y >= 0.0f && y <= len) {
                    best = ts;
                    // The point lies r from the axis, so dividing by r already gives unit length.
                    bestN = (op + dp * ts) / r;
                }
            }
        }
    }
    for (glm::vec3 s : {p, q}) {
        float ts;
        if (RaySphereAt(o, d, s, r, ts) && ts < best) {
            best = ts;
            bestN = glm::normalize(o + d * ts - s);
        }
    }
    if (best + t0 > tMax) return false;
    t = best + t0;
    n = bestN;
    return true;
}

// Clips the ray against each face plane: the latest entry and the earliest exit bound the part
// inside the hull. With no planes, enter stays at minus infinity and the ray misses.
bool RayHull(glm::vec3 o, glm::vec3 d, const std::vector<btVector4>& planes, float tMax, float& t, glm::vec3& n) {
    float enter = -kInf, exit = kInf;
    glm::vec3 en(0.0f);
    for (const btVector4& p : planes) {
        glm::vec3 pn(p.x(), p.y(), p.z());
        float dist = glm::dot(pn, o) + p.w(), dn = glm::dot(pn, d);
        // A ray parallel to a face misses if it runs outside it; otherwise that face sets no
        // limit.
        if (std::fabs(dn) < 1e-12f) {
            if (dist > 0.0f) return false;
            continue;
        }
        // The ratio does not depend on the length of the plane normal, so only the winning normal
        // is normalized, at the end.
        float tp = -dist / dn;
        if (dn < 0.0f) {
            if (tp > enter) {
                enter = tp;
                en = pn;
            }
        } else {
            exit = std::min(exit, tp);
        }
    }
    if (enter > exit || enter < 0.0f || enter > tMax) return false;
    t = enter;
    n = glm::normalize(en);
    return true;
}

// The box grown by the sphere is three boxes each grown along one axis and twelve capsules on the edges.
bool SweepBox(glm::vec3 o, glm::vec3 d, float r, glm::vec3 h, float tMax, float& t, glm::vec3& n) {
    // The vector from the box to the centre, zero on each axis where the centre is within the
    // extents. A sphere that exactly touches the box is not overlapping.
    glm::vec3 outside = glm::max(glm::abs(o) - h, glm::vec3(0.0f));
    if (glm::dot(outside, outside) < r * r) return false;  // overlapping at the start
    float best = kInf;
    glm::vec3 bestN(0.0f);
    float tc;
    glm::vec3 nc;
    for (int a = 0; a < 3; ++a) {
        glm::vec3 grown = h;
        // With h = (1, 1, 1) and r = 0.5 the grown faces lie at ±1.5, where the centre is when the
        // sphere touches a face flat on.
        grown[a] += r;
        if (RayBox(o, d, grown, tMax, tc, nc) && tc < best) best = tc, bestN = nc;
    }
    for (int a = 0; a < 3; ++a) {
        int b = (a + 1) % 3, c = (a + 2) % 3;
        // The two bits of k choose the signs on the other two axes, which gives the four edges
        // parallel to axis a.
        for (int k = 0; k < 4; ++k) {
            glm::vec3 p(0.0f);
            p[b] = (k & 1) ? h[b] : -h[b];
            p[c] = (k & 2) ? h[c] : -h[c];
            glm::vec3 q = p;
            p[a] = -h[a];
            q[a] = h[a];
            // Passing the best distance so far lets RayCapsule drop farther edges early.
            if (RayCapsule(o, d, p, q, r, std::min(best, tMax), tc, nc) && tc < best) best = tc, bestN = nc;
        }
    }
    if (best > tMax) return false;
    t = best;
    n = bestN;
    return true;
}

// Finds which region of the triangle p projects into: corners and edges first, then the interior.
// For a = (0, 0, 0), b = (4, 0, 0), c = (0, 0, 4) and p = (1, 5, -2), d1 = 4, d3 = -12 and vc =
// -128, so the result is on ab at 4 / 16, the point (1, 0, 0).
glm::vec3 ClosestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the position along the edge.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are the unscaled weights of a, b and c; dividing by their sum makes them add
    // up to 1.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// The first touch is either flat on the face or on an edge or corner. The face is solved as a
// plane, and capsules around the edges cover the rest, corners included.
bool SweepTriangle(glm::vec3 o, glm::vec3 d, float r, glm::vec3 a, glm::vec3 b, glm::vec3 c, float tMax, float& t,
                   glm::vec3& n) {
    float best = kInf;
    glm::vec3 bestN(0.0f);
    glm::vec3 N = glm::cross(b - a, c - a);
    float len = glm::length(N);
    // A triangle without area has no usable normal and is tested by its edges alone.
    if (len > 1e-12f) {
        N /= len;
        float s0 = glm::dot(N, o - a);
        // side turns the normal towards the centre, so the triangle can be hit from both sides.
        float side = s0 >= 0.0f ? 1.0f : -1.0f;
        float dn = side * glm::dot(N, d);
        // A centre already within r of the plane can first touch only an edge or corner.
        if (side * s0 > r && dn < 0.0f) {
            // With the centre 5 above the plane, r = 1 and dn = -1, tf is 4; p is then the touch
            // point on the plane.
            float tf = (side * s0 - r) / -dn;
            glm::vec3 p = o + d * tf - N * (side * r);
            // Inside the triangle: the same side of all three edges.
            bool in = glm::dot(glm::cross(b - a, p - a), N) >= 0.0f && glm::dot(glm::cross(c - b, p - b), N) >= 0.0f &&
                      glm::dot(glm::cross(a - c, p - c), N) >= 0.0f;
            if (in && tf <= tMax) best = tf, bestN = N * side;
        }
    }
    float tc;
    glm::vec3 nc;
    const glm::vec3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges)
        if (RayCapsule(o, d, e[0], e[1], r, std::min(best, tMax), tc, nc) && tc < best) best = tc, bestN = nc;
    if (best > tMax) return false;
    t = best;
    n = bestN;
    return true;
}

}  // namespace geom

// ---------------------------------------------------------------------------------------------------
// Terrain triangles

namespace {
// The two triangles of a cell as height planes, and which part of the cell each covers (see
// TerrainCollider): 0 is the triangle holding corner (1, 0).
void CellPlanes(float h00, float h10, float h01, float h11, bool even, CellPlane out[2]) {
    if (even) {  // diagonal (0, 0)–(1, 1)
        out[0] = {h00, h10 - h00, h11 - h10};  // fx ≥ fz
        out[1] = {h00, h11 - h01, h01 - h00};  // fz ≥ fx
    } else {     // diagonal (1, 0)–(0, 1)
        out[0] = {h00, h10 - h00, h01 - h00};            // fx + fz ≤ 1
        // a is the plane extended to corner (0, 0), which this triangle does not contain. Heights
        // h10 = 3, h01 = 2 and h11 = 4 give a = 1, b = 2, c = 1, and (1, 1) gives 4 again.
        out[1] = {h01 + h10 - h11, h11 - h01, h11 - h10};  // fx + fz ≥ 1
    }
}
// e widens both parts across the diagonal, so that rounding cannot make a hit on it fall between
// the two triangles.
bool InPart(bool even, int k, float fx, float fz, float e) {
    if (even) return k == 0 ? fx >= fz - e : fz >= fx - e;
    return k == 0 ? fx + fz <= 1.0f + e : fx + fz >= 1.0f - e;
}
}  // namespace

// Reads samples i + 1 and j + 1, so (i, j) must be a cell and not the last row or column of
// samples. A point on the diagonal goes to part 0; both planes have the same height there.
CellPlane TerrainPlaneAt(const float* h, int nx, int i, int j, float fx, float fz) {
    auto H = [&](int x, int z) { return h[static_cast<size_t>(z) * nx + x]; };
    CellPlane p[2];
    bool even = ((i + j) & 1) == 0;
    CellPlanes(H(i, j), H(i + 1, j), H(i, j + 1), H(i + 1, j + 1), even, p);
    return InPart(even, 0, fx, fz, 0.0f) ? p[0] : p[1];
}

// Needs nx, nz and heights filled in first, and has to run again when they change, since
// TerrainRay skips whole chunks by these ranges.
void TerrainData::BuildChunks() {
    const int w = nx - 1, l = nz - 1;
    // Rounds up so that a partial chunk at the far side counts: 40 cells in chunks of 16 give 3.
    chunksX = (w + chunk - 1) / chunk;
    chunksZ = (l + chunk - 1) / chunk;
    chunkRange.assign(static_cast<size_t>(chunksX) * chunksZ, glm::vec2(0.0f));
    for (int cz = 0; cz < chunksZ; ++cz)
        for (int cx = 0; cx < chunksX; ++cx) {
            float lo = std::numeric_limits<float>::max(), hi = -lo;
            // The end is inclusive because the last cell of a chunk also uses the samples on its
            // far border, which the next chunk shares.
            for (int j = cz * chunk; j <= std::min((cz + 1) * chunk, l); ++j)
                for (int i = cx * chunk; i <= std::min((cx + 1) * chunk, w); ++i) {
                    lo = std::min(lo, H(i, j));
                    hi = std::max(hi, H(i, j));
                }
            chunkRange[static_cast<size_t>(cz) * chunksX + cx] = {lo, hi};
        }
}

namespace {
// Visits the cells of a square grid (cell size cs, n × m cells) that the segment t ∈ [ta, tb] of
// o + d·t crosses in the XZ plane, in order; visit(i, j, t0, t1) returns true to stop.
template <class F>
bool WalkCells(glm::vec3 o, glm::vec3 d, float ta, float tb, float cs, int n, int m, F&& visit) {
    float px = o.x + d.x * ta, pz = o.z + d.z * ta;
    // A start exactly on the far border floors to n; the clamp puts it, and small rounding errors,
    // into a border cell.
    int i = std::clamp(static_cast<int>(std::floor(px / cs)), 0, n - 1);
    int j = std::clamp(static_cast<int>(std::floor(pz / cs)), 0, m - 1);
    int si = d.x > 0.0f ? 1 : (d.x < 0.0f ? -1 : 0);
    int sj = d.z > 0.0f ? 1 : (d.z < 0.0f ? -1 : 0);
    // stepI and stepJ are the t needed to cross one cell. A direction that does not move gets
    // infinity, so its border is never the next one.
    float stepI = si ? cs / std::fabs(d.x) : kInf, stepJ = sj ? cs / std::fabs(d.z) : kInf;
    // The t of the next border: the far side of the cell when moving up, the near side when moving
    // down. With cs = 1, px = 0.5, d.x = 0.5 and ta = 0 it is 1, and each further border comes 2
    // later.
    float nextI = si > 0 ? ta + ((i + 1) * cs - px) / d.x : (si < 0 ? ta + (i * cs - px) / d.x : kInf);
    float nextJ = sj > 0 ? ta + ((j + 1) * cs - pz) / d.z : (sj < 0 ? ta + (j * cs - pz) / d.z : kInf);
    float t = ta;
    for (;;) {
        float tn = std::min({nextI, nextJ, tb});
        if (visit(i, j, t, tn)) return true;
        if (tn >= tb) return false;
        // At an exact corner x steps first and z follows after a visit of zero length, so no cell
        // is jumped over.
        if (nextI <= nextJ) {
            i += si;
            t = nextI;
            nextI += stepI;
            if (i < 0 || i >= n) return false;
        } else {
            j += sj;
            t = nextJ;
            nextJ += stepJ;
            if (j < 0 || j >= m) return false;
        }
    }
}

// The part [t0, t1] of o + d·t inside [lo, hi] and [0, tMax].
bool Clip(glm::vec3 o, glm::vec3 d, glm::vec3 lo, glm::vec3 hi, float tMax, float& t0, float& t1) {
    // Starting from 0 lets a ray that begins inside the box keep its part from there on, where
    // RayBox would report a miss.
    t0 = 0.0f;
    t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}
}  // namespace

// Walks the chunks along the ray and, inside those whose height range the ray reaches, the single
// cells. Both walks go nearest first, so the first cell with a hit ends the search. t counts in
// multiples of d, which need not have unit length.
bool TerrainRay(const TerrainData& T, glm::vec3 o, glm::vec3 d, float tMax, float& tHit, glm::vec3& gridNormal) {
    const int w = T.nx - 1, l = T.nz - 1;
    float t0, t1;
    // The small margin in height gives a completely flat terrain a box with some thickness.
    if (!Clip(o, d, {0.0f, T.minH - 1e-3f, 0.0f}, {static_cast<float>(w), T.maxH + 1e-3f, static_cast<float>(l)}, tMax,
              t0, t1))
        return false;
    const float eps = 1e-4f;
    auto yRange = [&](float ta, float tb) {
        float ya = o.y + d.y * ta, yb = o.y + d.y * tb;
        return glm::vec2(std::min(ya, yb) - eps, std::max(ya, yb) + eps);
    };
    float best = kInf;
    auto testCell = [&](int i, int j, float ta, float tb) {
        float h00 = T.H(i, j), h10 = T.H(i + 1, j), h01 = T.H(i, j + 1), h11 = T.H(i + 1, j + 1);
        glm::vec2 ry = yRange(ta, tb);
        if (ry.y < std::min({h00, h10, h01, h11}) || ry.x > std::max({h00, h10, h01, h11})) return false;
        bool even = ((i + j) & 1) == 0;
        CellPlane p[2];
        CellPlanes(h00, h10, h01, h11, even, p);
        // The start relative to the cell corner, so that fx and fz come out in the range the
        // planes expect.
        float fx0 = o.x - static_cast<float>(i), fz0 = o.z - static_cast<float>(j);
        for (int k = 0; k < 2; ++k) {
            // Only from above: the ray must go down through the plane.
            float den = d.y - p[k].b * d.x - p[k].c * d.z;
            // den is how fast the ray's height above the plane changes; unless it falls, the ray
            // is parallel or comes from below.
            if (den >= -1e-12f) continue;
            // Sets the ray height equal to the plane height. A flat plane at 2, a start at height
            // 10 and d.y = -1 give (2 - 10) / -1 = 8.
            float t = (p[k].a + p[k].b * fx0 + p[k].c * fz0 - o.y) / den;
            if (t < 0.0f || t > tMax || t >= best) continue;
            float fx = fx0 + d.x * t, fz = fz0 + d.z * t;
            // The tolerance lets neighbouring triangles overlap slightly, so a ray through a
            // shared edge does not slip between them.
            if (fx < -eps || fx > 1.0f + eps || fz < -eps || fz > 1.0f + eps || !InPart(even, k, fx, fz, eps)) continue;
            best = t;
            // This comes straight from the slopes and is not of unit length.
            gridNormal = glm::vec3(-p[k].b, 1.0f, -p[k].c);
        }
        return best < kInf;
    };
    bool hit = WalkCells(o, d, t0, t1, static_cast<float>(T.chunk), T.chunksX, T.chunksZ,
                         [&](int cx, int cz, float ta, float tb) {
                             glm::vec2 r = T.chunkRange[static_cast<size_t>(cz) * T.chunksX + cx];
                             glm::vec2 ry = yRange(ta, tb);
                             if (ry.y < r.x || ry.x > r.y) return false;
                             return WalkCells(o, d, ta, tb, 1.0f, w, l, testCell);
                         });
    if (hit) tHit = best;
    return hit;
}

// Rejects a start overlap, limits the sweep to the space the terrain can fill, then tests nearby
// triangles piece by piece with SweepTriangle.
bool TerrainSweep(const TerrainData& T, glm::vec3 o, glm::vec3 d, float r, float tMax, float& tHit, glm::vec3& n) {
    const int w = T.nx - 1, l = T.nz - 1;
    const glm::vec3 cell = T.cell;
    auto V = [&](int i, int j) { return glm::vec3(i * cell.x, T.H(i, j) * cell.y, j * cell.z); };
    // Visits the two triangles of every cell under the box [lo, hi] whose heights reach into it.
    auto forTriangles = [&](glm::vec3 lo, glm::vec3 hi, auto&& fn) {
        // The clamp sends a box beyond the border to the outermost cells; the exact tests then
        // decide.
        int i0 = std::clamp(static_cast<int>(std::floor(lo.x / cell.x)), 0, w - 1);
        int i1 = std::clamp(static_cast<int>(std::floor(hi.x / cell.x)), 0, w - 1);
        int j0 = std::clamp(static_cast<int>(std::floor(lo.z / cell.z)), 0, l - 1);
        int j1 = std::clamp(static_cast<int>(std::floor(hi.z / cell.z)), 0, l - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                glm::vec3 a = V(i, j), b = V(i + 1, j), c = V(i, j + 1), e = V(i + 1, j + 1);
                if (std::max({a.y, b.y, c.y, e.y}) < lo.y || std::min({a.y, b.y, c.y, e.y}) > hi.y) continue;
                // The diagonal must alternate as in CellPlanes, or sweeps and rays would meet
                // different surfaces.
                if (((i + j) & 1) == 0) {
                    fn(a, b, e);
                    fn(a, e, c);
                } else {
                    fn(a, b, c);
                    fn(b, e, c);
                }
            }
    };
    // Overlapping at the start: no hit.
    bool overlap = false;
    glm::vec3 rv(r);
    forTriangles(o - rv, o + rv, [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 q = geom::ClosestOnTriangle(o, a, b, c) - o;
        // The slightly smaller radius keeps a sphere that rests on the surface from counting as
        // overlapping through rounding.
        overlap = overlap || glm::dot(q, q) < r * r * (1.0f - 1e-5f);
    });
    if (overlap) return false;
    float ta, tb;
    // Grown by r, because the centre can be that far outside the terrain when the sphere touches
    // it.
    glm::vec3 lo(-r, T.minH * cell.y - r, -r), hi(w * cell.x + r, T.maxH * cell.y + r, l * cell.z + r);
    if (!Clip(o, d, lo, hi, tMax, ta, tb)) return false;
    // In pieces a few cells long, nearest first.
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Short pieces keep the box under each one small; a long diagonal sweep would otherwise visit
    // the whole rectangle it spans. With cells of 1 and flat = 1, a length of 10 gives 10 / 4,
    // rounded up to 3 pieces. A vertical sweep gets one.
    float pieceLength = flat > 1e-6f ? 4.0f * std::min(cell.x, cell.z) / flat : kInf;
    int pieces = std::clamp(static_cast<int>(std::ceil((tb - ta) / pieceLength)), 1, 1 << 20);
    float best = kInf;
    glm::vec3 bestN(0.0f);
    for (int k = 0; k < pieces; ++k) {
        float s0 = ta + (tb - ta) * static_cast<float>(k) / static_cast<float>(pieces);
        float s1 = k + 1 == pieces ? tb : ta + (tb - ta) * static_cast<float>(k + 1) / static_cast<float>(pieces);
        glm::vec3 p0 = o + d * s0, p1 = o + d * s1;
        forTriangles(glm::min(p0, p1) - rv, glm::max(p0, p1) + rv, [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
            float t;
            glm::vec3 tn;
            if (geom::SweepTriangle(o, d, r, a, b, c, std::min(best, tMax), t, tn) && t < best) best = t, bestN = tn;
        });
        // SweepTriangle tests the whole sweep, so a hit may lie beyond this piece, and a triangle
        // of a later piece could still be nearer. Only a hit within the piece is final.
        if (best <= s1) break;
    }
    if (best > tMax) return false;
    tHit = best;
    n = bestN;
    return true;
}

}  // namespace engine::detail
