// The power-flow view, switched from the left menu: every cable drawn in the colour of what its sender
// carried in the last tick against its capacity — idle (nothing), working, overloaded (energy left
// waiting beyond the capacity) — in sky blue, yellow and vermilion (told apart by every kind of colour
// vision; overloaded cables are also drawn wider, and all of them wider from afar), with the amount in a small label next to each cable
// while the camera is close. A sender splits what it sends equally over its linked outputs, so each
// cable carried the sender's sent energy of the tick divided by its linked outputs.
//
// Off, the component is disabled: it costs nothing, and the cables have their ordinary look.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"

namespace engine {
class LineRenderer;
class Material;
class Text;
}  // namespace engine

class GenericEnergyTechnology;

class PowerFlowView : public engine::Component {
    VI_COMPONENT(PowerFlowView)
public:
    enum class Flow : uint8_t { Idle = 0, Working = 1, Overloaded = 2 };

    // Scene fields.
    engine::Ref<engine::GameObject> toggleButton;  // the left menu's button
    engine::Ref<engine::GameObject> labelsParent;  // screen-space parent of the amount labels
    float labelDistance = 140.0f;                  // labels show while the camera is nearer to a cable

    // What one cable carried in the last tick.
    struct CableFlow {
        engine::Ref<engine::LineRenderer> line;
        float amount = 0.0f;
        Flow flow = Flow::Idle;
        glm::vec3 middle{0.0f};
    };

    bool shown() const { return enabled(); }
    void SetShown(bool on);
    void Toggle() { SetShown(!shown()); }
    // The flows of the last sampled tick (tests and the state).
    const std::vector<CableFlow>& Flows() const { return flows_; }
    static glm::vec4 ColourOf(Flow flow);
    // Re-reads what every sender sent since the last sample (done once per tick while shown).
    void Sample();
    // Colours the cables and places the labels for the current camera (every frame while shown).
    void Draw();

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Restore();
    engine::Text* LabelAt(size_t i);
    std::vector<CableFlow> flows_;
    std::unordered_map<const GenericEnergyTechnology*, float> lastSent_;  // TotalEnergySent at the last sample
    uint64_t sampledTick_ = UINT64_MAX;
    std::vector<engine::Ref<engine::Text>> labels_;
    // What each label shows, so that a frame touches only what changed.
    struct Label {
        bool active = false;
        Flow flow = Flow::Idle;
        float amount = -1.0f;
        glm::vec2 at{-1.0f};
    };
    std::vector<Label> shown_;
    glm::vec4 buttonColour_{1.0f};  // the toggle's own background, while the view is on
};
