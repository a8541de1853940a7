// The player's camera settings in the settings store: speeds, the zoom range and inversions. The scene's
// values are the defaults; the options window changes them (Save) and the camera applies them
// (CameraTouchControl::ApplySettings).
#pragma once

#include <string_view>

struct CameraSettings {
    static constexpr std::string_view kMoveSpeed = "Camera_MoveSpeed";      // float: 1 keeps the ground under the finger
    static constexpr std::string_view kRotateSpeed = "Camera_RotateSpeed";  // float: degrees per pixel of drag
    static constexpr std::string_view kZoomSpeed = "Camera_ZoomSpeed";      // float: 1 = a pinch scales the distance as the fingers' spread
    static constexpr std::string_view kKeySpeed = "Camera_KeySpeed";        // float: arrow-key pan, zoom distances per second
    static constexpr std::string_view kZoomMin = "Camera_ZoomMin";          // float: nearest zoom distance
    static constexpr std::string_view kZoomMax = "Camera_ZoomMax";          // float: farthest zoom distance
    static constexpr std::string_view kInvertPan = "Camera_InvertPan";      // int 0/1: drag moves the camera, not the ground
    static constexpr std::string_view kInvertRotate = "Camera_InvertRotate";  // int 0/1: turning drags reversed
    static constexpr std::string_view kInvertZoom = "Camera_InvertZoom";    // int 0/1: the wheel zooms the other way

    float moveSpeed = 1.0f;
    float rotationSpeed = 0.25f;
    float zoomSpeed = 1.0f;
    float keySpeed = 1.2f;
    float minDistance = 150.0f;
    float maxDistance = 500.0f;
    bool invertPan = false;
    bool invertRotate = false;
    bool invertZoom = false;

    // The stored values, each missing or unusable one (not a number, out of its range, a zoom range that
    // is empty) replaced by the one in defaults, with a warning naming the key.
    static CameraSettings Load(const CameraSettings& defaults);
    // Writes every value to the store (flushed with the other settings).
    void Save() const;
};
