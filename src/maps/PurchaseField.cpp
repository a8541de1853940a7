/*
 * Sells the land plots of two maps. Initialize binds the current map's FieldsData and grows a pool
 * of buttons; while the buying mode is on, Update places a button over each unbought plot in sight
 * and eases the view out until one can be tapped. A tap goes through BuyTerrain to
 * ConfirmPurchase, which sets the plot's flag, clears its area and fences, takes the money and
 * closes the mode. The flags are the lasting state: they are what is saved, and
 * CheckAlreadyPurchasedFields makes a map's scene match them.
 */
#include "maps/PurchaseField.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "maps/FieldsData.h"
#include "maps/RockTreeData.h"
#include "input/CameraTouchControl.h"
#include "persistence/SaveContext.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

namespace {

constexpr float kButtonHeight = 10.0f;  // a plot's button floats this far above its point of the plot
constexpr float kViewMargin = 0.08f;    // a button in view keeps this share of the screen from each edge
constexpr float kFrameStep = 1.15f;     // while no button shows, the view eases toward this much farther out

engine::Text* TextOf(engine::GameObject* button, const char* child) {
    engine::Transform* t = button ? button->transform().Find(child) : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void PurchaseField::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("plots1", plots1);
    v("plots2", plots2);
    v("toggleButton", toggleButton);
    v("buttonTemplate", buttonTemplate);
    v("keepClearOf", keepClearOf);
}

// The two lists get their final length here, and a save is later copied into them without
// resizing, so this must run before SaveState::Give. A negative count becomes 0, as the cast would
// otherwise ask for a huge list.
void PurchaseField::Awake() {
    purchasedTerrains.assign(static_cast<size_t>(std::max(0, plots1)), false);
    purchasedTerrains1.assign(static_cast<size_t>(std::max(0, plots2)), false);
    // Update runs only while SetMode keeps this object awake, so a closed mode costs nothing per
    // frame.
    SetUpdateMode(engine::UpdateMode::WhenWoken);
}

void PurchaseField::Start() {
    if (engine::GameObject* go = toggleButton.Get())
        if (auto* button = go->GetComponent<engine::Button>())
            button->onClick.push_back([self = engine::Ref<PurchaseField>(this)] {
                if (PurchaseField* p = self.Get()) p->ButtonEnable();
            });
}

// Map 1 uses the first list and any other index the second, so currentMapIndex must be set before
// anything asks for a flag, a price or the plot count.
std::vector<bool>& PurchaseField::Flags() { return currentMapIndex == 1 ? purchasedTerrains : purchasedTerrains1; }
const std::vector<bool>& PurchaseField::Flags() const {
    return currentMapIndex == 1 ? purchasedTerrains : purchasedTerrains1;
}

int PurchaseField::PlotCount() const {
    const FieldsData* fields = fields_.Get();
    // The smaller of the two counts, so an index below it is valid in both the plots and the
    // flags: 12 plots with 9 flags give 9. Without a bound map it is 0.
    return fields ? std::min(fields->PlotCount(), static_cast<int>(Flags().size())) : 0;
}

int PurchaseField::Price(int i) const {
    const FieldsData* fields = fields_.Get();
    return fields && i >= 0 && i < PlotCount() ? fields->plots[static_cast<size_t>(i)].price : 0;
}

bool PurchaseField::Bought(int i) const { return i >= 0 && i < PlotCount() && Flags()[static_cast<size_t>(i)]; }

engine::GameObject* PurchaseField::Button(int i) const {
    return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(i)].Get() : nullptr;
}

bool PurchaseField::ButtonShown(int i) const {
    const engine::GameObject* b = Button(i);
    return b && b->activeSelf();
}

