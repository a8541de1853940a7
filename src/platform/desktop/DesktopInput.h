// SDL events into the engine's input model (Input.h): real touches, the mouse as desktop players expect
// it (the left button is also the first touch, so a left drag is a one-finger drag; the wheel and the
// right and middle buttons stay the mouse's own, for the game to zoom and turn with), keys by lower-case
// name, and the screen's size.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>

namespace engine::desktop {

class DesktopInput {
public:
    void Init(SDL_Window* window);
    void Shutdown();
    // Before the frame's events.
    void BeginFrame();
    // One event; the drawable size maps window coordinates to pixels.
    void HandleEvent(const SDL_Event& e, int drawableWidth, int drawableHeight);
    // After the frame's events: the screen size.
    void EndEvents(int drawableWidth, int drawableHeight);
    // Lifts every held finger, button and key (focus lost: nothing stays stuck).
    void ReleaseAll();

private:
    glm::vec2 ToPixels(int windowX, int windowY, int drawableWidth, int drawableHeight) const;
    int FreeFinger() const;

    SDL_Window* window_ = nullptr;
    glm::vec2 mouse_{0.0f};
    int mouseFinger_ = -1;                        // the finger the left button drives, -1 when up
    std::unordered_map<int64_t, int> fingers_;    // SDL finger id -> engine finger id
    int lastWidth_ = 0, lastHeight_ = 0;
    std::unordered_map<int, bool> keysDown_;      // SDL keycode -> held
};

}  // namespace engine::desktop
