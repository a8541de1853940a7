/*
 * Turns the release of a finger or the left mouse button into a tap on a building, and keeps the
 * state that follows from it. Update runs each frame's work in order: upkeep of the panel and
 * connection mode, cancel keys, tap or drag detection, then the hover light. A tap goes through
 * TappableAt to handleTap, which opens the building panel, or, while selectedObjectForConnection
 * is set, to handleConnectionTap, which asks EnergyLinks for a cable. Opening and closing share
 * one animation routine, and AnimatingWindow holds back taps and further closing while it runs.
 * Cable, sign and icon templates are handed out here as well.
 */
#include "input/TapOnObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtx/intersect.hpp>

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "energy/EnergyLinks.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "maps/RemovableSceneObject.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Sprites.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"
#include "ui/Tutorial.h"
#include "ui/UIPanelItem.h"
#include "ui/WindowManager.h"

namespace {

// Gives null for an empty path as well as for a template that does not load, so callers can chain
// their own fallback.
engine::GameObject* CopyOf(const std::string& path, engine::Transform* parent) {
    if (path.empty()) return nullptr;
    const engine::GameObject* model = engine::Resources::LoadTemplate(path);
    return model ? engine::Instantiate(model, parent) : nullptr;
}

engine::Transform* ParentOf(const engine::Ref<engine::GameObject>& parent) {
    engine::GameObject* go = parent.Get();
    return go ? &go->transform() : nullptr;
}

// Looks at the direct parent only: an object deeper below "Terrenos" or "BlockArea" does not
// count, and a null object gives false.
bool IsBlockerParent(const engine::GameObject* go) {
    const engine::GameObject* parent = go ? go->parentObject() : nullptr;
    return parent && (parent->name() == "Terrenos" || parent->name() == "BlockArea");
}

// Tests the ray against the triangles of the drawn meshes rather than the pick box. Each mesh is
// tested in its own local space, which transforms one ray instead of all its vertices. Empty when
// no triangle is met.
std::optional<float> ShapeDistanceOf(const engine::GameObject& object, const engine::Ray& ray) {
    std::optional<float> nearest;
    for (const engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>()) {
        // What is not drawn cannot be under the finger.
        if (!renderer->isActiveAndEnabled()) continue;
        const engine::MeshFilter* filter = renderer->GetComponent<engine::MeshFilter>();
        const engine::Mesh* mesh = filter ? filter->mesh.get() : nullptr;
        if (!mesh || mesh->indices.size() < 3) continue;
        const glm::mat4& toWorld = renderer->transform().localToWorldMatrix();
        const glm::mat4 toLocal = glm::inverse(toWorld);
        // The origin is a point (w = 1) and takes the object's translation; the direction below (w
        // = 0) takes only its rotation and scale.
        const glm::vec3 origin(toLocal * glm::vec4(ray.origin, 1.0f));
        const glm::vec3 direction(toLocal * glm::vec4(ray.direction, 0.0f));
        const std::vector<glm::vec3>& p = mesh->positions;
        // A leftover of one or two indices is ignored: with 7 indices the loop runs for 0 and 3
        // and leaves the seventh.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
            // An index beyond the vertex list would read outside it, so that triangle is passed
            // over.
            if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
            glm::vec2 barycentric;
            float t = 0.0f;
            // Either winding: a tap sees the front of whatever is drawn.
            if (!glm::intersectRayTriangle(origin, direction, p[a], p[b], p[c], barycentric, t) &&
                !glm::intersectRayTriangle(origin, direction, p[a], p[c], p[b], barycentric, t))
                continue;
            // The triangle's plane is met behind the ray's origin, not in front of the viewer.
            if (t < 0.0f) continue;
            // The hit goes back to world space and is measured along the world ray, so that
            // distances from meshes of different scale can be compared, here and between buildings
            // in TappableAt.
            const float at = glm::dot(glm::vec3(toWorld * glm::vec4(origin + direction * t, 1.0f)) - ray.origin, ray.direction);
            if (!nearest || at < *nearest) nearest = at;
        }
    }
    return nearest;
}

