// Scenes: content files listed by position in assets/Scenes/scenes.json (0 loading, 1 island, 2 valley,
// 3 game), loaded in one go or spread over frames, additively or replacing what is loaded, and unloaded.
//
//   AsyncOperation op = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
//   co_await WaitUntil([&op] { return op.isDone(); });
//
// An asynchronous load reads and parses its file in the first frame after the call, then creates its
// objects in batches (about objectsPerFrame objects a frame; progress runs from 0 to 0.9), and in a later
// frame resolves the references and activates the scene (progress 1, isDone). Until then its objects are
// not in any scene. Operations run one after another in request order; unloads run at the start of the
// next frame.
//
// The scene notice: map-scoped caches hear of every scene that is loaded or unloaded.
//
//   engine::SceneSubscription watch_ = SceneManager::Subscribe([this](const SceneChange& c) { ... });
//
// A subscription lasts until it is destroyed or reset (a component keeps one as a member, or takes it in
// OnEnable and resets it in OnDisable).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// A scene by its handle; copies are cheap. Handle 0 is the scene that exists before anything is loaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : handle_(handle) {}

    int handle() const { return handle_; }
    // The scene exists (loaded, or being loaded).
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    std::string path() const;
    int buildIndex() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return handle_ == o.handle_; }

private:
    int handle_ = -1;
};

// A handle on a load or unload in progress; shared, so a routine can poll a copy.
class AsyncOperation {
public:
    struct State;
    // An operation that never started (isDone, failed).
    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // 0 to 0.9 while loading, 0.9 while waiting for activation, 1 when done.
    float progress() const;
    bool isDone() const;
    // Done without a result: missing or bad content, an unknown position, cancelled by Engine::Reset.
    bool failed() const;
    // When false the load stops at 0.9 until it is set again.
    bool allowSceneActivation() const;
    void SetAllowSceneActivation(bool allow);
    // The scene being loaded or unloaded (invalid before the file is read).
    Scene scene() const;

private:
    std::shared_ptr<State> state_;
};

// One scene that was loaded or unloaded.
struct SceneChange {
    enum class Kind { Loaded, Unloaded };
    Kind kind = Kind::Loaded;
    // After an unload no longer valid; its handle still tells it apart.
    Scene scene;
    // Its position in the scene list.
    int buildIndex = -1;
};

// A subscription to the scene notice; unsubscribes when destroyed or reset. Move-only.
class SceneSubscription {
public:
    SceneSubscription() = default;
    explicit SceneSubscription(int id) : id_(id) {}
    SceneSubscription(SceneSubscription&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    SceneSubscription& operator=(SceneSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~SceneSubscription() { Reset(); }
    void Reset();
    bool active() const { return id_ != 0; }

private:
    int id_ = 0;
};

class SceneManager {
public:
    // Calls fn after every scene that is loaded (its objects awake and enabled, at its activation) and
    // after every one that is unloaded (its objects gone, at the start of the frame that unloads it), in
    // the order they happen; scenes replaced by a single-mode load are unloaded before the new one is
    // reported loaded. A load that fails reports nothing; neither does Engine::Reset. One subscribed while
    // the notice runs hears from the next scene on; one dropped is not called again, not even for the
    // scene being reported.
    [[nodiscard]] static SceneSubscription Subscribe(std::function<void(const SceneChange&)> fn);

    // The scene list.
    static int sceneCountInBuildSettings();
    // The scene file of a position ("Scenes/game.json"), empty when there is none.
    static std::string ScenePathByBuildIndex(int buildIndex);

    static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once and returns the new scene (invalid on failure, logged). In Single mode the new scene
    // becomes active and the scenes it replaces are unloaded at the start of the next frame (the caller
    // may well be one of their objects).
    static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene at that position (or the given scene) at the start of the next frame.
    static AsyncOperation UnloadSceneAsync(int buildIndex);
    static AsyncOperation UnloadSceneAsync(Scene scene);

    static Scene GetActiveScene();
    // New objects go to the active scene. False when the scene is not loaded.
    static bool SetActiveScene(Scene scene);
    // The first scene at that position, loaded or being loaded; invalid when there is none.
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Scene GetSceneByName(std::string_view name);
    static bool IsLoaded(int buildIndex);
    // Loaded scenes (including the initial one), in load order.
    static int sceneCount();
    static Scene GetSceneAt(int index);

    // Budget of an asynchronous load, in objects created per frame (at least one root tree a frame).
    static void SetObjectsPerFrame(int objects);
    static int ObjectsPerFrame();
};

}  // namespace engine
