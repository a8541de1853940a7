/*
 * Translates SDL events into the engine's Input calls and keeps Screen's size and DPI in step with
 * the window. HandleEvent converts positions to bottom-left pixels and also reports the left mouse
 * button as a touch. It records the held keys and live touches, and ReleaseAll uses those records
 * to end everything on focus loss or shutdown. EndEvents handles size changes separately from the
 * events.
 */
#include "platform/desktop/DesktopInput.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/Input.h"

namespace engine::desktop {

namespace {
std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    // The cast matters because tolower is undefined for negative char values. "Left Shift" becomes
    // "left shift".
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// SDL's order is left, middle, right, while the engine uses 0 left, 1 right, 2 middle. Other
// buttons give -1 and are dropped by the caller.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

void DesktopInput::Init(SDL_Window* window) { window_ = window; }

void DesktopInput::Shutdown() {
    ReleaseAll();
    window_ = nullptr;
}

void DesktopInput::BeginFrame() { Input::BeginFrameEvents(); }

// Scales window units to drawable pixels and flips y. With a 1280 × 720 window and a 2560 × 1440
// drawable, (100, 50) becomes (200, 1339).
glm::vec2 DesktopInput::ToPixels(int windowX, int windowY, int dw, int dh) const {
    int ww = dw, wh = dh;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    // Input has its origin at the bottom-left corner, y up.
    return {static_cast<float>(windowX) * sx, static_cast<float>(dh) - 1.0f - static_cast<float>(windowY) * sy};
}

// Finds the lowest touch id that is not used by Input, the mouse or a tracked finger, so a mouse
// touch and real touches never share one.
int DesktopInput::FreeFinger() const {
    for (int id = 0;; ++id) {
        if (Input::IsFingerInUse(id) || id == mouseFinger_) continue;
        bool taken = false;
        for (auto& [k, v] : fingers_) taken = taken || v == id;
        if (!taken) return id;
    }
}

void DesktopInput::HandleEvent(const SDL_Event& e, int dw, int dh) {
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of touches; the finger cases handle those, so
            // passing them on would report each touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_ = ToPixels(e.motion.x, e.motion.y, dw, dh);
            Input::InjectMousePosition(mouse_);
            if (mouseFinger_ >= 0) Input::InjectTouch(mouseFinger_, TouchPhase::Moved, mouse_);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const int b = ButtonIndex(e.button.button);
            if (b < 0) break;
            mouse_ = ToPixels(e.button.x, e.button.y, dw, dh);
            // The position goes first, so the button change is reported at the place of the click.
            Input::InjectMousePosition(mouse_);
            Input::InjectMouseButton(b, down);
            if (b == 0) {
                // The left button is also the first touch.
                if (down && mouseFinger_ < 0) {
                    mouseFinger_ = FreeFinger();
                    Input::InjectTouch(mouseFinger_, TouchPhase::Began, mouse_);
                } else if (!down && mouseFinger_ >= 0) {
                    Input::InjectTouch(mouseFinger_, TouchPhase::Ended, mouse_);
                    mouseFinger_ = -1;
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            // Undoes the system's reversed scrolling, so the sign is the same on every setup.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            Input::InjectScroll({static_cast<float>(e.wheel.x), y});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions with y down: y = 0.25 at a height of 720
            // becomes 539.
            const glm::vec2 p(e.tfinger.x * static_cast<float>(dw), (1.0f - e.tfinger.y) * static_cast<float>(dh) - 1.0f);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) break;
                int id = FreeFinger();
                fingers_[e.tfinger.fingerId] = id;
                Input::InjectTouch(id, TouchPhase::Began, p);
            } else if (it != fingers_.end()) {
                // The last report still needs the engine id, so the entry is erased only
                // afterwards.
                Input::InjectTouch(it->second, e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, p);
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Auto-repeat is dropped, so holding a key gives a single press.
            if (down && e.key.repeat) break;
            keysDown_[e.key.keysym.sym] = down;
            Input::InjectKey(KeyName(e.key.keysym.sym), down);
            break;
        }
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus may not arrive here, which
            // would leave keys and buttons stuck down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        default: break;
    }
}

void DesktopInput::EndEvents(int dw, int dh) {
    // Compared with the engine's values: Engine::Reset puts the headless default back.
    if (dw != Screen::width() || dh != Screen::height() || dw != lastWidth_ || dh != lastHeight_) {
        Screen::SetSize(dw, dh);
        if (window_) {
            float ddpi = 0.0f;
            if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) {
                int ww = dw, wh = dh;
                SDL_GetWindowSize(window_, &ww, &wh);
                // Scales the display's DPI by drawable pixels per window unit: 110 with a factor
                // of 2 gives 220.
                Screen::SetDpi(ddpi * (ww > 0 ? static_cast<float>(dw) / ww : 1.0f));
            }
        }
        lastWidth_ = dw;
        lastHeight_ = dh;
    }
}

// Touches are canceled rather than ended, so the engine can tell an interruption from a lifted
// finger. Calling it with nothing held sends nothing.
void DesktopInput::ReleaseAll() {
    if (mouseFinger_ >= 0) {
        Input::InjectTouch(mouseFinger_, TouchPhase::Canceled, mouse_);
        mouseFinger_ = -1;
    }
    for (auto& [sdl, id] : fingers_) Input::InjectTouch(id, TouchPhase::Canceled, mouse_);
    fingers_.clear();
    for (int b = 0; b < 3; ++b)
        if (Input::GetMouseButton(b)) Input::InjectMouseButton(b, false);
    // Released keys stay in the map as false, so only those still down are reported.
    for (auto& [key, down] : keysDown_)
        if (down) Input::InjectKey(KeyName(key), false);
    keysDown_.clear();
}

}  // namespace engine::desktop
