/*
 * Reads and writes ship path files, and moves an object along the points a frame at a time.
 * LoadPathFile finds the file and hands its bytes to Parse, which checks every size before it
 * copies; Write produces the same layout. StartMoving starts the Follow routine on a host
 * component. That routine keeps a plain pointer to the PathData and reports through its
 * currentPos, so the PathData must stay at its address, with its points unchanged, until the
 * routine ends.
 */
#include "harbor/EditorPathMaker.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>

#include "platform/Content.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace {

constexpr float kReached = 0.1f;  // a point this close counts as reached

// The rotation whose forward (+z) looks along dir (the identity for no direction).
glm::quat Facing(glm::vec3 dir) {
    // A vector shorter than about 0.000001 has no usable direction, and normalizing it would
    // divide by almost zero.
    if (glm::dot(dir, dir) < 1e-12f) return glm::quat(1, 0, 0, 0);
    dir = glm::normalize(dir);
    const float yaw = std::atan2(dir.x, dir.z);
    // The sign is negative because a positive turn about x tips +z downwards: a dir of (0, 1, 0)
    // gives -90 degrees, which points forward up. The clamp keeps a rounding error past 1 from
    // making asin return NaN.
    const float pitch = -std::asin(std::clamp(dir.y, -1.0f, 1.0f));
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

engine::Routine Follow(EditorPathMaker::PathData* path, engine::Ref<engine::GameObject> obj, float speed, float turn,
                       int32_t startPos) {
    const int32_t count = static_cast<int32_t>(path->data.size());
    // An empty path ends here too, since startPos 0 is not below a count of 0.
    if (startPos < 0 || startPos >= count) co_return;
    if (engine::GameObject* o = obj.Get()) o->transform().SetPosition(path->data[startPos]);
    path->currentPos = startPos;
    // The first pass is for the start point itself: the object already stands there, so the inner
    // loop is skipped and the next leg begins in the same frame.
    for (int32_t i = startPos; i < count; ++i) {
        engine::GameObject* o = obj.Get();
        if (!o) co_return;
        const glm::vec3 target = path->data[i];
        const glm::quat heading = Facing(target - o->transform().position());
        float distance = glm::distance(o->transform().position(), target);
        while (distance > kReached) {
            const float dt = engine::Time::deltaTime();
            const glm::vec3 at = o->transform().position();
            // The step is capped at what is left, so the object cannot overshoot: at speed 5 and a
            // frame of 0.1 s it moves 0.5, but only 0.3 when 0.3 remains.
            const float step = std::min(dt * speed, distance);
            const glm::vec3 next = at + (target - at) / distance * step;
            // Turns by a share of the remaining angle: a turn of 2 and a frame of 0.05 s close a
            // tenth of it. The clamp stops a long frame from turning past the heading.
            const glm::quat turned = glm::slerp(o->transform().rotation(), heading, std::clamp(dt * turn, 0.0f, 1.0f));
            o->transform().SetPositionAndRotation(next, turned);
            distance = glm::distance(next, target);
            co_await engine::NextFrame();
            // The object may have been destroyed during the wait, so the reference is resolved
            // again before each use.
            o = obj.Get();
            if (!o) co_return;
        }
        path->currentPos = i;
    }
    co_await engine::NextFrame();
}

}  // namespace

engine::RoutineHandle EditorPathMaker::PathData::StartMoving(engine::Component& host, engine::Ref<engine::GameObject> obj,
                                                             float moveSpeed, float turnSpeed, int32_t startPos) {
    return host.StartRoutine(Follow(this, obj, moveSpeed, turnSpeed, startPos));
}

float EditorPathMaker::PathData::Length() const {
    float total = 0.0f;
    // Starts at the second point, so a path of no points or one has length 0.
    for (size_t i = 1; i < data.size(); ++i) total += glm::distance(data[i - 1], data[i]);
    return total;
}

EditorPathMaker::PathData EditorPathMaker::Parse(std::span<const uint8_t> bytes, std::string_view file) {
    if (bytes.size() < 5)
        throw engine::ContentError(fmt::format("{}: a path file holds at least its count and loop flag (5 bytes), it has {}", file,
                                               bytes.size()));
    int32_t n = 0;
    std::memcpy(&n, bytes.data(), 4);
    if (n < 0 || n % 3 != 0)
        throw engine::ContentError(fmt::format("{}: the count of floats must be a multiple of 3 and not negative, got {}", file, n));
    // Widened to size_t before multiplying, so a huge count cannot overflow. Two points are 6
    // floats and need 5 + 24 = 29 bytes; bytes beyond that are ignored.
    const size_t need = 5 + 4 * static_cast<size_t>(n);
    if (bytes.size() < need)
        throw engine::ContentError(fmt::format("{}: {} floats need {} bytes, the file has {}", file, n, need, bytes.size()));
    PathData path;
    path.loop = bytes[4] != 0;
    path.data.resize(static_cast<size_t>(n) / 3);
    for (size_t k = 0; k < path.data.size(); ++k) {
        float xyz[3];
        std::memcpy(xyz, bytes.data() + 5 + 12 * k, 12);
        // A NaN or infinite coordinate would spread through the distance arithmetic in Follow.
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
            throw engine::ContentError(fmt::format("{}: point {} is not a finite position", file, k));
        path.data[k] = {xyz[0], xyz[1], xyz[2]};
    }
    return path;
}

std::vector<uint8_t> EditorPathMaker::Write(const PathData& path) {
    std::vector<uint8_t> out(5 + 12 * path.data.size());
    const int32_t n = static_cast<int32_t>(3 * path.data.size());
    std::memcpy(out.data(), &n, 4);
    out[4] = path.loop ? 1 : 0;
    // Copies each point as three packed floats, the layout Parse reads back.
    for (size_t k = 0; k < path.data.size(); ++k) std::memcpy(out.data() + 5 + 12 * k, &path.data[k], 12);
    return out;
}

EditorPathMaker::PathData EditorPathMaker::LoadPathFile(std::string_view fileName) {
    const std::string resource = "Paths/" + std::string(fileName);
    const std::optional<std::string> file = engine::Resources::ResolvePath(resource, {".bytes"}, false);
    if (!file) throw engine::ContentError(fmt::format("path \"{}\": no file \"{}.bytes\" under {}", resource, resource,
                                                      engine::Resources::Root()));
    const std::optional<std::vector<uint8_t>> bytes = engine::Resources::ReadFile(*file);
    const std::string shown = engine::Resources::DisplayPath(*file);
    if (!bytes) throw engine::ContentError(fmt::format("{}: cannot be read", shown));
    return Parse(*bytes, shown);
}
