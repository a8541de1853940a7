// The interface elements a player can operate right now, as scripts and tests see them: every active,
// interactable button, slider, toggle, dropdown and scroll view on a live canvas whose rectangle shows on
// screen (inside its masks) and takes the pointer at its centre (nothing covers it there).
//
// The console's `widgets` prints them as one line of JSON, in hierarchy order:
//   [{"path": "WindowManager/BuildWindow/Panel/Ok_", "kind": "button", "text": "Confirm",
//     "rect": [x, y, width, height]}, ...]
// path is what `press` takes; rect is the visible part in the pixels `tap` and `drag` take (origin at the
// bottom-left corner, y up); text is the element's own text or the first text inside it. Sliders add
// "value", "min" and "max", toggles "isOn", scroll views "position" ([x, y], 0..1, 1 = top).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/ui/Rect.h"

namespace engine {

class GameObject;

struct WidgetInfo {
    GameObject* object = nullptr;
    std::string path;
    std::string kind;  // "button", "slider", "toggle", "dropdown", "scroll"
    std::string text;
    Rect rect;  // visible part, screen pixels
};

namespace Widgets {

std::vector<WidgetInfo> List();
nlohmann::ordered_json ToJson(const std::vector<WidgetInfo>& widgets);

}  // namespace Widgets
}  // namespace engine
