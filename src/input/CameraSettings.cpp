/*
 * Moves the camera settings between the settings store and a CameraSettings value. Load accepts a
 * stored value if it passes its check and otherwise keeps the caller's default, while Save writes
 * the values without checking them. CameraTouchControl::ApplySettings passes the scene's values as
 * defaults, so a key that is absent gives the scene's value.
 */
#include "input/CameraSettings.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

// Speeds and distances must be positive and finite; the upper limits only catch nonsense.
float LoadFloat(std::string_view key, float def, float lo, float hi) {
    // A missing key is an ordinary case and gives the default without a warning.
    if (!engine::Settings::HasKey(key)) return def;
    // NAN as the fallback fails the isfinite test below, so it can never pass for a stored number.
    const float v = engine::Settings::GetFloat(key, NAN);
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    engine::Log::Warning("setting {}: expected a number from {} to {}, keeping {}", key, lo, hi, def);
    return def;
}

bool LoadFlag(std::string_view key, bool def) {
    if (!engine::Settings::HasKey(key)) return def;
    // The fallback -1 is neither flag value, so it ends in the warning instead of counting as off.
    const int v = engine::Settings::GetInt(key, -1);
    if (v == 0 || v == 1) return v == 1;
    engine::Log::Warning("setting {}: expected 0 or 1, keeping {}", key, def ? 1 : 0);
    return def;
}

}  // namespace

CameraSettings CameraSettings::Load(const CameraSettings& d) {
    CameraSettings s = d;
    s.moveSpeed = LoadFloat(kMoveSpeed, d.moveSpeed, 0.05f, 20.0f);
    s.rotationSpeed = LoadFloat(kRotateSpeed, d.rotationSpeed, 0.01f, 10.0f);
    s.zoomSpeed = LoadFloat(kZoomSpeed, d.zoomSpeed, 0.05f, 20.0f);
    s.keySpeed = LoadFloat(kKeySpeed, d.keySpeed, 0.05f, 20.0f);
    s.minDistance = LoadFloat(kZoomMin, d.minDistance, 1.0f, 10000.0f);
    s.maxDistance = LoadFloat(kZoomMax, d.maxDistance, 1.0f, 10000.0f);
    // Each end can be in range alone and still cross the other: with defaults 150 and 500, a
    // stored nearest of 600 and no stored farthest gives 600 > 500. Both ends go back together,
    // since restoring just the farthest would leave that range crossed. Equal ends are accepted.
    if (s.minDistance > s.maxDistance) {
        engine::Log::Warning("settings {} ({}) and {} ({}): the nearest zoom is beyond the farthest, keeping {} to {}", kZoomMin,
                             s.minDistance, kZoomMax, s.maxDistance, d.minDistance, d.maxDistance);
        s.minDistance = d.minDistance;
        s.maxDistance = d.maxDistance;
    }
    s.invertPan = LoadFlag(kInvertPan, d.invertPan);
    s.invertRotate = LoadFlag(kInvertRotate, d.invertRotate);
    s.invertZoom = LoadFlag(kInvertZoom, d.invertZoom);
    return s;
}

void CameraSettings::Save() const {
    engine::Settings::SetFloat(kMoveSpeed, moveSpeed);
    engine::Settings::SetFloat(kRotateSpeed, rotationSpeed);
    engine::Settings::SetFloat(kZoomSpeed, zoomSpeed);
    engine::Settings::SetFloat(kKeySpeed, keySpeed);
    engine::Settings::SetFloat(kZoomMin, minDistance);
    engine::Settings::SetFloat(kZoomMax, maxDistance);
    // Written as 1 or 0, the two values LoadFlag accepts.
    engine::Settings::SetInt(kInvertPan, invertPan ? 1 : 0);
    engine::Settings::SetInt(kInvertRotate, invertRotate ? 1 : 0);
    engine::Settings::SetInt(kInvertZoom, invertZoom ? 1 : 0);
}