constexpr float kRightClickSlop = 6.0f;  // pixels a right click may move and still count as a click
// Added to the emission of each material of the hovered building; blue is the weakest part, which
// makes the light slightly warm.
constexpr glm::vec3 kHoverGlow{0.16f, 0.16f, 0.12f};

}  // namespace

std::optional<float> TapOnObject::ShapeDistance(const engine::GameObject& object, const engine::Ray& ray) {
    return ShapeDistanceOf(object, ray);
}

const engine::GameObject* TapOnObject::DefaultPlugTemplate() { return engine::Resources::LoadTemplate(kDefaultPlug); }

// Made on the first call and kept for the rest of the run. Every caller gets the same object, so
// changing its colour through one pointer recolours whatever else uses it.
std::shared_ptr<engine::Material> TapOnObject::DefaultCableMaterial() {
    // One material for every cable: equal materials batch.
    static const std::shared_ptr<engine::Material> material =
        engine::Material::Make({0.10f, 0.10f, 0.12f, 1.0f}, "Cable");
    return material;
}

// An empty cableTemplate and one that fails to load both end at the default plug.
const engine::GameObject* TapOnObject::PlugTemplate() const {
    const engine::GameObject* plug = cableTemplate.empty() ? nullptr : engine::Resources::LoadTemplate(cableTemplate);
    return plug ? plug : DefaultPlugTemplate();
}

std::shared_ptr<engine::Material> TapOnObject::CableMaterial() const { return DefaultCableMaterial(); }

// A sign beyond the list, an empty path and a template that does not load all fall through to a
// bare new object with no parent set here, whereas a copied sign goes under IconsParent.
engine::GameObject* TapOnObject::InstantiateSign(BuildSign sign) {
    const auto index = static_cast<size_t>(sign);
    if (index < buildingSigns.size())
        if (engine::GameObject* copy = CopyOf(buildingSigns[index], ParentOf(IconsParent))) return copy;
    return engine::GameObject::Create("Overload Sign");
}

engine::GameObject* TapOnObject::InstantiateRemovalIcon() { return CopyOf(removalIconTemplate, ParentOf(IconsParent)); }

engine::GameObject* TapOnObject::CreatePortIcon(bool input) {
    return CopyOf(input ? inputIconTemplate : outputIconTemplate, ParentOf(inOutIconsParent));
}

// The mode has no flag of its own: it is on exactly while the reference holds a living building.
bool TapOnObject::InConnectionMode() const { return static_cast<bool>(selectedObjectForConnection); }
// Turns false as soon as CloseUI resets the reference, while the panel is still shrinking on the
// screen; AnimatingWindow covers that time.
bool TapOnObject::PanelOpen() const { return static_cast<bool>(currentWindow_Open); }

::UIPanelItem* TapOnObject::Panel() const {
    engine::GameObject* panel = ObjectUI.Get();
    return panel ? panel->GetComponent<::UIPanelItem>() : nullptr;
}

void TapOnObject::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("cableTemplate", cableTemplate);
    v("ObjectUI", ObjectUI);
    v("IconsParent", IconsParent);
    v("removalIconTemplate", removalIconTemplate);
    v("connectionUI_WindowIndex", connectionUI_WindowIndex);
    v("connectionUI_WindowTitle", connectionUI_WindowTitle);
    v("connectionUI_InfoText", connectionUI_InfoText);
    v("connectionUI_BuildIcon", connectionUI_BuildIcon);
    v("connectionUI_BuildIconOutline", connectionUI_BuildIconOutline);
    v("connectionUI_CancelButton", connectionUI_CancelButton);
    v("placementCancelButton", placementCancelButton);
    v("buildingSigns", buildingSigns);
    v("inputIconTemplate", inputIconTemplate);
    v("outputIconTemplate", outputIconTemplate);
    v("inOutIconsParent", inOutIconsParent);
}

// ---------------------------------------------------------------------------------------------------
// Frame work

void TapOnObject::FindServices() {
    // Each service is looked up only while its reference is empty, so one that appears after Start
    // is still picked up by a later Update.
    if (!WindowManagerRef) WindowManagerRef = engine::SceneService<WindowManager>::Get();
    if (!notification) notification = engine::SceneService<Notification>::Get();
}

