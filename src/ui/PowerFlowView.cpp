/*
 * Recolours the cables by what their senders put out and hangs amount labels beside the near ones.
 * Once per completed tick, Sample compares each sender's running total with the one it saw before
 * and fills flows_ with one entry per linked cable. Draw then reads flows_ each frame, since
 * widths and labels depend on the camera. Switching goes through the component's enabled state,
 * and disabling it runs Restore, which needs flows_ to know which cables to reset. labels_ and
 * shown_ grow together and share their indices.
 */
#include "ui/PowerFlowView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/GenericEnergyTechnology.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/Render.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// Restore writes this back, so it must match the width that cables have outside this view.
constexpr float kCableWidth = 0.3f;  // the ordinary cable's width multiplier
// Growth is proportional from here: twice this distance doubles the width, and at 300 the factor
// reaches its limit of 5.
constexpr float kWidenFrom = 60.0f;  // camera distance beyond which flow lines grow wider
constexpr float kWidenMost = 5.0f;
const glm::vec4 kButtonOn{0.55f, 0.45f, 0.08f, 0.95f};  // the toggle's background while the view is on

// Made once on first use and shared by the cables in the same state, so Draw can compare pointers
// to see whether a cable needs a change. The flow's number is the index, so the order must follow
// the enum.
const std::shared_ptr<engine::Material>& FlowMaterial(PowerFlowView::Flow flow) {
    static const std::shared_ptr<engine::Material> materials[] = {
        [] { auto m = engine::Material::Make(PowerFlowView::ColourOf(PowerFlowView::Flow::Idle), "Flow Idle"); m->unlit = true; return m; }(),
        [] { auto m = engine::Material::Make(PowerFlowView::ColourOf(PowerFlowView::Flow::Working), "Flow Working"); m->unlit = true; return m; }(),
        [] { auto m = engine::Material::Make(PowerFlowView::ColourOf(PowerFlowView::Flow::Overloaded), "Flow Overloaded"); m->unlit = true; return m; }(),
    };
    return materials[static_cast<size_t>(flow)];
}

// A label's plate: the text's parent.
engine::GameObject* PlateOf(engine::Text* label) { return label->transform().parent()->gameObject(); }

// Each state is wider than the ordinary 0.3, and the width rises with the state, so it is not told
// by colour alone.
float WidthOf(PowerFlowView::Flow flow) {
    return flow == PowerFlowView::Flow::Overloaded ? 0.9f : flow == PowerFlowView::Flow::Working ? 0.6f : 0.45f;
}

}  // namespace

glm::vec4 PowerFlowView::ColourOf(Flow flow) {
    switch (flow) {
        case Flow::Idle: return {0.34f, 0.71f, 0.91f, 1.0f};        // sky blue
        case Flow::Working: return {0.94f, 0.89f, 0.26f, 1.0f};     // yellow
        case Flow::Overloaded: return {0.84f, 0.37f, 0.0f, 1.0f};   // vermilion
    }
    return glm::vec4(1.0f);
}

void PowerFlowView::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("toggleButton", toggleButton);
    v("labelsParent", labelsParent);
    v("labelDistance", labelDistance);
}

void PowerFlowView::Awake() {
    // The handler keeps a Ref and tests it at each click, so a click after the view is gone only
    // plays the sound.
    if (engine::GameObject* go = toggleButton.Get())
        if (auto* button = go->GetComponent<engine::Button>())
            button->onClick.push_back([self = engine::Ref<PowerFlowView>(this)] {
                GameManagerClasses::PlayButtonSound();
                if (PowerFlowView* view = self.Get()) view->Toggle();
            });
    // Off until the player switches it on.
    SetEnabled(false);
}

// The early return matters: switching on twice would store the highlight as the button's own
// colour, and switching off could no longer bring the real one back.
void PowerFlowView::SetShown(bool on) {
    if (on == enabled()) return;
    // No real tick count is expected to reach this value, so the first Update after switching on
    // samples at once instead of waiting for the next tick.
    sampledTick_ = UINT64_MAX;
    if (engine::GameObject* go = toggleButton.Get())
        if (auto* image = go->GetComponent<engine::Image>()) {
            if (on) buttonColour_ = image->color;
            image->color = on ? kButtonOn : buttonColour_;
        }
    SetEnabled(on);
}

