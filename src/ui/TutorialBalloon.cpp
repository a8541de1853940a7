/*
 * Shows one tutorial message, keeps it beside its target and moves the sequence on. Start resolves
 * what to point at, writes the texts, adds the click handlers and, where a particular button must
 * be pressed, lays an invisible copy of it over the overlay. Update then refits, follows and
 * re-places each frame, and enables the balloon's own button after a delay. NextBalloon, reached
 * from that button or from the copy, undoes what Start set and activates the next sibling, or ends
 * the sequence through the Tutorial overlay.
 */
#include "ui/TutorialBalloon.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "catalog/SO_UI_Item.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "input/TapOnObject.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/SceneServices.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/Tutorial.h"

namespace {

// Room between a balloon and what it points at, in screen pixels.
constexpr float kGap = 18.0f;

Tutorial* Overlay() { return engine::SceneService<Tutorial>::Get(); }

}  // namespace

void TutorialBalloon::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("text", text);
    v("buttonText", buttonText);
    v("button", button);
    v("ptbr_Text", ptbr_Text);
    v("es_Text", es_Text);
    v("en_Text", en_Text);
    v("setOnScript", setOnScript);
    v("isInScreenSpace", isInScreenSpace);
    v("trackObject", trackObject);
    v("trackPath", trackPath);
    v("trackBuilding", trackBuilding);
    v("connectionTap", connectionTap);
    v("forceButton", forceButton);
    v("forcePath", forcePath);
    v("checkSucessPlace", checkSucessPlace);
    v("lockBackgroundTap", lockBackgroundTap);
    v("blockBuildingTaps", blockBuildingTaps);
}

void TutorialBalloon::Awake() {
    // Off until Update has counted kButtonDelay, so that a tap meant for something else does not
    // dismiss the message unread.
    if (engine::Button* b = button.Get()) b->interactable = false;
}

bool TutorialBalloon::ButtonReady() const {
    const engine::Button* b = button.Get();
    return b && b->interactable;
}

std::string TutorialBalloon::Message() const { return Localisation::Choose(ptbr_Text, en_Text, es_Text); }

void TutorialBalloon::TrackPlayersBuilding() {
    // The latest of the player's buildings of that kind: a producer, or a node that passes energy on (a
    // central is no transformer).
    PObject_Base* found = nullptr;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings) {
        PObject_Base* b = ref.Get();
        auto* node = dynamic_cast<GenericEnergyTechnology*>(b);
        // The typeid test matches ElectricCentral exactly; a class derived from it would not be
        // skipped.
        if (!node || typeid(*node) == typeid(ElectricCentral)) continue;
        const bool producer = dynamic_cast<GenericEnergyProducer*>(node) != nullptr;
        // FirstSolarPanel accepts only producers and the other kind only nodes that are not. The
        // loop does not stop at a match, so the last one in the list stays.
        if (producer == (trackBuilding == TrackBuilding::FirstSolarPanel)) found = b;
    }
    if (!found) return;
    trackObject = found->gameObject();
    // Buildings stand in the world, so Follow has to go through the camera for them.
    isInScreenSpace = false;
    engine::Ref<PObject_Base> target = found;
    const bool connection = connectionTap;
    if (engine::Button* b = button.Get())
        b->onClick.push_back([target, connection] {
            TapOnObject* taps = engine::SceneService<TapOnObject>::Get();
            PObject_Base* building = target.Get();
            if (!taps || !building) return;
            if (connection) taps->handleConnectionTap(building->gameObject());
            else taps->handleTap(building->gameObject());
        });
}