void TapOnObject::Start() {
    FindServices();
    // The handler holds a reference instead of a bare pointer, since the button may outlive this
    // component; a click after that only plays the sound.
    if (engine::GameObject* cancel = connectionUI_CancelButton.Get())
        if (auto* button = cancel->GetComponent<engine::Button>())
            button->onClick.push_back([self = engine::Ref<TapOnObject>(this)] {
                GameManagerClasses::PlayButtonSound();
                if (TapOnObject* tap = self.Get()) tap->ConnectionUI_CancelConnection();
            });
    // Both start hidden: windowAnimation shows the panel, Update shows the icons when connection
    // mode begins.
    if (engine::GameObject* panel = ObjectUI.Get()) panel->SetActive(false);
    if (engine::GameObject* icons = inOutIconsParent.Get()) icons->SetActive(false);
}

void TapOnObject::OnEnable() { engine::SceneService<TapOnObject>::Enter(this); }

void TapOnObject::OnDisable() {
    engine::SceneService<TapOnObject>::Leave(this);
    // Gives the lit building its shared materials back, because the hover work is driven by
    // Update.
    Highlight(hovered.Get(), false);
}

// Taps pass with no window open (-1), with the build window or with the connection window, which
// has to stay open while the second building is tapped. Without a window manager nothing holds
// them back.
bool TapOnObject::TapsAllowedByWindows() const {
    const WindowManager* manager = WindowManagerRef.Get();
    if (!manager) return true;
    const int open = manager->currentOpenWindow;
    return open == -1 || open == WindowManager::BuildWindowIndex || open == connectionUI_WindowIndex;
}

void TapOnObject::Update() {
    FindServices();
    if (engine::GameObject* icons = inOutIconsParent.Get()) {
        const bool show = InConnectionMode();
        // Acting only on a change keeps the waking of all energy buildings to the one frame in
        // which the mode begins.
        if (icons->activeSelf() != show) {
            icons->SetActive(show);
            // The buildings sleep while their port icons cannot show: they place them again from now on.
            if (show) engine::WakeAll<GenericEnergyTechnology>();
        }
    }
    // The building of the open panel is gone (destroyed from elsewhere): the panel closes with it.
    if (currentWindow_Open && !currentObj_Open.IsUnset() && !currentObj_Open && !AnimatingWindow) CloseUI();
    // The building chosen for a cable is gone: connection mode ends.
    if (selectedObjectForConnection.IsUnset() == false && !selectedObjectForConnection) ConnectionUI_CancelConnection();

    DesktopCancel();
    // The release that ends a swallowed press uses up the flag and gives no tap. Drag tracking
    // still runs, so the next press is judged from current values.
    if (swallowPress_ && Released()) {
        swallowPress_ = false;
        DetectDrag();
    } else if (TapsAllowedByWindows() && oneSecondTapWait >= 1.0f && !lockTapDetection) {
        // Skipped during the pause after a tap, under a blocking window or while locked; a release
        // in that time is lost, not kept for later.
        DetectTap();
    }
    // Fills from 0 to 1 and is not a count of seconds: the pause lasts 1 / kTapPausePerSecond
    // seconds. At a rate of 4, for example, it would be a quarter of a second.
    if (oneSecondTapWait < 1.0f)
        oneSecondTapWait = std::clamp(oneSecondTapWait + kTapPausePerSecond * engine::Time::deltaTime(), 0.0f, 1.0f);
    // Last, so that the light already follows the panel and mode changes made above in this frame.
    UpdateHover();
}

void TapOnObject::DesktopCancel() {
    namespace Input = engine::Input;
    if (Input::GetMouseButtonDown(1)) rightDownAt_ = Input::mousePosition();
    // Compares the press point with the release point: 5 pixels across and 3 down is about 5.8 and
    // still a click, 5 and 4 is about 6.4 and a drag.
    const bool rightClick =
        Input::GetMouseButtonUp(1) && glm::distance(Input::mousePosition(), rightDownAt_) <= kRightClickSlop;
    if (!rightClick && !Input::GetKeyDown("escape")) return;
    // Placement comes first and ends through its own button, so whatever that button's click does
    // is done here too. The return leaves connection mode and the panel alone.
    if (GameManagerClasses::IsPlacingObject()) {
        if (engine::GameObject* cancel = placementCancelButton.Get())
            if (auto* button = cancel->GetComponent<engine::Button>()) button->Click();
        return;
    }
    // Both calls are made because CloseUI does nothing when no panel is open.
    if (InConnectionMode()) ConnectionUI_CancelConnection();
    CloseUI();
}