// Stricter than ButtonShown: the whole rectangle must be inside the margins, clear of the listed
// menus and free to take a tap.
bool PurchaseField::ButtonInView(int i) const {
    const engine::GameObject* button = Button(i);
    const engine::RectTransform* rect = engine::RectTransform::Of(button);
    if (!rect || !ButtonShown(i)) return false;
    const glm::vec2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    const glm::vec2 margin = screen * kViewMargin;
    const engine::Rect r = rect->GetWorldRect();
    // On a screen 1000 pixels wide the margin is 80, so the button must lie between 80 and 920.
    if (r.x < margin.x || r.y < margin.y || r.x + r.width > screen.x - margin.x || r.y + r.height > screen.y - margin.y)
        return false;
    // Clear of the menus and counters (drawn over the world, some of them letting taps through), and its
    // middle and corners under no other element that takes taps (a window, another plot's button).
    for (const std::string& path : keepClearOf) {
        const engine::GameObject* frame = engine::FindGameObject(path);
        // Only the frame's direct children are compared, as the frame itself may span the whole
        // screen. A path that finds nothing is passed over.
        for (int c = 0; frame && c < frame->transform().childCount(); ++c) {
            const engine::GameObject* part = frame->transform().GetChild(c)->gameObject();
            const engine::RectTransform* partRect = engine::RectTransform::Of(part);
            if (part->activeInHierarchy() && partRect && partRect->GetWorldRect().Overlaps(r)) return false;
        }
    }
    // The corners are taken two pixels inside, so that a test point does not fall on the very edge
    // and miss the button.
    const glm::vec2 lo(r.x + 2.0f, r.y + 2.0f), hi(r.x + r.width - 2.0f, r.y + r.height - 2.0f);
    for (const glm::vec2 p : {r.center(), lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const engine::GameObject* top = engine::EventSystem::Raycast(p).gameObject.Get();
        // The top element may be the button or something inside it, such as its caption; anything
        // else there would take the tap.
        if (!top || (top != button && !top->transform().IsChildOf(&button->transform()))) return false;
    }
    return true;
}

glm::vec2 PurchaseField::ButtonScreen(int i) const {
    const engine::RectTransform* rect = engine::RectTransform::Of(Button(i));
    if (!rect) return glm::vec2(-1.0f);
    const engine::Rect r = rect->GetWorldRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Height is ignored, so a point above or below a plot counts as on it. The box is taken as lying
// along the axes: 40 wide around x = 100, it covers 80 to 120, edges included.
bool PurchaseField::UnboughtAt(glm::vec3 point) const {
    const FieldsData* fields = fields_.Get();
    for (int i = 0; fields && i < PlotCount(); ++i) {
        const engine::GameObject* area = fields->Area(i);
        const auto* box = area && !Bought(i) && area->activeSelf() ? area->GetComponent<engine::BoxCollider>() : nullptr;
        if (!box) continue;
        const glm::vec3 d = point - area->transform().position();
        if (std::fabs(d.x) <= box->size().x * 0.5f && std::fabs(d.z) <= box->size().z * 0.5f) return true;
    }
    return false;
}

// Shrinks with distance between fixed limits: 2 at the camera, 1.5 at 60 units, and 0.5 from 180
// units on.
float PurchaseField::ButtonScale(float distance) { return std::clamp(2.0f - distance / 120.0f, 0.5f, 2.0f); }

void PurchaseField::Initialize(FieldsData* fields) {
    fields_ = engine::Ref<FieldsData>(fields);
    // Must come before the flags and PlotCount are used below, because both depend on the map
    // index.
    currentMapIndex = GameManager::CurrentMapIndex;
    currentPurchase = -1;
    const int plots = fields ? fields->PlotCount() : 0;
    if (plots > static_cast<int>(Flags().size()))
        engine::Log::Error("PurchaseField: map {} has {} plots but the interface keeps {} flags; the plots from {} on "
                           "stay unbought",
                           currentMapIndex, plots, Flags().size(), Flags().size());
    // One button per plot, under this object, reused across maps.
    const int wanted = PlotCount();
    const engine::GameObject* model = engine::Resources::LoadTemplate(buttonTemplate);
    // The pool only grows. After a change to a map with fewer plots the surplus buttons remain,
    // and PlaceButtons keeps them hidden.
    while (model && static_cast<int>(buttons_.size()) < wanted) {
        // The click handler keeps this number and nothing about the map, so the same button sells
        // plot i of whichever map is bound at the time.
        const int i = static_cast<int>(buttons_.size());
        engine::GameObject* b = engine::Instantiate(model, &transform());
        b->SetName("Plot" + std::to_string(i));
        b->SetActive(false);
        if (auto* button = b->GetComponent<engine::Button>())
            button->onClick.push_back([self = engine::Ref<PurchaseField>(this), i] {
                if (PurchaseField* p = self.Get()) p->BuyTerrain(i);
            });
        buttons_.emplace_back(b);
    }
    // The flags outlast the map's scene, so the plots bought earlier are cleared again in the
    // scene just bound.
    CheckAlreadyPurchasedFields();
    SetMode(false);
}

// Filled each time the mode opens, since the buttons are shared by the maps and the language may
// have changed meanwhile.
void PurchaseField::FillButtonTexts() {
    const std::string caption = Localisation::Choose("Desbloquar", "Unlock", "Desbloquear");
    for (int i = 0; i < PlotCount(); ++i) {
        engine::GameObject* b = Button(i);
        if (engine::Text* t = TextOf(b, "Caption")) t->SetText(caption);
        if (engine::Text* t = TextOf(b, "Price")) t->SetText(GameManagerClasses::FormatCurrency(static_cast<float>(Price(i))));
    }
}

void PurchaseField::SetMode(bool on) {
    mode_ = on;
    framing_ = on;
    KeepAwake(on);
    if (on) {
        FillButtonTexts();
        // The buttons must be placed before the framing step, which judges the view by where they
        // stand.
        PlaceButtons();
        FrameNearestPlot();
    } else {
        HideButtons();
    }
}

void PurchaseField::Hint(std::string text) {
    Notification::Send(engine::SceneService<Notification>::Get(), std::move(text), Notification::Type::Hint, nullptr);
}

// One frame of easing the view out until a plot's button is wholly on screen.
void PurchaseField::FrameNearestPlot() {
    if (!framing_) return;
    // Any new touch or a turn of the wheel ends the easing for good, until the mode is opened
    // again, so the view does not fight the player.
    for (const engine::Touch& t : engine::Input::touches())
        if (t.phase == engine::TouchPhase::Began) framing_ = false;  // the player moves the view
    if (engine::Input::mouseScrollDelta().y != 0.0f) framing_ = false;
    CameraTouchControl* rig = engine::SceneService<CameraTouchControl>::Get();
    if (!framing_ || !rig) return void(framing_ = false);
    int unbought = 0;
    for (int i = 0; i < PlotCount(); ++i) {
        unbought += !Bought(i);
        if (!ButtonInView(i)) continue;
        // Easing to the present zoom replaces the target further out, so the camera halts as soon
        // as one button can be tapped.
        rig->EaseZoomTo(rig->Zoom());  // stops here
        framing_ = false;
        return;
    }
    if (unbought == 0) {
        framing_ = false;
        Hint(Localisation::Choose("Toda a terra deste mapa já é sua", "All the land of this map is yours",
                                  "Toda la tierra de este mapa ya es tuya"));
        return;
    }
    // The small tolerance lets a zoom that eases toward the limit without quite reaching it count
    // as fully out.
    if (rig->Zoom() >= rig->maxCameraDistance - 0.01f) {
        if (rig->Zooming()) return;  // the camera still on its way out
        framing_ = false;
        Hint(Localisation::Choose("Mova a vista para achar a terra à venda", "Move the view to find the land for sale",
                                  "Mueve la vista para encontrar la tierra en venta"));
        return;
    }
    // Worked out afresh each frame from where the camera is: at zoom 100 the target is 115, and it
    // moves on as the camera follows.
    rig->EaseZoomTo(rig->Zoom() * kFrameStep);
}

void PurchaseField::HideButtons() {
    for (const engine::Ref<engine::GameObject>& ref : buttons_)
        if (engine::GameObject* b = ref.Get(); b && b->activeSelf()) b->SetActive(false);
}

void PurchaseField::Update() {
    if (!mode_) return;
    PlaceButtons();
    FrameNearestPlot();
}

namespace {

// Where the view looks on the water plane: the middle of the screen, or the camera's foot when it looks
// above the horizon.
glm::vec3 ViewTarget(const engine::Camera& camera) {
    const engine::Ray ray = camera.ScreenPointToRay(
        glm::vec2(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight())) * 0.5f);
    // A ray that is level or points up never meets the plane ahead, and the division below would
    // give a huge or negative distance.
    if (ray.direction.y >= -1e-4f) return ray.origin;
    // Goes along the ray until y is 0: from height 50 with a downward slope of 0.5 that is 100
    // units.
    return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
}

// A plot's button stands over the point of the plot nearest to where the view looks (kept a little inside
// its fences), so that the plots next to the bought land show theirs from the start view, where their
// middles are off screen.
glm::vec3 ButtonPoint(const engine::GameObject& area, glm::vec3 target) {
    const glm::vec3 mid = area.transform().position();
    glm::vec2 half{0.0f};
    if (const auto* box = area.GetComponent<engine::BoxCollider>()) half = glm::vec2(box->size().x, box->size().z) * 0.5f;
    // A quarter of the plot's width, at most 12, so the low bound never passes the high one. A
    // plot 100 wide lets the button move 38 either way from the middle, one 30 wide 7.5. Without a
    // box the button stays at the middle.
    const glm::vec2 inset = glm::min(half * 0.5f, glm::vec2(12.0f));
    const glm::vec2 lo = glm::vec2(mid.x, mid.z) - half + inset, hi = glm::vec2(mid.x, mid.z) + half - inset;
    const glm::vec2 at = glm::clamp(glm::vec2(target.x, target.z), lo, hi);
    return {at.x, mid.y + kButtonHeight, at.y};
}

}  // namespace

void PurchaseField::PlaceButtons() {
    const FieldsData* fields = fields_.Get();
    const engine::Camera* camera = engine::Camera::main();
    const glm::vec3 target = camera ? ViewTarget(*camera) : glm::vec3(0.0f);
    // Runs over the whole pool and not just this map's plots, so that buttons beyond the plot
    // count are switched off too.
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        engine::GameObject* b = Button(i);
        if (!b) continue;
        const engine::GameObject* area = fields && i < PlotCount() ? fields->Area(i) : nullptr;
        bool show = area && camera && !Bought(i);
        if (show) {
            const glm::vec3 at = ButtonPoint(*area, target);
            const glm::vec3 screen = camera->WorldToScreenPoint(at);
            // The depth test matters: a point behind the camera can still project to a position
            // inside the screen.
            show = screen.x >= 0.0f && screen.y >= 0.0f && screen.z >= 0.0f &&
                   screen.x <= static_cast<float>(camera->pixelWidth()) && screen.y <= static_cast<float>(camera->pixelHeight());
            if (engine::RectTransform* rect = engine::RectTransform::Of(b); rect && show) {
                rect->SetPosition(glm::vec2(screen));
                // Measured to the plot's middle and not to the button's own point, so sliding
                // along the plot does not itself change the size.
                rect->SetLocalScale(ButtonScale(glm::distance(camera->transform().position(), area->transform().position())));
            }
        }
        if (b->activeSelf() != show) b->SetActive(show);
    }
}