void TutorialBalloon::Start() {
    started_ = true;
    // A target or button already set takes precedence; the path is searched only when there is
    // none.
    if (!trackObject && !trackPath.empty()) trackObject = engine::FindGameObject(trackPath);
    if (!forceButton && !forcePath.empty())
        if (engine::GameObject* go = engine::FindGameObject(forcePath)) forceButton = go->GetComponent<engine::Button>();
    // Comes after the path lookup, so a building that is found replaces the earlier target.
    if (trackBuilding != TrackBuilding::None) TrackPlayersBuilding();
    if (blockBuildingTaps) Tutorial::BlockBuildingTaps(true);
    if (engine::Text* t = buttonText.Get()) t->SetText(Localisation::Choose("Entendi", "Got it", "Comprendido"));
    if (engine::Text* t = text.Get()) t->SetText(Message());
    FitToText();
    if (engine::Button* b = button.Get()) b->onClick.push_back([this] { NextBalloon(); });

    if (engine::Button* forced = forceButton.Get()) {
        engine::GameObject* copy = engine::GameObject::Create("TempForceButton", &Overlay()->transform());
        copy->AddComponent<engine::RectTransform>();
        auto* image = copy->AddComponent<engine::Image>();
        // Fully transparent, yet still a raycast target: the copy takes the tap while the player
        // sees the real button beneath.
        image->color = glm::vec4(0.0f);
        image->raycastTarget = true;
        auto* press = copy->AddComponent<engine::Button>();
        const engine::Ref<engine::Button> real = forced;
        const bool checkPlacement = checkSucessPlace;
        press->onClick.push_back([this, real, checkPlacement] {
            engine::Button* b = real.Get();
            if (!b) return;
            b->Click();
            // A build-menu entry buys on its own tap, not through its button's clicks.
            if (auto* entry = b->gameObject()->GetComponent<SO_UI_Item>()) entry->Press();
            // While the first list is still purchasing, the balloon and its copy stay, and the
            // player can try another spot.
            if (checkPlacement)
                for (const SO_UI_Root* list : engine::FindObjectsOfType<SO_UI_Root>())
                    if (list->ThisWindowIndex == 0 && list->IsPurchasing()) return;  // the spot was refused
            NextBalloon();
        });
        tmpBtn = press;
        // Later siblings draw over earlier ones, so the copy ends up above the overlay's other
        // children.
        copy->transform().SetAsLastSibling();
        PlaceCopy();
    }
    // Begin and NextBalloon leave the blocker on, so a balloon that lets background taps through
    // has to switch it off for itself.
    if (!lockBackgroundTap)
        if (Tutorial* t = Overlay()) t->SetBlocking(false);
    Follow();
}

// The blocker and the building taps are put back before the next balloon is activated, because its
// Start may change both again. In a sequence of three, the balloon at index 1 activates index 2;
// at index 2, next is 3, no child is left, and the sequence ends.
void TutorialBalloon::NextBalloon() {
    if (engine::Button* copy = tmpBtn.Get()) engine::Destroy(copy->gameObject());
    // Without a copy, PlaceCopy returns at once.
    tmpBtn.Reset();
    Tutorial* overlay = Overlay();
    if (!lockBackgroundTap && overlay) overlay->SetBlocking(true);
    if (blockBuildingTaps) Tutorial::BlockBuildingTaps(false);
    engine::Transform& self = transform();
    engine::Transform* sequence = self.parent();
    const int next = self.GetSiblingIndex() + 1;
    gameObject()->SetActive(false);
    if (sequence && next < sequence->childCount()) sequence->GetChild(next)->gameObject()->SetActive(true);
    else if (overlay && sequence) overlay->EndCurrentTutorial(sequence->GetSiblingIndex());
}

// The balloon as tall as its message needs, the same room around the text (and the button row below it)
// whatever the length of the message in the player's language; no wider than the screen leaves room for.
void TutorialBalloon::FitToText() {
    const engine::Text* t = text.Get();
    engine::RectTransform* self = engine::RectTransform::Of(gameObject());
    const engine::RectTransform* area = t ? engine::RectTransform::Of(t->gameObject()) : nullptr;
    if (!self || !area || t->text.empty()) return;
    // The width is remembered from the first call, since sizeDelta may be narrowed below; the
    // balloon can thus widen again when the screen does.
    if (designWidth_ <= 0.0f) designWidth_ = self->sizeDelta().x;
    float width = designWidth_;
    // On a parent 400 units wide, a balloon designed at 500 becomes 400 - 36 = 364. The width is
    // settled before the height because narrower text wraps onto more lines.
    if (const engine::RectTransform* screen = self->parentRect()) width = std::min(width, screen->rect().width - 2.0f * kGap);
    if (width != self->sizeDelta().x) self->SetSizeDelta({width, self->sizeDelta().y});
    // Whatever the balloon has beyond its text area is kept as it is. A balloon 200 tall with a
    // 120 text area has 80 around it, so a text needing 150.3 makes it 151 + 80 = 231.
    const float around = self->rect().height - area->rect().height;
    const float height = std::ceil(t->preferredHeight()) + around;
    if (height != self->sizeDelta().y) self->SetSizeDelta({width, height});
}