bool TapOnObject::Released() {
    namespace Input = engine::Input;
    // Only the first touch counts, and a touch the system cancels is treated like a lifted finger.
    const bool touchEnded = Input::touchCount() > 0 && (Input::GetTouch(0).phase == engine::TouchPhase::Ended ||
                                                        Input::GetTouch(0).phase == engine::TouchPhase::Canceled);
    return touchEnded || Input::GetMouseButtonUp(0);
}

// The flag and the pause cover different cases: a long hold outlasts the pause, so the flag must
// catch its release, while the pause holds off a tap right afterwards.
void TapOnObject::SwallowPress() {
    swallowPress_ = true;
    oneSecondTapWait = 0.0f;
}

void TapOnObject::DetectTap() {
    namespace Input = engine::Input;
    // Pointer -1 stands for the mouse, as in UpdateHover.
    const int pointer = Input::touchCount() > 0 ? Input::GetTouch(0).fingerId : -1;
    if (Input::IsPointerOverUI(pointer) || Input::selectedObject()) return;

    // Runs before DetectDrag, so movedCamera holds what earlier frames found out about this press.
    if (Released() && !GameManagerClasses::IsPlacingObject() && !movedCamera && !AnimatingWindow && !Tutorial::blockBuildingTaps) {
        const glm::vec2 point = Input::touchCount() > 0 ? Input::GetTouch(0).position : Input::mousePosition();
        if (engine::GameObject* hit = TappableAt(point)) {
            // The pause restarts only when a building was hit; a tap on open ground costs no
            // waiting time.
            oneSecondTapWait = 0.0f;
            if (InConnectionMode())
                handleConnectionTap(hit);
            else
                handleTap(hit);
        }
    }
    DetectDrag();
}

void TapOnObject::DetectDrag() {
    namespace Input = engine::Input;
    if (Input::touchCount() > 0) {
        const engine::Touch touch = Input::GetTouch(0);
        // A new touch starts clean; any movement makes it a drag, which it stays until the next touch
        // begins (the camera marks the moves it makes too), so its release frame gives no tap.
        if (touch.fingerId != fingerid) {
            fingerid = touch.fingerId;
            movedCamera = false;
        } else if (touch.phase == engine::TouchPhase::Began) {
            movedCamera = false;
        } else if (touch.phase == engine::TouchPhase::Moved) {
            movedCamera = true;
        }
        // While a touch exists the mouse part is skipped, so one gesture is not judged twice.
        return;
    }
    // A mouse without touches (the desktop maps the left button to the first touch; this covers a mouse
    // whose button is not mapped): any movement while the button is held is a drag.
    const glm::vec3 position(Input::mousePosition(), 0.0f);
    // Pressing starts clean, as a new touch does, and drops what the last drag left behind.
    if (Input::GetMouseButtonDown(0)) movedCamera = false;
    else if (Input::GetMouseButton(0) && position != mouseDelta) movedCamera = true;
    // Holds the last mouse position, not a difference. It is stored with the button up as well, so
    // the comparison above sees one frame's movement.
    mouseDelta = position;
}