void PurchaseField::BuyTerrain(int i) {
    if (i == currentPurchase) return;
    currentPurchase = i;
    ConfirmPurchase();
}

void PurchaseField::ConfirmPurchase() {
    const int i = currentPurchase;
    // Cleared before any of the early returns, so a refused purchase leaves nothing pending and
    // the same plot can be tried again.
    currentPurchase = -1;
    // Checked again here, so a plot that is already owned cannot be charged twice.
    if (i < 0 || i >= PlotCount() || Bought(i)) return;
    const int price = Price(i);
    if (GameManager::Money < static_cast<double>(price)) {
        Notification::Send(engine::SceneService<Notification>::Get(),
                           Localisation::Choose("Dinheiro insuficiente", "Not enough money", "Dinero insuficiente"),
                           Notification::Type::Error, nullptr);
        return;
    }
    Flags()[static_cast<size_t>(i)] = true;
    if (engine::GameObject* area = fields_.Get() ? fields_.Get()->Area(i) : nullptr) area->SetActive(false);
    engine::Log::Info("PurchaseField: plot {} of map {} bought", i, currentMapIndex);
    RemoveFences(i);
    if (RockTreeData* scenery = engine::SceneService<RockTreeData>::Get()) scenery->FollowLand(this);
    engine::Physics::SyncTransforms();
    GameManagerClasses::RemoveMoney(static_cast<double>(price));
    SetMode(false);
}