// Restoring here and not in SetShown means that the cables also get their look back when the
// component is disabled in some other way.
void PowerFlowView::OnDisable() { Restore(); }

void PowerFlowView::Update() {
    if (sampledTick_ != GameManager::completedTicks) {
        Sample();
        sampledTick_ = GameManager::completedTicks;
    }
    Draw();
}

// The first sample after switching on has no earlier totals to compare with, so its amounts are 0
// and its cables are idle unless their sender is overloaded. Amounts appear from the second sample
// on.
void PowerFlowView::Sample() {
    flows_.clear();
    // Built afresh each time, so buildings that are gone drop out of the record. The pointers
    // serve only as keys and are not followed through the map.
    std::unordered_map<const GenericEnergyTechnology*, float> sent;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        const PObject_Base* b = ref.Get();
        if (!b || !b->IsEnergyNode()) continue;
        const auto* node = static_cast<const GenericEnergyTechnology*>(b);
        int linked = 0;
        for (const engine::Ref<PObject_Base>& slot : node->OutputConnection)
            if (GenericEnergyTechnology::Linked(slot)) ++linked;
        // Recorded before unlinked senders are skipped, so a sender that gets its first cable
        // later already has a total to start from.
        sent[node] = node->TotalEnergySent;
        if (linked == 0) continue;
        const auto last = lastSent_.find(node);
        // A sender not seen before, or one whose total went down, counts as having sent nothing. A
        // rise from 1200 to 1500 over 3 linked outputs gives 300, or 100 for each cable.
        const float tickSent = last == lastSent_.end() ? 0.0f : std::max(0.0f, node->TotalEnergySent - last->second);
        // Overload is tested first, so an overloaded sender shows as such even when it sent
        // nothing.
        const Flow flow = node->IsOverloaded() ? Flow::Overloaded : tickSent > 0.0f ? Flow::Working : Flow::Idle;
        for (size_t i = 0; i < node->OutputConnection.size(); ++i) {
            // Connections and cables are matched by index, and a connection without a cable entry
            // is passed over. It still counts in linked, because it took its share of the energy.
            if (!GenericEnergyTechnology::Linked(node->OutputConnection[i]) || i >= node->OutputCables.size()) continue;
            const engine::GameObject* cable = node->OutputCables[i].Get();
            auto* line = cable ? cable->GetComponent<engine::LineRenderer>() : nullptr;
            if (!line) continue;
            glm::vec3 middle = cable->transform().position();
            // The middle point of the line, such as index 2 of 5, is where the label goes and
            // where the distance is measured. A line without points falls back to the cable's own
            // position.
            if (!line->points.empty()) middle = line->points[line->points.size() / 2];
            flows_.push_back({line, tickSent / static_cast<float>(linked), flow, middle});
        }
    }
    lastSent_ = std::move(sent);
}

// Labels are created on demand and kept for reuse, so their number follows the most ever shown at
// once. A new shown_ entry has amount -1, which no sampled flow has, so Draw writes the text on
// first use.
engine::Text* PowerFlowView::LabelAt(size_t i) {
    while (labels_.size() <= i) {
        engine::GameObject* parent = labelsParent.Get();
        // A small dark plate with the amount on it, readable over grass, sand and water.
        engine::GameObject* go = engine::GameObject::Create("FlowLabel", parent ? &parent->transform() : nullptr);
        auto* rect = go->AddComponent<engine::RectTransform>();
        rect->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
        rect->SetSizeDelta({74.0f, 22.0f});
        auto* plate = go->AddComponent<engine::Image>();
        plate->SetSprite("UI/Skin/Panel");
        plate->type = engine::Image::Type::Sliced;
        plate->color = {0.06f, 0.08f, 0.11f, 0.82f};
        // Plate and caption both ignore the pointer, so that a label doesn't catch clicks meant
        // for what lies beneath it.
        plate->raycastTarget = false;
        engine::GameObject* caption = engine::GameObject::Create("Amount", &go->transform());
        auto* captionRect = caption->AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the caption over the whole plate.
        captionRect->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
        captionRect->SetSizeDelta(glm::vec2(0.0f));
        auto* text = caption->AddComponent<engine::Text>();
        text->fontSize = 15;
        text->fontStyle = engine::FontStyle::Bold;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->raycastTarget = false;
        labels_.emplace_back(text);
        shown_.push_back({});
    }
    return labels_[i].Get();
}

