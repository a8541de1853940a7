/*
 * Stretches a panel over the display's safe area by writing the area's pixel rectangle as anchor
 * fractions, and does so again only when that rectangle has changed.
 */
#include "ui/ScreenNotch.h"

#include "platform/Content.h"
#include "platform/Input.h"
#include "platform/Log.h"


engine::Rect ScreenNotch::GetSafeArea() { return engine::Screen::safeArea(); }

void ScreenNotch::Awake() {
    Panel = engine::RectTransform::Of(gameObject());
    if (!Panel) Panel = gameObject()->AddComponent<engine::RectTransform>();
    Refresh();
}

void ScreenNotch::Update() { Refresh(); }

void ScreenNotch::Refresh() {
    const engine::Rect area = GetSafeArea();
    if (area != LastSafeArea) ApplySafeArea(area);
}

// On a 1000 x 2000 screen an area at x=0, y=100, 1000 wide and 1800 high gives the anchors (0,
// 0.05) and (1, 0.95).
void ScreenNotch::ApplySafeArea(engine::Rect area) {
    LastSafeArea = area;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    if (engine::RectTransform* panel = Panel.Get())
        panel->SetAnchors({area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h});
    engine::Log::Info("New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}", name(), area.x,
                      area.y, area.width, area.height, engine::Screen::width(), engine::Screen::height());
}
