// The loading screen, in the scene the application opens first: where the game starts. Three seconds
// after it is first enabled it loads map 1 and the game scene on top, applies the save file, lets the
// economy run (LoadingGame false), runs the game-over check and hides itself. The same path runs again
// after a restart from the game-over window (the current map index is -1 again).
//
// Map travel: TravelToMap fades the screen in, keeps the standing trees and rocks of the map being left,
// unloads its scene, loads the destination's, places the camera for it, sets the current map and fades
// out. A destination that does not load brings the old map back, with an error notification.
#pragma once

#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class Camera;
class CanvasGroup;
class RectTransform;
class Slider;
class Text;
}  // namespace engine

class LoadGame : public engine::Component {
    VI_COMPONENT(LoadGame)
public:
    // True from program start until the first load has finished.
    static bool LoadingGame;

    engine::Ref<engine::RectTransform> rotor;     // spins while the screen is shown
    engine::Ref<engine::RectTransform> gameLogo;  // grows slightly
    engine::Ref<engine::Text> loadingText;        // "Loading", "Loading.", …
    engine::Ref<engine::Slider> progressBar;      // 0 … 1
    engine::Ref<engine::Camera> loadCamera;       // the camera while nothing else is loaded
    engine::Ref<engine::CanvasGroup> canvasGroup;  // the screen's fader; taken from this object if not set
    bool loadingTravel = false;
    bool isloading = false;

    bool IsLoading() const { return isloading; }
    // Starts the first load.
    void LoadLevel();
    // The map swap of a trip (the heliport's journey waits while isloading).
    void TravelToMap(int index);
    // The progress bar's value (0 without a bar).
    float Progress() const;
    // Fades a group's alpha toward target over time seconds.
    static engine::Routine smoothCanvasGroup(engine::Ref<engine::CanvasGroup> group, float target, float time);

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;

    static void ResetStatics();

private:
    engine::Routine Load();
    engine::Routine loadTravel(int index);
    engine::Routine smoothLoadTravel(int index);
    // Loads a map scene in place of none, the progress bar going from `from` to 1; false when it failed.
    engine::Routine LoadMap(int index, float from, bool* loaded);
    engine::Routine Begin();
    engine::Routine Rotor();
    engine::Routine Logo();
    engine::Routine Text();
    void SetProgress(float value);
};