void PowerFlowView::Draw() {
    const engine::Camera* camera = engine::Camera::main();
    const glm::vec3 eye = camera ? camera->transform().position() : glm::vec3(0.0f);
    // The camera's matrices once for the frame (the projection of WorldToScreenPoint).
    const glm::mat4 view = camera ? camera->viewMatrix() : glm::mat4(1.0f);
    const glm::mat4 toClip = camera ? camera->projectionMatrix() * view : glm::mat4(1.0f);
    const glm::vec2 pixels = camera ? glm::vec2(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()))
                                    : glm::vec2(0.0f);
    // Squared once, so the distance test needs no square root.
    const float nearest = labelDistance * labelDistance;
    size_t used = 0;
    for (const CableFlow& f : flows_) {
        engine::LineRenderer* line = f.line.Get();
        if (!line) continue;
        const std::shared_ptr<engine::Material>& material = FlowMaterial(f.flow);
        if (line->material != material) line->material = material;
        // Wider from afar, so that the colours read from a high camera (in steps of a tenth).
        const glm::vec3 d = f.middle - eye;
        const float distanceSq = glm::dot(d, d);
        // At distance 150 the factor is 2.5, which makes a working cable 0.6 * 2.5 = 1.5 wide.
        const float widen = camera ? std::clamp(std::sqrt(distanceSq) / kWidenFrom, 1.0f, kWidenMost) : 1.0f;
        const float width = std::round(WidthOf(f.flow) * widen * 10.0f) / 10.0f;
        if (line->widthMultiplier != width) line->widthMultiplier = width;
        // Comes after the material and width are set, so far cables are still coloured and only
        // lose their label.
        if (!camera || !labelsParent || !line->enabled()) continue;
        if (distanceSq > nearest) continue;
        const glm::vec4 clip = toClip * glm::vec4(f.middle, 1.0f);
        // Points behind the camera are dropped before the division by w, which would otherwise
        // mirror them onto the screen.
        if ((view * glm::vec4(f.middle, 1.0f)).z <= 0.0f || clip.w <= 0.0f) continue;
        // Maps -1 to 1 onto the pixel size: x = 0 on a screen 1920 wide gives 960.
        const glm::vec2 screen = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * pixels;
        engine::Text* label = LabelAt(used);
        if (!label) continue;
        // Taken after LabelAt, which may grow shown_ and move its entries. The index advances only
        // here, so cables without a label use up no slot.
        Label& shown = shown_[used++];
        if (!shown.active) {
            PlateOf(label)->SetActive(true);
            shown.active = true;
        }
        if (shown.flow != f.flow || shown.amount != f.amount) {
            label->color = ColourOf(f.flow);
            label->SetText(GameManagerClasses::FormatCurrency(f.amount));
            shown.flow = f.flow;
            shown.amount = f.amount;
        }
        if (shown.at != screen) {
            if (engine::RectTransform* rect = engine::RectTransform::Of(PlateOf(label))) rect->SetPosition(screen);
            shown.at = screen;
        }
    }
    // Labels beyond those used in this frame are left over from an earlier one and are hidden, not
    // destroyed.
    for (size_t i = used; i < labels_.size(); ++i) {
        if (!shown_[i].active) continue;
        if (engine::Text* label = labels_[i].Get()) PlateOf(label)->SetActive(false);
        shown_[i].active = false;
    }
}

// The cables must be reset before flows_ is cleared, as nothing else here remembers them. Dropping
// lastSent_ keeps the energy sent while the view is off from showing up as a single tick's flow.
void PowerFlowView::Restore() {
    const std::shared_ptr<engine::Material> ordinary = TapOnObject::DefaultCableMaterial();
    for (const CableFlow& f : flows_)
        if (engine::LineRenderer* line = f.line.Get()) {
            line->material = ordinary;
            line->widthMultiplier = kCableWidth;
        }
    flows_.clear();
    lastSent_.clear();
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (engine::Text* l = labels_[i].Get()) PlateOf(l)->SetActive(false);
        // Forgetting what the label showed makes the next Draw activate, fill and place it again.
        shown_[i] = {};
    }
}