// The balloon beside what it points at: an element's side towards the middle of the screen, or above a
// scene object's screen point.
void TutorialBalloon::Follow() {
    engine::GameObject* target = trackObject.Get();
    engine::RectTransform* self = engine::RectTransform::Of(gameObject());
    if (!target || !self) return;
    const glm::vec2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    const engine::Rect own = self->GetWorldRect();
    // Kept on the screen whole.
    const auto onScreen = [&](glm::vec2 pivot, glm::vec2 point) {
        // A balloon 300 wide with its pivot in the middle may have that pivot between 150 and 850
        // on a screen 1000 wide. The inner max keeps the upper bound from falling below the lower
        // one when the balloon is larger than the screen; it then lines up with the left or bottom
        // edge.
        point.x = std::clamp(point.x, own.width * pivot.x, std::max(own.width * pivot.x, screen.x - own.width * (1.0f - pivot.x)));
        point.y = std::clamp(point.y, own.height * pivot.y, std::max(own.height * pivot.y, screen.y - own.height * (1.0f - pivot.y)));
        return point;
    };
    glm::vec2 pivot, point;
    if (isInScreenSpace) {
        const engine::RectTransform* element = engine::RectTransform::Of(target);
        if (!element) return;
        const engine::Rect r = element->GetWorldRect();
        const glm::vec2 c = r.center();
        struct Spot {
            glm::vec2 pivot, point;
        };
        // Each spot pairs a pivot with the point it goes to: the balloon to the right of the
        // element is held by the middle of its left edge, kGap away from the element.
        const Spot right{{0.0f, 0.5f}, {r.x + r.width + kGap, c.y}}, left{{1.0f, 0.5f}, {r.x - kGap, c.y}};
        const Spot above{{0.5f, 0.0f}, {c.x, r.y + r.height + kGap}}, below{{0.5f, 1.0f}, {c.x, r.y - kGap}};
        // The y axis runs upwards, so an element in the lower half gets the balloon above it.
        const Spot& upOrDown = c.y < screen.y * 0.5f ? above : below;
        // The side towards the middle of the screen; above or below when the balloon would cover the element
        // there (a narrow screen).
        std::vector<Spot> spots;
        // On a screen 1000 wide, an element centred at 300 tries its right side first and one at
        // 700 its left; at 500 only above or below is tried.
        if (c.x < screen.x * 0.35f) spots.push_back(right);
        else if (c.x > screen.x * 0.65f) spots.push_back(left);
        spots.push_back(upOrDown);
        // The first choice stands if every spot would overlap the element.
        pivot = spots.front().pivot;
        point = spots.front().point;
        for (const Spot& spot : spots) {
            const glm::vec2 at = onScreen(spot.pivot, spot.point);
            // The test uses the place after clamping, because being pushed back onto the screen is
            // what can move the balloon over the element.
            const engine::Rect placed(at.x - own.width * spot.pivot.x, at.y - own.height * spot.pivot.y, own.width, own.height);
            if (placed.Overlaps(r)) continue;
            pivot = spot.pivot;
            point = spot.point;
            break;
        }
    } else {
        const engine::Camera* camera = engine::Camera::main();
        if (!camera) return;
        const glm::vec3 p = camera->WorldToScreenPoint(target->transform().position());
        // A point behind the camera has no usable screen position, so the balloon stays where it
        // was.
        if (p.z <= 0.0f) return;
        pivot = {0.5f, 0.0f};
        // 7 × 18 = 126 pixels above the object's point, to clear its height.
        point = {p.x, p.y + 7.0f * kGap};
    }
    // Anchors and pivot come before the position, since the point was worked out for that pivot.
    self->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    self->SetPivot(pivot);
    self->SetPosition(onScreen(pivot, point));
}

// Repeated each frame, as the real button may move, change size or be hidden. It lives under
// another parent, so its place is carried over as a screen rectangle.
void TutorialBalloon::PlaceCopy() {
    engine::Button* copy = tmpBtn.Get();
    engine::Button* forced = forceButton.Get();
    if (!copy || !forced) return;
    engine::RectTransform* own = engine::RectTransform::Of(copy->gameObject());
    const engine::RectTransform* real = engine::RectTransform::Of(forced->gameObject());
    const engine::RectTransform* parent = own ? own->parentRect() : nullptr;
    if (!own || !real || !parent) return;
    const engine::Rect r = real->GetWorldRect();
    const glm::vec2 perUnit = parent->lossyScale();
    own->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    own->SetPivot({0.5f, 0.5f});
    // Pixels become units of the copy's parent: 200 pixels at a scale of 2 are 100 units. The
    // small minimum avoids a division by zero when the parent is scaled to nothing.
    own->SetSizeDelta({r.width / std::max(perUnit.x, 1e-6f), r.height / std::max(perUnit.y, 1e-6f)});
    own->SetPosition(r.center());
    // The real button hidden (its window closed): nothing to press.
    copy->gameObject()->SetActive(forced->gameObject()->activeInHierarchy());
}

void TutorialBalloon::Update() {
    // The size is settled first, because Follow uses it to keep the balloon on the screen and off
    // its target.
    FitToText();
    Follow();
    PlaceCopy();
    engine::Button* b = button.Get();
    if (!b || b->interactable) return;
    // Capped at kButtonDelay, so a long frame does not carry the count past it; once the button is
    // on, the return above ends the counting.
    waitTime = std::min(kButtonDelay, waitTime + static_cast<float>(engine::Time::deltaTime()));
    if (waitTime >= kButtonDelay) b->interactable = true;
}
