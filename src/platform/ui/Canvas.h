// Canvases: the roots of interface trees, drawn over the 3D scene on the whole screen, and the
// safe-area panel.
//
// A root canvas (one with no canvas above it) covers the screen. Its size in canvas units is the screen
// size divided by scaleFactor():
//   ConstantPixelSize:   scaleFactor = constantScaleFactor;
//   ScaleWithScreenSize: scaleFactor = 2^lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
//                        (0 matches the width, 1 the height, values between blend them logarithmically);
//                        with turnWithScreen, a screen taller than wide takes the reference turned (its
//                        width and height swapped), so that a portrait window gets a portrait canvas; and
//                        the factor never falls below minScaleFactor (0: no floor), so that text stays
//                        readable in a small window, whose canvas then has fewer units.
// Both times the player's interface scale (Canvas::interfaceScale, 1 = 100 %), so that every root
// canvas grows or shrinks together: its drawing, its hit rectangles and its text sizes (text is drawn
// from the font at the scaled pixel size, so it stays crisp).
// Canvases draw by increasing sortOrder, equal orders in hierarchy order; the event system hits them in
// the opposite order (topmost first). A canvas under another canvas is laid out and drawn as a plain
// element of the outer one (its own sort order and scaling are not used).
//
// Fields are plain: changes are seen at the next layout check (end of frame or next hit test).
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Rect.h"

namespace engine {

class RectTransform;

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
VI_ENUM_MEMBERS(CanvasScaleMode, ConstantPixelSize, ScaleWithScreenSize);

class Canvas : public Component {
    VI_COMPONENT(Canvas)
public:
    int sortOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 1.0f;
    bool turnWithScreen = false;
    float minScaleFactor = 0.0f;

    // The player's interface scale for every root canvas (class-wide; Engine::Reset sets it back to 1).
    // Kept within [MinInterfaceScale, MaxInterfaceScale].
    static constexpr float MinInterfaceScale = 0.75f;
    static constexpr float MaxInterfaceScale = 2.0f;
    static inline float interfaceScale = 1.0f;
    static void SetInterfaceScale(float scale);
    // The interface scale never makes a screen-scaled root canvas shorter or narrower than this many units
    // (0: no limit), so that fixed layouts keep fitting the screen; the game sets them from its layouts'
    // needs. They describe a landscape canvas: a canvas turned with a portrait screen swaps them.
    static inline float minimumScaledHeight = 0.0f;
    static inline float minimumScaledWidth = 0.0f;
    // The interface scale a root canvas uses on the current screen (interfaceScale, limited as above).
    float EffectiveInterfaceScale() const;

    // Screen pixels per canvas unit for the current screen (see above).
    float scaleFactor() const;
    // The same without the player's interface scale.
    float ScreenScale() const;
    // Whether no canvas is above this one.
    bool isRootCanvas() const;
    RectTransform* rectTransform() const;

    // Live (active and enabled) canvases, in the order they became live.
    static const std::vector<Canvas*>& All();
    // Live root canvases in drawing order (bottom first).
    static std::vector<Canvas*> RootsInDrawOrder();

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Engine side: the scale factor used by the last layout.
    float laidOutScale_ = 0.0f;

private:
    // scaleFactor() with what it was worked out from (asked several times a frame of every canvas).
    struct ScaleInputs {
        int screenW = -1, screenH = -1;
        CanvasScaleMode mode{};
        glm::vec2 reference{0.0f};
        float match = 0.0f, constant = 0.0f, floor = 0.0f, interface = 0.0f, minW = 0.0f, minH = 0.0f;
        bool turn = false;
        bool operator==(const ScaleInputs&) const = default;
    };
    ScaleInputs ScaleInputsNow() const;
    mutable ScaleInputs scaleAsked_;
    mutable float scaleAnswer_ = 0.0f;
};

// Keeps its element inside the screen's safe area: sets the anchors to the safe area in screen
// fractions (and the offsets to zero) when it becomes active and whenever the screen or the safe area
// changes.
class SafeArea : public Component {
    VI_COMPONENT(SafeArea)
public:
    // The safe area last applied (pixels).
    Rect applied;
    void Apply();

    static const std::vector<SafeArea*>& All();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