// Serves both the tap and the hover light, so what is lit is what a click would reach.
engine::GameObject* TapOnObject::TappableAt(glm::vec2 screenPoint) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    const engine::Ray ray = camera->ScreenPointToRay(screenPoint);
    // The buildings whose pick boxes the ray meets before anything else (the ground, a plot's blocker). A pick
    // box is larger than what it stands for (a central's reaches above its chimneys): among them the tap
    // goes to the one whose drawn shape is under the finger first, and to the nearest box only when the
    // finger is over no shape.
    engine::GameObject* picked = nullptr;
    engine::GameObject* nearestBox = nullptr;
    float pickedAt = engine::Physics::Infinity;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(ray)) {
        engine::GameObject* go = hit.gameObject();
        // Stops instead of skipping: a building behind the first other obstacle cannot be tapped
        // through it.
        if (!go || !go->CompareTag("PlaceableObject") || IsBlockerParent(go)) break;
        if (!nearestBox) nearestBox = go;
        // Say two boxes are met, the ray misses the first building's shape and meets the second's
        // at 27: the second is picked. If it missed both, the first box would win through
        // nearestBox.
        if (const std::optional<float> at = ShapeDistance(*go, ray); at && *at < pickedAt) picked = go, pickedAt = *at;
    }
    engine::GameObject* go = picked ? picked : nearestBox;
    if (!go) return nullptr;
    // Nothing of a plot or a blocker may lie over the building.
    const engine::Ray down(go->transform().position() + glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    // One blocker hit anywhere along this ray refuses the tap, even if the building itself is met
    // first.
    for (const engine::RaycastHit& above : engine::Physics::RaycastAll(down))
        if (IsBlockerParent(above.gameObject())) return nullptr;
    return go;
}