void PurchaseField::RemoveFences(int fieldId) {
    const FieldsData* fields = fields_.Get();
    if (!fields || fieldId < 0 || fieldId >= fields->PlotCount()) return;
    // Neighbouring plots can share a piece, which falls only when no other unbought plot lists it.
    // If plot 0 has pieces 1 and 2 and plot 1 has 2 and 3, buying plot 0 drops 1 and leaves 2
    // until plot 1 is bought.
    for (const int piece : fields->plots[static_cast<size_t>(fieldId)].fences) {
        bool bordersUnbought = false;
        // Counts the map's own plots, including those without a flag: Bought is false for them, so
        // their fences stay.
        for (int k = 0; k < fields->PlotCount() && !bordersUnbought; ++k) {
            if (k == fieldId || Bought(k)) continue;
            const std::vector<int>& list = fields->plots[static_cast<size_t>(k)].fences;
            bordersUnbought = std::find(list.begin(), list.end(), piece) != list.end();
        }
        if (engine::GameObject* f = fields->Fence(piece); f && !bordersUnbought) f->SetActive(false);
    }
}

// Only takes areas and fences away and puts none back, so it relies on the scene starting with
// them standing. The flags are complete before the loop, so the order of the plots does not
// matter.
void PurchaseField::CheckAlreadyPurchasedFields() {
    const FieldsData* fields = fields_.Get();
    if (!fields) return;
    for (int i = 0; i < PlotCount(); ++i) {
        if (!Bought(i)) continue;
        if (engine::GameObject* area = fields->Area(i)) area->SetActive(false);
        RemoveFences(i);
    }
    if (RockTreeData* scenery = engine::SceneService<RockTreeData>::Get()) scenery->FollowLand(this);
    engine::Physics::SyncTransforms();
}

PurchaseField::SaveState PurchaseField::SaveState::Take(const SaveContext& c) {
    if (!c.plots) return {};
    return {c.plots->purchasedTerrains, c.plots->purchasedTerrains1};
}

void PurchaseField::SaveState::Give(const SaveContext& c) const {
    PurchaseField* plots = c.plots;
    if (!plots) return;
    const auto keep = [](std::vector<bool>& flags, const std::vector<bool>& read) {
        // The list keeps the length set in Awake: with 9 flags and 6 saved, the last 3 become
        // unbought, and saved entries beyond the ninth are dropped.
        for (size_t i = 0; i < flags.size(); ++i) flags[i] = i < read.size() && read[i];
    };
    keep(plots->purchasedTerrains, purchasedTerrains);
    keep(plots->purchasedTerrains1, purchasedTerrains1);
    // Changes only the map bound now, and does nothing when none is; the other map's flags take
    // effect when Initialize binds it.
    plots->CheckAlreadyPurchasedFields();
}
