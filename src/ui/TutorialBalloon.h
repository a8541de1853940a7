// One speech balloon of the tutorial: a message in the player's language, a "Got it" button that can be
// pressed only after half a second, and optionally what it points at (an interface element, a scene object,
// the building the sequence started with, or the player's latest transformer or producer) and a real
// button the player must press (through a transparent copy laid over it, above the blocker).
#pragma once

#include <string>

#include "platform/GameObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class TutorialBalloon : public engine::Component {
    VI_COMPONENT(TutorialBalloon)
public:
    enum class TrackBuilding : int { FirstTransformer = 0, FirstSolarPanel = 1, None = 2 };
    friend VI_ENUM_MEMBERS(TrackBuilding, FirstTransformer, FirstSolarPanel, None);

    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::Button> button;
    std::string ptbr_Text, es_Text, en_Text;
    bool setOnScript = false;     // follows the object its sequence was started with
    bool isInScreenSpace = false;  // the tracked object is an interface element
    engine::Ref<engine::GameObject> trackObject;
    std::string trackPath;  // what to follow in another part of the scene, found when the balloon shows
    TrackBuilding trackBuilding = TrackBuilding::None;
    bool connectionTap = false;  // the button taps the tracked building in connection mode
    engine::Ref<engine::Button> forceButton;
    std::string forcePath;  // the button to press in another part of the scene, found when the balloon shows
    bool checkSucessPlace = false;  // the forced confirm advances only once the placement was accepted
    bool lockBackgroundTap = true;  // keep the blocker on while this balloon shows
    bool blockBuildingTaps = false;  // taps on buildings open nothing while this balloon shows

    engine::Ref<engine::Button> tmpBtn;  // the transparent copy of forceButton
    float waitTime = 0.0f;

    static constexpr float kButtonDelay = 0.5f;
    bool ButtonReady() const;
    std::string Message() const;

    void NextBalloon();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Follow();
    void FitToText();
    void PlaceCopy();
    // Points the balloon's button at the tracked building: a tap (or connection tap) on it. No building
    // of that kind yet: no pointing and no tap, the button only goes on.
    void TrackPlayersBuilding();
    bool started_ = false;
    float designWidth_ = 0.0f;  // the width the balloon was made with
};
