/*
 * Drives the loading screen through two paths that share its fader, bar and camera. The first load
 * runs Begin, then Load, which brings in the island, then the game scene, then the save, and swaps
 * the map if the save names another one. A trip runs loadTravel, which covers the screen before
 * the swap and uncovers it after. Both paths swap maps through smoothLoadTravel, which takes the
 * map to leave from GameManager::CurrentMapIndex, so that index must be right before it is called.
 */
#include "maps/LoadGame.h"

#include <cmath>

#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "input/CameraTouchControl.h"
#include "maps/Heliporto.h"
#include "maps/RockTreeData.h"
#include "persistence/CheckGameOver.h"
#include "persistence/SaveGameManager.h"
#include "persistence/SaveTable.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/SceneServices.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

bool LoadGame::LoadingGame = true;

void LoadGame::ResetStatics() { LoadingGame = true; }

namespace {

constexpr int kIslandScene = 1;
constexpr int kGameScene = 3;

}  // namespace

void LoadGame::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("rotor", rotor);
    v("gameLogo", gameLogo);
    v("loadingText", loadingText);
    v("progressBar", progressBar);
    v("loadCamera", loadCamera);
    v("canvasGroup", canvasGroup);
}

void LoadGame::OnEnable() {
    if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
    // -1 means that no map has been loaded yet. When the screen is enabled for a trip the index is
    // a real map, so only the three animations below start and the save is not loaded a second
    // time.
    if (GameManager::CurrentMapIndex == -1) {
        // Silent while loading; the options set the volume again from the stored setting when they start.
        engine::AudioListener::volume = 0.0f;
        GameManagerClasses::CleanUpBuildFiles();
        StartRoutine(Begin());
    }
    StartRoutine(Rotor());
    StartRoutine(Logo());
    StartRoutine(Text());
}

void LoadGame::Start() { engine::Device::SetKeepAwake(true); }

engine::Routine LoadGame::Begin() {
    co_await engine::WaitSeconds(3.0);
    LoadLevel();
}

void LoadGame::LoadLevel() { StartRoutine(Load()); }

float LoadGame::Progress() const {
    const engine::Slider* bar = progressBar.Get();
    return bar ? bar->value() : 0.0f;
}

void LoadGame::SetProgress(float value) {
    if (engine::Slider* bar = progressBar.Get()) bar->SetValue(value);
}

