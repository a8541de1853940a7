/*
 * Builds the reservoir's water strip once, at Start, from scene markers. Start gathers the wall's
 * place, its heading and the course markers into a Shape in world x, z; Points walks that course
 * in equal steps and lays rows of points across it; Build turns the rows into a mesh in the
 * component's local frame. Points and Build share no state beyond the Shape, so both have to
 * derive the same row width from it.
 */
#include "world/ReservoirSurface.h"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "platform/Render.h"

namespace {

// Yaw 0 gives (0, 1), which is +z, and yaw 90 gives (1, 0), which is +x: sine goes to x and cosine
// to z.
glm::vec2 Heading(float yawDegrees) {
    const float a = glm::radians(yawDegrees);
    return {std::sin(a), std::cos(a)};
}

// To the right of a heading on the ground (x, z): the wall's left-to-right axis for the wall's heading.
glm::vec2 Right(glm::vec2 along) { return {along.y, -along.x}; }

}  // namespace

std::vector<glm::vec3> ReservoirSurface::Points(const Shape& shape) {
    const glm::vec2 upstream = Heading(shape.damYaw);
    // The course from the wall upstream: the markers that lie upstream of the wall's line, nearest first.
    std::vector<glm::vec2> line{shape.damPosition};
    // Markers come upstream first, so reading them backwards starts near the wall. A marker must
    // lie more than 1 unit upstream of the wall, and may fall back less than 1 unit from the last
    // one taken.
    for (auto it = shape.course.rbegin(); it != shape.course.rend(); ++it)
        if (glm::dot(*it - shape.damPosition, upstream) > 1.0f && glm::dot(*it - line.back(), upstream) > -1.0f) line.push_back(*it);
    // The walk below needs at least one segment; with no usable marker the strip runs straight
    // upstream from the wall.
    if (line.size() < 2) line.push_back(shape.damPosition + upstream * shape.length);

    const float step = std::max(shape.step, 0.1f);
    const int across = std::clamp(shape.across, 1, 64);
    // Rounded up so the rows cover the whole length: 110 at step 2 gives 55 steps, hence 56 rows
    // of points, and 9 points in each at 8 cells across.
    const int rows = std::max(1, static_cast<int>(std::ceil(shape.length / step)));
    std::vector<glm::vec3> points;
    points.reserve(static_cast<size_t>((rows + 1) * (across + 1)));
    size_t segment = 0;
    float into = 0.0f;  // how far along the current segment
    glm::vec2 at = shape.damPosition;
    for (int row = 0; row <= rows; ++row) {
        const float s = std::min(static_cast<float>(row) * step, shape.length);
        if (row > 0) {
            // On along the course by one step (past its last marker, straight on).
            float left = step;
            // One step may span several short segments. With 9 of 10 units used and a step of 2, 1
            // unit finishes the segment and the other is spent on the next. The last segment never
            // hands over, so into grows past its span and the walk goes straight on.
            while (left > 0.0f) {
                const glm::vec2 a = line[std::min(segment, line.size() - 2)], b = line[std::min(segment + 1, line.size() - 1)];
                const float span = glm::distance(a, b);
                if (segment + 2 < line.size() && into + left > span) {
                    left -= span - into;
                    into = 0.0f;
                    ++segment;
                    continue;
                }
                into += left;
                at = a + (b - a) / std::max(span, 1e-4f) * into;
                left = 0.0f;
            }
        }
        const glm::vec2 a = line[std::min(segment, line.size() - 2)], b = line[std::min(segment + 1, line.size() - 1)];
        const glm::vec2 tangent = glm::normalize(b - a);
        // Square to the wall at the wall, square to the course a little way up.
        const float blend = glm::smoothstep(0.0f, 3.0f * shape.halfWidth, s);
        // With a halfWidth of 14 the turn from the wall's axis to the course's is complete 42
        // units upstream.
        const glm::vec2 across2 = glm::normalize(glm::mix(Right(upstream), Right(tangent), blend));
        const float sinkFrom = shape.length - shape.sinkLength;
        // With the default sizes sinking starts at 80, reaches 5 at 95 and the full 10 at 110. A
        // sinkLength of 0 must skip smoothstep, whose two edges would then coincide.
        const float depth = shape.sinkLength > 0.0f ? shape.sink * glm::smoothstep(sinkFrom, shape.length, s) : 0.0f;
        for (int j = 0; j <= across; ++j) {
            const float offset = (-1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(across)) * shape.halfWidth;
            const glm::vec2 p = at + across2 * offset;
            // The middle value is a height relative to the lake's level, not a world y; Build
            // relies on that.
            points.push_back({p.x, -kUnderRiver - depth, p.y});
        }
    }
    return points;
}

std::shared_ptr<engine::Mesh> ReservoirSurface::Build(const Shape& shape, const engine::Transform& frame) {
    const std::vector<glm::vec3> points = Points(shape);
    // Must repeat the clamp in Points: a different width would split the flat point list into
    // wrong rows.
    const uint32_t row = static_cast<uint32_t>(std::clamp(shape.across, 1, 64) + 1);
    const uint32_t rows = static_cast<uint32_t>(points.size()) / row;
    auto mesh = std::make_shared<engine::Mesh>();
    const glm::vec3 origin = frame.position();
    for (uint32_t i = 0; i < points.size(); ++i) {
        const glm::vec3& p = points[i];
        // Only x and z are taken from the transform. The point is put at the frame's own height
        // for it, and y is then overwritten with the height relative to the lake, so the mesh
        // rises and falls with its object.
        glm::vec3 local = frame.InverseTransformPoint({p.x, origin.y, p.z});
        local.y = p.y;
        mesh->positions.push_back(local);
        mesh->normals.push_back({0.0f, 1.0f, 0.0f});
        mesh->colors.push_back(glm::vec4(1.0f));
        mesh->uvs.push_back({static_cast<float>(i % row) / static_cast<float>(row - 1),
                             static_cast<float>(i / row) / static_cast<float>(std::max(rows - 1, 1u))});
    }
    // Rows run upstream, points left to right: the same turn as a flat grid's, facing up.
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t j = 0; j + 1 < row; ++j) {
            // a and b lie on the row nearer the wall, c and d on the next one upstream. With 9
            // points in a row, cell r = 1, j = 2 has corners 11, 12, 20 and 21.
            const uint32_t a = r * row + j, b = a + 1, c = a + row, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, d, a, d, b});
        }
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

void ReservoirSurface::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("course", course);
    v("damSite", damSite);
    v("halfWidth", halfWidth);
    v("length", length);
    v("step", step);
    v("across", across);
    v("sinkLength", sinkLength);
    v("sink", sink);
}

// A missing damSite leaves the wall at the origin facing +z, and a missing course gives a straight
// strip. The fields are read here once, so changing them later does not reshape the mesh.
void ReservoirSurface::Start() {
    Shape shape;
    if (const engine::GameObject* site = damSite.Get()) {
        const glm::vec3 p = site->transform().position();
        shape.damPosition = {p.x, p.z};
        shape.damYaw = site->transform().eulerAngles().y;
    }
    if (const engine::GameObject* markers = course.Get())
        for (int i = 0; i < markers->transform().childCount(); ++i) {
            const glm::vec3 p = markers->transform().GetChild(i)->position();
            shape.course.push_back({p.x, p.z});
        }
    shape.halfWidth = halfWidth;
    shape.length = length;
    shape.step = step;
    shape.across = across;
    shape.sinkLength = sinkLength;
    shape.sink = sink;
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
    filter->SetMesh(Build(shape, transform()));
}
