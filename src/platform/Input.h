// Input: touches with phases, mouse buttons, position and wheel, keys by name, the screen's size and
// safe area, and whether a pointer is over the interface.
//
// Screen coordinates are pixels with the origin at the BOTTOM-LEFT corner of the screen and y pointing
// UP (x right). Backends that receive top-left events convert them (y = height - 1 - row).
//
// Frames: backends (the desktop window, the console, tests) inject events at any time; the input step,
// an engine system that runs before everything else in the frame but scene loading, turns what was
// injected since the previous frame into this frame's state. Per finger, one frame shows one change:
//   Began (the frame the finger went down) -> Moved (a frame in which it moved) or Stationary (one in
//   which it did not) -> Ended or Canceled (the frame it went up) -> gone in the next frame.
// A finger that goes down and up between two frames is therefore Began in one frame and Ended in the
// next, and a move injected together with the release shows as Moved before the Ended frame, so that
// no gesture is lost or merged. Mouse buttons work the same way: a press and a release injected between
// two frames give GetMouseButtonDown in one frame and GetMouseButtonUp in the next.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Rect.h"

namespace engine {

class GameObject;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};       // pixels, bottom-left origin
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
    glm::vec2 rawPosition{0.0f};    // where the finger went down
};

namespace Screen {
// Size of the screen (the window's drawable area) in pixels. Headless default 1920 × 1080.
int width();
int height();
// Pixels per inch (default 160).
float dpi();
// The part of the screen not covered by notches and rounded corners, in pixels (bottom-left origin).
// Follows the full screen until a backend or test sets it.
Rect safeArea();
// For backends and tests. A size of 0 or less is taken as 1.
void SetSize(int width, int height);
void SetDpi(float dpi);
void SetSafeArea(Rect area);
// Moves on whenever the size or the safe area changes (the interface watches it).
unsigned long long version();
}  // namespace Screen

namespace Input {

// ---- state of the current frame
int touchCount();
// Touches of this frame in the order their fingers went down. i outside 0..touchCount()-1 gives a
// default Touch.
Touch GetTouch(int index);
const std::vector<Touch>& touches();

// Buttons: 0 left, 1 right, 2 middle.
bool GetMouseButtonDown(int button);  // went down this frame
bool GetMouseButton(int button);      // is held
bool GetMouseButtonUp(int button);    // went up this frame
glm::vec2 mousePosition();             // pixels, bottom-left origin
glm::vec2 mouseDelta();                // movement since the previous frame
// Wheel movement of this frame (y > 0: away from the user).
glm::vec2 mouseScrollDelta();
// True once a mouse position was injected (a touch-only device has none).
bool mousePresent();

// Keys by name ("escape", "space", "a", "f1", ...; lower case).
bool GetKey(std::string_view name);
bool GetKeyDown(std::string_view name);
bool GetKeyUp(std::string_view name);

// Whether the pointer is over an interface element that takes pointer events (raycast target) on an
// active canvas. pointerId -1 is the mouse; another id is the finger of a touch of this frame (false
// when there is no such touch). Asks the interface's event system at the moment of the call.
bool IsPointerOverUI(int pointerId = -1);
// The interface element selected by the last press (a button, slider, toggle, ...), or null. A press
// outside any selectable element clears it.
GameObject* selectedObject();

// ---- injection (backends, console, tests). Positions in pixels, bottom-left origin.
// Optional marker at the start of one frame's events. Events are queued whether or not it is called;
// the input step of the next frame applies them.
void BeginFrameEvents();
// A finger event: Began for a new finger, Moved/Stationary while it is down, Ended/Canceled to lift it.
void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
void InjectMouseButton(int button, bool down);
void InjectMousePosition(glm::vec2 position);
void InjectScroll(glm::vec2 delta);
void InjectKey(std::string_view name, bool down);

// True while a finger is down or queued (the console picks free finger ids with it).
bool IsFingerInUse(int fingerId);

}  // namespace Input
}  // namespace engine
