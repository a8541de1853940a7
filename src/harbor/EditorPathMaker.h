// Ship paths: point lists read from the path files under "Paths/" (tools/make_ship_paths.py draws and
// writes them), and the routine that moves an object along one, point by point.
//
// A path file is little-endian: int32 N (the number of floats that follow, three a point), a one-byte
// loop flag, then the N floats x, y, z point after point. The files are part of the game's content: a
// missing one, a negative N or one that is not a multiple of 3, or a file shorter than its N says, is a
// content error naming the file.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Routine.h"

class EditorPathMaker {
public:
    struct PathData {
        std::vector<glm::vec3> data;  // the points in order, world coordinates
        bool loop = false;             // the file's flag, kept; the movement does not loop
        int32_t currentPos = 0;        // the last point the moving object has reached

        // Moves obj along the path from point startPos, at speed (units a second), easing its heading
        // towards each next point by turn (a factor a second). The routine lives on host.
        engine::RoutineHandle StartMoving(engine::Component& host, engine::Ref<engine::GameObject> obj, float moveSpeed,
                                          float turnSpeed, int32_t startPos = 0);
        int32_t GetMaxPos() const { return static_cast<int32_t>(data.size()) - 1; }
        int32_t GetCurrentPos() const { return currentPos; }
        // The length of the polyline through the points.
        float Length() const;
    };

    // The resource "Paths/" + fileName. Throws engine::ContentError naming the file.
    static PathData LoadPathFile(std::string_view fileName);
    // A path file's bytes; `file` names it in the error (engine::ContentError).
    static PathData Parse(std::span<const uint8_t> bytes, std::string_view file);
    // The bytes of a path file for these points.
    static std::vector<uint8_t> Write(const PathData& path);
};