// The collider may sit on the building or one level below it; deeper children find no building.
PObject_Base* TapOnObject::BuildingOf(engine::GameObject* obj) {
    if (!obj) return nullptr;
    if (auto* b = obj->GetComponent<PObject_Base>()) return b;
    engine::GameObject* parent = obj->parentObject();
    return parent ? parent->GetComponent<PObject_Base>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Normal mode: the building panel

void TapOnObject::handleTap(engine::GameObject* obj) {
    GameManagerClasses::PlayBuildingSound();
    PObject_Base* building = BuildingOf(obj);
    if (!building) return;
    // A scene object already being removed opens no panel.
    if (const auto* removable = dynamic_cast<const RemovableSceneObject*>(building); removable && removable->removing)
        return;
    CloseUI();
    engine::GameObject* panel = ObjectUI.Get();
    if (!panel) return;
    panelAnimation_.Stop();  // a panel still shrinking toward the last building grows again
    currentObj_Open = building;
    currentWindow_Open = panel;
    // Kept so that the panel can still shrink toward this spot if the building is destroyed
    // meanwhile.
    openPosition_ = building->transform().position();
    // Set before the routine activates the panel, so it does not appear with the previous
    // building.
    if (::UIPanelItem* item = Panel()) item->instance = building;
    panelAnimation_ = StartRoutine(windowAnimation(true, panel, building, openPosition_));
}

void TapOnObject::CloseUI() {
    engine::GameObject* panel = currentWindow_Open.Get();
    // A call during the animation is dropped, not queued. Update asks again in later frames if the
    // building is gone.
    if (!panel || AnimatingWindow) return;
    panelAnimation_.Stop();
    // Copied before the reset below, because the shrinking panel still follows the building.
    const engine::Ref<PObject_Base> building = currentObj_Open;
    currentObj_Open.Reset();
    currentWindow_Open.Reset();
    oneSecondTapWait = 0.0f;
    // On an inactive object no routine is started, so the panel is hidden at once.
    if (gameObject()->activeInHierarchy())
        panelAnimation_ = StartRoutine(windowAnimation(false, panel, building, openPosition_));
    else
        panel->SetActive(false);
}

// Moves t from 0 to 1 when opening and back when closing. Scale and position both follow it: at t
// = 0.5 the panel has half its full scale and stands halfway between the building and the screen
// centre.
engine::Routine TapOnObject::windowAnimation(bool open, engine::Ref<engine::GameObject> uiElement,
                                             engine::Ref<PObject_Base> building, glm::vec3 fallbackPosition) {
    // The flag is raised only after this wait. A routine stopped in the frame it was started, as
    // when handleTap follows CloseUI, therefore never leaves AnimatingWindow stuck on.
    co_await engine::EndOfFrame();
    AnimatingWindow = true;
    const glm::vec2 centre(static_cast<float>(engine::Screen::width() / 2), static_cast<float>(engine::Screen::height() / 2));
    // The building's present screen point (the camera may move while the panel grows).
    const auto buildingPoint = [&]() {
        const PObject_Base* b = building.Get();
        const glm::vec3 world = b ? b->transform().position() : fallbackPosition;
        const engine::Camera* camera = engine::Camera::main();
        return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : centre;
    };
    // Grown fully, the panel fills at most 96 % of its canvas (a narrow or portrait window shrinks it).
    const auto fit = [&]() {
        const engine::GameObject* go = uiElement.Get();
        const engine::RectTransform* rect = go ? engine::RectTransform::Of(go) : nullptr;
        const engine::RectTransform* area = rect ? rect->parentRect() : nullptr;
        // Without a usable size there is nothing to divide by, and the panel keeps its normal
        // scale.
        if (!rect || !area || rect->rect().width <= 0.0f || rect->rect().height <= 0.0f) return 1.0f;
        // The tighter side decides: a panel of 800 x 600 on a canvas of 1000 x 500 has room for
        // min(1.25, 0.83), and 96 % of that gives a scale of 0.8. A larger canvas does not enlarge
        // it beyond 1.
        const float room = std::min(area->rect().width / rect->rect().width, area->rect().height / rect->rect().height);
        return std::min(1.0f, 0.96f * room);
    };
    const float full = fit();
    const auto place = [&](float t) {
        engine::GameObject* go = uiElement.Get();
        engine::RectTransform* rect = go ? engine::RectTransform::Of(go) : nullptr;
        if (!rect) return false;
        rect->SetLocalScale(t * full);
        rect->SetPosition(glm::mix(buildingPoint(), centre, t));
        return true;
    };
    float t = open ? 0.0f : 1.0f;
    if (open) {
        // Shrunk and moved to the building before it is activated, so it does not flash at its
        // last size and place.
        if (!place(0.0f)) {
            AnimatingWindow = false;
            co_return;
        }
        uiElement->SetActive(true);
    }
    while (open ? t < 1.0f : t > 0.0f) {
        // Ends the animation when the panel object has gone in the meantime.
        if (!place(std::clamp(t, 0.0f, 1.0f))) break;
        co_await engine::NextFrame();
        t += (open ? 1.0f : -1.0f) * kPanelGrowPerSecond * engine::Time::deltaTime();
    }
    if (engine::GameObject* go = uiElement.Get()) {
        if (open) {
            // The loop ends without drawing its last value: a step from 0.95 to 1.03 leaves the
            // panel at 0.95, so the final place is set here.
            place(1.0f);
            Tutorial::StartTutorial(Tutorial::ObjectPanel);
        } else {
            go->SetActive(false);
        }
    }
    // Taps and CloseUI work again from here; the early return above clears the flag itself for the
    // same reason.
    AnimatingWindow = false;
}

// ---------------------------------------------------------------------------------------------------
// Connection mode

void TapOnObject::StartCableConnection(PObject_Base* obj, bool fromInput) {
    if (!obj) return;
    // The panel goes first, then the reference is set, which is what switches connection mode on
    // for the rest of the class.
    CloseUI();
    selectedObjectForConnection = obj;
    IsInputConnection = fromInput;
    FindServices();
    if (WindowManager* manager = WindowManagerRef.Get()) {
        // The window is changed while this call has not yet set BlockSwitch. Cancelling mirrors
        // the order: it lifts the block, then closes.
        if (manager->currentOpenWindow != connectionUI_WindowIndex) manager->Display(connectionUI_WindowIndex);
        manager->BlockSwitch = true;
    }
    const SO_Base* record = obj->build;
    if (engine::Image* icon = connectionUI_BuildIcon.Get()) icon->SetSprite(::UIPanelItem::IconOf(obj));
    if (engine::Image* outline = connectionUI_BuildIconOutline.Get()) {
        // The outline is found by the icon's sprite name: an icon "turbine" loads
        // "Outline/outline_turbine". Without a record or icon there is none.
        const std::shared_ptr<const engine::Sprite> iconSprite = record && !record->Icon.empty() ? record->GetIcon() : nullptr;
        outline->SetSprite(iconSprite ? engine::Sprite::Load("Outline/outline_" + iconSprite->name) : nullptr);
        // Disabled when no outline was found, instead of staying on without a picture.
        outline->SetEnabled(outline->sprite() != nullptr);
    }
    if (engine::Text* title = connectionUI_WindowTitle.Get())
        title->SetText(Localisation::Choose("Conexão", "Connection", "Conexión"));
    // The text names the role of the other building: starting from an input, the one still to be
    // tapped is the sender.
    if (engine::Text* info = connectionUI_InfoText.Get())
        info->SetText(fromInput ? Localisation::Choose("Toque na construção que <i><b>enviará</b></i> energia",
                                                       "Tap on the building that will <i><b>send</b></i> energy",
                                                       "Toque la construcción que <i><b>enviará</b></i> energía")
                                : Localisation::Choose("Toque na construção que <i><b>receberá</b></i> energia",
                                                       "Tap on the building that will <i><b>receive</b></i> energy",
                                                       "Toque la construcción que <i><b>recibirá</b></i> energía"));
}

// Also the normal way out: besides the cancel button and keys, it runs after a successful link and
// when the chosen building has vanished.
void TapOnObject::ConnectionUI_CancelConnection() {
    FindServices();
    if (WindowManager* manager = WindowManagerRef.Get()) {
        manager->BlockSwitch = false;
        manager->CloseAll();
    }
    // Resetting makes the reference unset, not merely dead, so Update's check for a vanished
    // building does not fire again every frame.
    selectedObjectForConnection.Reset();
}

void TapOnObject::handleConnectionTap(engine::GameObject* obj) {
    GameManagerClasses::PlayBuildingSound();
    PObject_Base* selected = selectedObjectForConnection.Get();
    PObject_Base* tapped = BuildingOf(obj);
    // Without a building at both ends nothing happens, and connection mode stays on.
    if (!selected || !tapped) return;
    // The type, loop and port rules, their alerts and the cable: the one linking path of the game.
    const EnergyLinks::Result result =
        EnergyLinks::Connect(selected, tapped, IsInputConnection, PlugTemplate(), CableMaterial(), this);
    if (!result.connected) return;  // refusals keep connection mode
    selectedObjectForConnection.Reset();
    ConnectionUI_CancelConnection();
}

// ---------------------------------------------------------------------------------------------------
// Desktop: the building under the mouse is lit while a click would tap it

void TapOnObject::UpdateHover() {
    namespace Input = engine::Input;
    PObject_Base* target = nullptr;
    // When a click could not tap, the target stays null and the light goes out below.
    const bool canTap = Input::mousePresent() && Input::touchCount() == 0 && TapsAllowedByWindows() &&
                        !lockTapDetection && !GameManagerClasses::IsPlacingObject() && !Input::IsPointerOverUI(-1);
    if (canTap) {
        target = BuildingOf(TappableAt(Input::mousePosition()));
        // In connection mode only energy buildings light up; a null target stays null through the
        // cast.
        if (InConnectionMode() && !dynamic_cast<GenericEnergyTechnology*>(target)) target = nullptr;
    }
    if (target == hovered.Get()) return;
    // The old light goes out before the new one goes on, because lit_ keeps the materials of one
    // building at a time.
    Highlight(hovered.Get(), false);
    hovered = target;
    Highlight(target, true);
}

// Switching off ignores the building passed in and restores what lit_ recorded, so it also works
// when that building no longer exists.
void TapOnObject::Highlight(PObject_Base* building, bool on) {
    if (!on) {
        // Back to the shared materials the renderers had.
        for (LitRenderer& lit : lit_)
            if (engine::MeshRenderer* renderer = lit.renderer.Get()) renderer->materials = std::move(lit.materials);
        lit_.clear();
        return;
    }
    if (!building) return;
    for (engine::MeshRenderer* renderer : building->GetComponentsInChildren<engine::MeshRenderer>()) {
        // The shared materials are saved before the loop below replaces them.
        LitRenderer lit{renderer, renderer->materials};
        for (std::shared_ptr<engine::Material>& material : renderer->materials) {
            if (!material) continue;
            // A copy glows, not the original, which other buildings may share and would light up
            // with.
            auto glowing = material->Clone();
            // Added to the material's own emission: (0.10, 0, 0) becomes (0.26, 0.16, 0.12).
            glowing->emission += kHoverGlow;
            material = std::move(glowing);
        }
        lit_.push_back(std::move(lit));
    }
}
