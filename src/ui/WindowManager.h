// The full-size windows of the screen canvas: the children of the manager's object, addressed by child
// index. One window is open at a time and slides in from the right (one second); the confirmation window
// (index 4) opens on top of another window; menu presses are debounced for 0.3 s; BlockSwitch keeps the
// open window while an operation runs (placing a building, choosing a cable partner).
//
// Windows 3 (the build window) and 6 (the connection window) are side panels: they slide between
// (0, 50) closed and (-1870, 50) open instead (their rectangles are laid out for that, see
// assets/Templates/UI/WindowManager.json).
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "platform/Routine.h"
#include "platform/ui/RectTransform.h"

class TapOnObject;

class WindowManager : public engine::Component {
    VI_COMPONENT(WindowManager)
public:
    static constexpr int BuildWindowIndex = 3;
    static constexpr int ConfirmationWindowIndex = 4;
    static constexpr int ConnectionWindowIndex = 6;
    static constexpr float DebounceSeconds = 0.3f;
    static constexpr glm::vec2 SidePanelOpen{-1870.0f, 50.0f};
    static constexpr glm::vec2 SidePanelClosed{0.0f, 50.0f};

    // Scene fields.
    engine::Ref<engine::RectTransform> CanvasRoot;  // its width is the distance a window slides (default:
                                                    // the rectangle of the canvas the manager is in)
    bool BlockSwitch = false;   // Display and CloseAll do nothing while set
    bool DisableOnClose = true; // a closed window goes inactive at the end of its slide

    // Run-time state.
    std::vector<engine::Ref<engine::RectTransform>> windows;  // the children at start, in child order
    int currentOpenWindow = -1;
    bool confirmationWindowOpen = false;
    bool CanPress = true;  // false during the debounce after each Display
    std::vector<engine::RoutineHandle> Animating;  // the slide of each window
    engine::Ref<TapOnObject> tapWindow;            // the tap component: closes the building panel

    // Opens window index, or closes it when it is the open one. While the confirmation window is open,
    // only the confirmation window itself can be (re)opened: other presses just start the debounce.
    void Display(int index);
    // Closes the open window (not the confirmation window).
    void CloseAll();
    // Closes the confirmation window; the window beneath it stays open (and tracked as the open one).
    void CloseConfirmationWindow();
    void BlockWindows(bool block) { BlockSwitch = block; }

    // The debounce: CanPress false for 0.3 s.
    engine::Routine wait();
    // One window's slide (one second, easing out).
    engine::Routine AnimateWindow(bool open, int index);

    // Where a window rests open or closed.
    glm::vec2 OpenPosition(int index) const;
    glm::vec2 ClosedPosition(int index) const;
    float CanvasWidth() const;
    static bool IsSidePanel(int index) { return index == BuildWindowIndex || index == ConnectionWindowIndex; }
    bool IsValidIndex(int index) const { return index >= 0 && index < static_cast<int>(windows.size()); }
    bool IsAnimating(int index) const;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    // The scene's window manager (engine::SceneService<WindowManager>) while enabled. The debounce stops
    // with the object: presses are allowed again.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Slide(bool open, int index);
    void StopSlide(int index);
    void StartDebounce();
    void CloseBuildingPanel();
};