// The fade does not start from the group's present alpha: it runs from 0 up to a target that is
// not zero, or from 1 down to zero. With target 1 and time 0.5, alpha is 0.5 after 0.25 s. Call it
// with the group at the opposite end, or the screen jumps on the first frame.
engine::Routine LoadGame::smoothCanvasGroup(engine::Ref<engine::CanvasGroup> group, float target, float time) {
    float elapsed = 0.0f;
    while (elapsed < time) {
        engine::CanvasGroup* g = group.Get();
        if (!g) co_return;
        g->alpha = target != 0.0f ? elapsed / time * target : 1.0f - elapsed / time;
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // The loop stops short of the target, so the exact value is set here. Callers wait for alpha
    // to equal 1.0 exactly and would wait forever without it.
    if (engine::CanvasGroup* g = group.Get()) g->alpha = target;
}

engine::Routine LoadGame::Load() {
    SetProgress(0.0f);
    // An alpha of 0 means the screen was hidden by an earlier load, so it has to cover the old
    // view first. A screen that already shows skips the fade and the camera change.
    if (engine::CanvasGroup* g = canvasGroup.Get(); g && g->alpha == 0.0f) {
        StartRoutine(smoothCanvasGroup(canvasGroup, 1.0f, 0.5f));
        const engine::Ref<engine::CanvasGroup> group = canvasGroup;
        while (group && group->alpha != 1.0f) co_await engine::NextFrame();
        // The loading camera may be among those found, so it is switched on only after this loop.
        for (engine::Camera* camera : engine::FindObjectsOfType<engine::Camera>()) camera->gameObject()->SetActive(false);
        if (engine::Camera* camera = loadCamera.Get()) camera->gameObject()->SetActive(true);
    }

    // Set before the scene loads, so that whatever reads the index while the island comes up gets
    // 1 and not -1.
    GameManager::CurrentMapIndex = kIslandScene;
    engine::AsyncOperation island = engine::SceneManager::LoadSceneAsync(kIslandScene, engine::LoadSceneMode::Additive);
    SetProgress(0.2f);
    while (!island.isDone()) {
        // The island takes the bar from 0.2 to 0.5 and the game scene from 0.5 to 0.8; an island
        // half loaded shows 0.35.
        SetProgress(0.2f + island.progress() * 0.3f);
        co_await engine::NextFrame();
    }
    SetProgress(0.5f);
    co_await engine::NextFrame();

    // Nothing plays while the game scene is built and the save applied.
    std::vector<engine::Ref<engine::AudioSource>> silenced;
    for (engine::AudioSource* source : engine::FindObjectsOfType<engine::AudioSource>(true)) {
        // Sources that were already off stay out of the list, or the loop after the load would
        // switch them on.
        if (!source->enabled()) continue;
        source->SetEnabled(false);
        silenced.emplace_back(source);
    }
    engine::AsyncOperation game = engine::SceneManager::LoadSceneAsync(kGameScene, engine::LoadSceneMode::Additive);
    while (!game.isDone()) {
        SetProgress(0.5f + game.progress() * 0.3f);
        co_await engine::NextFrame();
    }
    SetProgress(0.9f);
    // Both scenes are needed, so one failure stops here: the screen stays up, LoadingGame stays
    // true and the save is not applied.
    if (game.failed() || island.failed()) {
        engine::Log::Error("the game scenes did not load; the game cannot go on");
        co_return;
    }
    engine::SceneManager::SetActiveScene(game.scene());
    GameManager::loadGame = engine::Ref<LoadGame>(this);
    // Loaded buildings go where bought ones go.
    const SO_UI_Root* menu = SaveGameManager::BuildingMenu();
    engine::GameObject* parent = menu && menu->BuildingParent ? menu->BuildingParent.Get() : engine::FindGameObject("Buildings");
    // Preset to the island, so that if the load leaves the value alone the comparison below finds
    // no difference and no swap follows.
    SaveTable::CurrentMap::read = kIslandScene;
    SaveGameManager::LoadGame(SaveGameManager::BuildingItems(), parent ? &parent->transform() : nullptr);
    for (const engine::Ref<engine::AudioSource>& source : silenced)
        if (engine::AudioSource* s = source.Get()) s->SetEnabled(true);
    // A game saved in the valley goes on there: the island gives way to it under the screen.
    if (SaveTable::CurrentMap::read != GameManager::CurrentMapIndex) {
        // Goes straight to the swap and not through loadTravel, because the screen already covers
        // the view and no trip's phase should show. The swap runs the bar through its own range,
        // so it is put back to 0.9 afterwards.
        co_await smoothLoadTravel(SaveTable::CurrentMap::read);
        SetProgress(0.9f);
    }

    const double holdStart = engine::Time::time();
    while (engine::Time::time() - holdStart < 3.0) {
        SetProgress(0.9f + static_cast<float>(engine::Time::time() - holdStart) / 3.0f);
        co_await engine::NextFrame();
    }
    SetProgress(1.0f);
    StartRoutine(smoothCanvasGroup(canvasGroup, 0.0f, 0.5f));
    // Allowed only now that the save is applied and the map is settled; a save written earlier
    // could hold a half-loaded game.
    SaveGameManager::SafeToSaveGame = true;
    LoadingGame = false;
    CheckGameOver::Check();
    // As long as the fade started above. Switching this object off sooner would cut that fade
    // short, since it runs on the same object.
    co_await engine::WaitSeconds(0.5);
    if (engine::Camera* camera = loadCamera.Get()) camera->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

engine::Routine LoadGame::Rotor() {
    while (true) {
        if (engine::RectTransform* r = rotor.Get()) {
            r->SetLocalRotation(r->worldRotation() - engine::Time::deltaTime() * 100.0f);
        }
        co_await engine::NextFrame();
    }
}

engine::Routine LoadGame::Logo() {
    float elapsed = 0.0f;
    while (elapsed < 3.0f) {
        if (engine::RectTransform* logo = gameLogo.Get()) {
            // Grows evenly from 1 to 1.25 over three seconds: at 1.5 s the scale is 1.125.
            const float s = 1.0f + 0.25f * (elapsed / 3.0f);
            logo->SetLocalScale(glm::vec2(s));
        }
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    if (engine::RectTransform* logo = gameLogo.Get()) logo->SetLocalScale(glm::vec2(1.25f));
}

engine::Routine LoadGame::Text() {
    static const char* const kDots[] = {"", ".", "..", "..."};
    // The word is chosen anew at each step, so a change of language shows within half a second.
    for (int step = 0;; step = (step + 1) % 4) {
        if (engine::Text* label = loadingText.Get())
            label->SetText(Localisation::Choose("Carregando", "Loading", "Cargando") + kDots[step]);
        co_await engine::WaitSeconds(0.5);
    }
}

// ---------------------------------------------------------------------------------------------------
// Map travel

void LoadGame::TravelToMap(int index) {
    // Both flags go up before the routine starts, so a caller that asks IsLoading right after this
    // call already gets true.
    loadingTravel = true;
    isloading = true;
    StartRoutine(loadTravel(index));
}

engine::Routine LoadGame::loadTravel(int index) {
    Heliporto::phase = Heliporto::Phase::Covering;
    SetProgress(0.0f);
    StartRoutine(smoothCanvasGroup(canvasGroup, 1.0f, 0.5f));
    const engine::Ref<engine::CanvasGroup> group = canvasGroup;
    while (group && group->alpha != 1.0f) co_await engine::NextFrame();

    // The map being left keeps which of its trees and rocks still stand. (The harbor's state is
    // class-wide: its ship sails on while its map is away.)
    if (RockTreeData* clearing = engine::SceneService<RockTreeData>::Get()) clearing->SaveCurrentMapProgress();
    Heliporto::phase = Heliporto::Phase::Swapping;
    co_await smoothLoadTravel(index);

    // Cleared before the fade out, so whoever waits on IsLoading goes on while the screen is still
    // uncovering.
    isloading = false;
    Heliporto::phase = Heliporto::Phase::Uncovering;
    StartRoutine(smoothCanvasGroup(canvasGroup, 0.0f, 0.5f));
    co_await engine::WaitSeconds(0.5);
    if (engine::Camera* camera = loadCamera.Get()) camera->gameObject()->SetActive(false);
    gameObject()->SetActive(false);  // ends this routine
}

// The result goes through the pointer, so the caller must keep the bool alive until the routine
// ends; awaiting it does that. From 0.5, a load at 0.4 shows 0.7 on the bar.
engine::Routine LoadGame::LoadMap(int index, float from, bool* loaded) {
    engine::AsyncOperation load = engine::SceneManager::LoadSceneAsync(index, engine::LoadSceneMode::Additive);
    while (!load.isDone()) {
        SetProgress(from + load.progress() * (1.0f - from));
        co_await engine::NextFrame();
    }
    *loaded = !load.failed();
}

engine::Routine LoadGame::smoothLoadTravel(int index) {
    const int old = GameManager::CurrentMapIndex;
    // The old map is gone before the new one is asked for, so the two never stand together, and
    // going back after a failure means loading the old one again.
    engine::AsyncOperation unload = engine::SceneManager::UnloadSceneAsync(old);
    while (!unload.isDone()) {
        SetProgress(unload.progress() * 0.5f);
        co_await engine::NextFrame();
    }
    GameManager::CurrentMapIndex = index;
    bool loaded = false;
    co_await LoadMap(index, 0.5f, &loaded);
    if (!loaded) {
        // Back to the map the player came from, with the reason on screen.
        engine::Log::Error("map {} did not load; the trip goes back to map {}", index, old);
        GameManager::CurrentMapIndex = old;
        co_await LoadMap(old, 0.5f, &loaded);
        if (!loaded) engine::Log::Error("map {} did not load again either", old);
        Notification::Send(engine::SceneService<Notification>::Get(),
                           Localisation::Choose("Não foi possível carregar o mapa. Você voltou ao mapa anterior.",
                                                "The map could not be loaded. You are back on the map you left.",
                                                "No se pudo cargar el mapa. Volviste al mapa anterior."),
                           Notification::Type::Error, nullptr);
    }
    // What stands in the map's scene (the valley's heliport) joins the building list.
    GameManager::ListSceneBuildings();
    // Uses the current index and not the one asked for: after a failed load it is the old map
    // again, and the camera must fit that one.
    if (CameraTouchControl* rig = engine::SceneService<CameraTouchControl>::Get()) rig->PlaceForMap(GameManager::CurrentMapIndex);
    GameManagerClasses::ActiveRedMesh(false);
    GameManagerClasses::UpdateUI_Data();
    loadingTravel = false;
}
