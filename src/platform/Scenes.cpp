/*
 * Runs scene loads and unloads as queued jobs that advance in a before-update hook, and answers
 * lookups over the scenes the World holds. An asynchronous request queues a job and hands back an
 * operation that shares the job's state. Each frame first removes scenes, then moves the front
 * load on by one step: read, create a batch, or activate. A synchronous load calls the same read,
 * create and activate methods in one go, and on both paths a ContentError ends in the same
 * cleanup. Subscribers hear of a change only after the World and the active scene are up to date.
 */
#include "platform/Scenes.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/WorldInternal.h"

namespace engine {

using nlohmann::json;

// Shared by the job that writes it and the handles that poll it, so it outlives whichever goes
// first. Only allowActivation flows the other way, from a handle to the job.
struct AsyncOperation::State {
    float progress = 0.0f;
    bool done = false;
    bool failed = false;
    bool allowActivation = true;
    int scene = -1;
};

namespace {

constexpr const char* kSceneList = "Scenes/scenes.json";
constexpr int kDefaultObjectsPerFrame = 200;

struct LoadJob {
    enum class Phase { Read, Create, Activate };
    Phase phase = Phase::Read;
    std::shared_ptr<AsyncOperation::State> op;
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Additive;
    json doc;
    size_t next = 0;     // next root tree to create
    size_t created = 0;  // objects created so far
    size_t total = 0;
    std::unique_ptr<ContentLoader> loader;
    int scene = -1;
};

struct UnloadJob {
    std::shared_ptr<AsyncOperation::State> op;
    int scene = -1;
};

// The scene notice's subscribers, in order of subscription. Never destroyed: subscriptions of static
// objects are dropped while the process exits.
struct Subscriber {
    int id;
    // Held by shared pointer so that the copy of the list made in Notify keeps a function alive
    // while it runs, even if that function drops its own subscription.
    std::shared_ptr<std::function<void(const SceneChange&)>> fn;
};
std::vector<Subscriber>& Subscribers() {
    static auto* list = new std::vector<Subscriber>();
    return *list;
}
int g_nextSubscription = 1;

void Notify(SceneChange::Kind kind, int handle, int buildIndex) {
    const SceneChange change{kind, Scene(handle), buildIndex};
    // Goes through a copy because subscribers may subscribe or unsubscribe while being called,
    // which would upset a walk over the live list. The check against the live list skips those
    // dropped by an earlier call of the same notice; those added meanwhile are not in the copy.
    const std::vector<Subscriber> snapshot = Subscribers();
    for (const Subscriber& s : snapshot) {
        const auto& now = Subscribers();
        if (std::none_of(now.begin(), now.end(), [&](const Subscriber& n) { return n.id == s.id; })) continue;
        (*s.fn)(change);
    }
}

void Finish(AsyncOperation::State& op, bool failed) {
    op.done = true;
    op.failed = failed;
    if (!failed) op.progress = 1.0f;
}

// After a scene goes away, the active scene must be a loaded one.
void KeepActiveSceneLoaded() {
    SceneData* active = World::FindScene(World::ActiveScene());
    if (active && active->loaded) return;
    // Falls back to handle 0 when no scene is loaded; otherwise the last loaded one in the World's
    // list wins.
    int pick = 0;
    for (auto& s : World::Scenes())
        if (s->loaded) pick = s->handle;
    World::SetActiveScene(pick);
}

// Removes a scene; a loaded one is reported unloaded once it is gone.
void RemoveScene(int handle) {
    const SceneData* s = World::FindScene(handle);
    // Both values are taken before the removal, after which s must not be read.
    const bool loaded = s && s->loaded;
    const int buildIndex = s ? s->buildIndex : -1;
    World::RemoveScene(handle);
    KeepActiveSceneLoaded();
    // The scene that exists before anything is loaded is only emptied.
    if (loaded && !World::FindScene(handle)) Notify(SceneChange::Kind::Unloaded, handle, buildIndex);
}

class SceneSystem final : public EngineSystem {
public:
    std::deque<LoadJob> loads;
    std::vector<UnloadJob> unloads;
    std::vector<int> pendingRemovals;  // scenes replaced by a synchronous single load
    std::optional<std::vector<std::string>> list;
    std::string listRoot;  // the asset root the list was read from
    int objectsPerFrame = kDefaultObjectsPerFrame;

    const std::vector<std::string>& List() {
        if (!list || listRoot != Resources::Root()) {
            // The list counts as read even when the file is missing or malformed: it then stays
            // empty and is not read again until the asset root changes or Reset clears it.
            list.emplace();
            listRoot = Resources::Root();
            std::optional<json> j = Resources::LoadJson(kSceneList);
            if (j) {
                bool ok = j->is_array();
                // One entry that is not a string rejects the whole array; dropping just that entry
                // would shift the positions of those after it.
                if (ok)
                    for (const json& e : *j) ok = ok && e.is_string();
                if (!ok) {
                    Log::Error("{}/{}: expected an array of scene file paths", Resources::Root(), kSceneList);
                } else {
                    for (const json& e : *j) list->push_back(e.get<std::string>());
                }
            }
        }
        return *list;
    }

    void BeforeUpdate() override {
        // Each queue is swapped for an empty one before its walk, so what a hook or subscriber
        // adds to it meanwhile waits for the next frame instead of changing the container being
        // walked.
        for (int h : std::exchange(pendingRemovals, {}))
            if (World::FindScene(h)) RemoveScene(h);
        for (UnloadJob& u : std::exchange(unloads, {})) {
            SceneData* s = World::FindScene(u.scene);
            if (s && s->loaded) RemoveScene(u.scene);
            // Fails only when the scene was already gone at the lookup: of two unloads queued for
            // handle 3, the second finds nothing and reports failure.
            Finish(*u.op, !s);
        }
        if (loads.empty()) return;
        // Out of the queue while it runs: hooks may queue further loads.
        LoadJob job = std::move(loads.front());
        loads.pop_front();
        // An unfinished job goes back to the front, ahead of loads queued while it ran, so one
        // load is carried through before the next begins.
        if (!Step(job)) loads.push_front(std::move(job));
    }

    void Reset() override {
        for (auto& j : loads) Finish(*j.op, true);
        for (auto& u : unloads) Finish(*u.op, true);
        loads.clear();  // their loaders drop what they made; no hook ran on it
        unloads.clear();
        pendingRemovals.clear();
        list.reset();
        objectsPerFrame = kDefaultObjectsPerFrame;
    }

    // Reads and checks the scene file and creates the (not yet loaded) scene. Throws ContentError.
    void Read(LoadJob& job) {
        std::string path = SceneManager::ScenePathByBuildIndex(job.buildIndex);
        if (path.empty())
            throw ContentError(fmt::format("{}: no scene at position {} (the list has {})", kSceneList, job.buildIndex,
                                           List().size()));
        std::optional<std::string> file = Resources::ResolvePath(path, {".json"}, false);
        if (!file)
            throw ContentError(fmt::format("{}: scene {}: missing file \"{}\" under {}", kSceneList, job.buildIndex,
                                           path, Resources::Root()));
        std::string shown = Resources::DisplayPath(*file);
        std::optional<std::vector<uint8_t>> bytes = Resources::ReadFile(*file);
        if (!bytes) throw ContentError(fmt::format("{}: cannot be read", shown));
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        job.doc = ParseContent(text, shown);
        CheckSceneFile(job.doc, shown);
        std::string name = std::filesystem::path(path).stem().string();
        if (auto it = job.doc.find("name"); it != job.doc.end()) name = it->get<std::string>();
        job.scene = World::CreateScene(std::move(name), job.buildIndex);
        SceneData* s = World::FindScene(job.scene);
        s->path = path;
        s->loaded = false;
        job.op->scene = job.scene;
        job.loader = std::make_unique<ContentLoader>(shown);
        job.total = 0;
        for (const json& tree : Objects(job)) job.total += ContentLoader::CountObjects(tree);
    }

    static const json& Objects(const LoadJob& job) {
        static const json empty = json::array();
        auto it = job.doc.find("objects");
        return it == job.doc.end() ? empty : *it;
    }

    // Creates root trees up to the budget (at least one). Throws ContentError.
    void Create(LoadJob& job, size_t budget) {
        const json& objects = Objects(job);
        size_t made = 0;
        while (job.next < objects.size()) {
            size_t n = ContentLoader::CountObjects(objects[job.next]);
            // Trees are not split. With a budget of 200 and trees of 150, 80 and 500 objects, the
            // first call stops after 150 since 230 would exceed it, the second makes the 80, and
            // the third makes all 500, because the first tree of a call is taken whatever its
            // size.
            if (made > 0 && made + n > budget) break;
            job.loader->AddTree(objects[job.next], nullptr, job.scene);
            made += n;
            job.created += n;
            ++job.next;
        }
    }

    bool Done(const LoadJob& job) const { return job.next >= Objects(job).size(); }

    // Resolves references and activates the scene (replacing the others in Single mode).
    void Activate(LoadJob& job) {
        // A ContentError thrown here or by the check below comes before any other scene is
        // removed, so the old scenes are still there when Fail cleans up.
        job.loader->ResolveReferences();
        if (!World::FindScene(job.scene))
            throw ContentError(fmt::format("{}: the scene was closed while loading", job.loader->fileName()));
        if (job.mode == LoadSceneMode::Single) {
            // Handles are gathered first because RemoveScene alters the list being walked and
            // calls subscribers.
            std::vector<int> others;
            for (auto& s : World::Scenes())
                if (s->handle != job.scene && s->loaded) others.push_back(s->handle);
            for (int h : others) RemoveScene(h);
        }
        World::FindScene(job.scene)->loaded = true;
        if (job.mode == LoadSceneMode::Single) World::SetActiveScene(job.scene);
        job.loader->Activate();
        KeepActiveSceneLoaded();
        // Looked up again, as the hooks may have removed the scene; it is then not reported as
        // loaded.
        if (const SceneData* s = World::FindScene(job.scene); s && s->loaded)
            Notify(SceneChange::Kind::Loaded, job.scene, s->buildIndex);
    }

    void Fail(LoadJob& job, const ContentError& e) {
        Log::Error("{}", e.what());
        // The job may have failed at any step: there is no loader and no scene if Read threw
        // early, and both if a later phase did.
        if (job.loader) job.loader->Abandon();
        if (job.scene >= 0) {
            // Never reported loaded: nothing to report.
            World::RemoveScene(job.scene);
            // Needed because the synchronous single load makes the new scene active before its
            // hooks run, so the scene just removed may have been the active one.
            KeepActiveSceneLoaded();
            job.scene = -1;
        }
        job.op->scene = -1;
        Finish(*job.op, true);
    }

    // One frame of work; true when the job is over.
    bool Step(LoadJob& job) {
        // Each call does one phase at most. With 450 single-object trees and a budget of 200,
        // reading takes one frame, creating three (progress 0.4, 0.8, 0.9) and activation one, so
        // the load is over in the fifth if activation is allowed.
        try {
            switch (job.phase) {
                case LoadJob::Phase::Read:
                    Read(job);
                    job.phase = LoadJob::Phase::Create;
                    return false;
                case LoadJob::Phase::Create:
                    if (!World::FindScene(job.scene))
                        throw ContentError(fmt::format("{}: the scene was closed while loading", job.loader->fileName()));
                    Create(job, static_cast<size_t>(std::max(1, objectsPerFrame)));
                    job.op->progress =
                        job.total ? 0.9f * static_cast<float>(job.created) / static_cast<float>(job.total) : 0.9f;
                    if (Done(job)) job.phase = LoadJob::Phase::Activate;
                    return false;
                case LoadJob::Phase::Activate:
                    // The job stays at the front while it waits, so it holds back every load
                    // queued behind it; unloads and synchronous loads still go through.
                    if (!job.op->allowActivation) return false;
                    Activate(job);
                    Finish(*job.op, false);
                    return true;
            }
        } catch (const ContentError& e) {
            Fail(job, e);
            return true;
        }
        return true;
    }
};

SceneSystem& Sys() {
    // Never destroyed: objects it still holds at exit must not outlive the object registry.
    static SceneSystem* s = [] {
        auto* p = new SceneSystem();
        Engine::RegisterSystem(p, -100);  // before input and interface: loads land before anything looks
        return p;
    }();
    return *s;
}

std::shared_ptr<AsyncOperation::State> FailedOp() {
    auto op = std::make_shared<AsyncOperation::State>();
    Finish(*op, true);
    return op;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Scene

bool Scene::IsValid() const { return World::FindScene(handle_) != nullptr; }
bool Scene::isLoaded() const {
    // Each query looks the handle up anew, so a Scene kept past its scene's removal answers false,
    // empty, -1 or 0 instead of reading freed data.
    SceneData* s = World::FindScene(handle_);
    return s && s->loaded;
}
std::string Scene::name() const {
    SceneData* s = World::FindScene(handle_);
    return s ? s->name : std::string();
}
std::string Scene::path() const {
    SceneData* s = World::FindScene(handle_);
    return s ? s->path : std::string();
}
int Scene::buildIndex() const {
    SceneData* s = World::FindScene(handle_);
    return s ? s->buildIndex : -1;
}
int Scene::rootCount() const {
    SceneData* s = World::FindScene(handle_);
    return s ? static_cast<int>(s->roots.size()) : 0;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    if (SceneData* s = World::FindScene(handle_))
        for (auto& r : s->roots) out.push_back(r.get());
    return out;
}

// ---------------------------------------------------------------------------------------------------
// AsyncOperation

float AsyncOperation::progress() const { return state_ ? state_->progress : 0.0f; }
bool AsyncOperation::isDone() const { return !state_ || state_->done; }
bool AsyncOperation::failed() const { return !state_ || state_->failed; }
bool AsyncOperation::allowSceneActivation() const { return state_ && state_->allowActivation; }
void AsyncOperation::SetAllowSceneActivation(bool allow) {
    // The job reads this only in its Activate phase: clearing it later has no effect, and an
    // unload never looks at it.
    if (state_) state_->allowActivation = allow;
}
Scene AsyncOperation::scene() const { return Scene(state_ ? state_->scene : -1); }

// ---------------------------------------------------------------------------------------------------
// Scene notice

void SceneSubscription::Reset() {
    if (id_ == 0) return;
    std::erase_if(Subscribers(), [this](const Subscriber& s) { return s.id == id_; });
    id_ = 0;
}

SceneSubscription SceneManager::Subscribe(std::function<void(const SceneChange&)> fn) {
    // An empty function would throw when called in Notify, so it is not stored and the caller gets
    // an inactive subscription.
    if (!fn) return SceneSubscription();
    const int id = g_nextSubscription++;
    Subscribers().push_back({id, std::make_shared<std::function<void(const SceneChange&)>>(std::move(fn))});
    return SceneSubscription(id);
}

// ---------------------------------------------------------------------------------------------------
// SceneManager

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(Sys().List().size()); }

std::string SceneManager::ScenePathByBuildIndex(int buildIndex) {
    const auto& l = Sys().List();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(l.size())) return {};
    return l[static_cast<size_t>(buildIndex)];
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    SceneSystem& sys = Sys();
    // Only the position is checked here; a missing or malformed file comes to light in Read when
    // the job runs, and fails the operation then.
    if (ScenePathByBuildIndex(buildIndex).empty()) {
        Log::Error("LoadSceneAsync: no scene at position {} in {} (the list has {})", buildIndex, kSceneList,
                   sys.List().size());
        return AsyncOperation(FailedOp());
    }
    LoadJob job;
    job.op = std::make_shared<AsyncOperation::State>();
    job.buildIndex = buildIndex;
    job.mode = mode;
    AsyncOperation handle(job.op);
    sys.loads.push_back(std::move(job));
    return handle;
}

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    SceneSystem& sys = Sys();
    LoadJob job;
    job.op = std::make_shared<AsyncOperation::State>();
    job.buildIndex = buildIndex;
    job.mode = LoadSceneMode::Additive;  // the replaced scenes go at the next frame, below
    try {
        sys.Read(job);
        sys.Create(job, static_cast<size_t>(-1));
        // Gathered before the hooks run, so a scene that a hook loads is not among those replaced.
        std::vector<int> replaced;
        if (mode == LoadSceneMode::Single)
            for (auto& s : World::Scenes())
                if (s->handle != job.scene && s->loaded) replaced.push_back(s->handle);
        if (mode == LoadSceneMode::Single) {
            // Active before the hooks run, so that objects they create land in the new scene.
            World::FindScene(job.scene)->loaded = true;
            World::SetActiveScene(job.scene);
        }
        sys.Activate(job);
        // Reached only if activation succeeded; after a ContentError the old scenes stay loaded.
        // Otherwise they exist beside the new scene until the next BeforeUpdate.
        sys.pendingRemovals.insert(sys.pendingRemovals.end(), replaced.begin(), replaced.end());
    } catch (const ContentError& e) {
        sys.Fail(job, e);
        return Scene();
    }
    return Scene(job.scene);
}

AsyncOperation SceneManager::UnloadSceneAsync(int buildIndex) {
    for (auto& s : World::Scenes())
        if (s->buildIndex == buildIndex && s->loaded) return UnloadSceneAsync(Scene(s->handle));
    Log::Error("UnloadSceneAsync: no loaded scene at position {}", buildIndex);
    return AsyncOperation(FailedOp());
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene scene) {
    SceneSystem& sys = Sys();
    if (!scene.isLoaded()) {
        Log::Error("UnloadSceneAsync: scene {} is not loaded", scene.handle());
        return AsyncOperation(FailedOp());
    }
    auto op = std::make_shared<AsyncOperation::State>();
    op->scene = scene.handle();
    // Only the request is stored; the scene stays loaded until BeforeUpdate takes it, so asking
    // twice before then queues two jobs.
    sys.unloads.push_back({op, scene.handle()});
    return AsyncOperation(op);
}

Scene SceneManager::GetActiveScene() { return Scene(World::ActiveScene()); }

bool SceneManager::SetActiveScene(Scene scene) {
    if (!scene.isLoaded()) {
        Log::Error("SetActiveScene: scene {} is not loaded", scene.handle());
        return false;
    }
    World::SetActiveScene(scene.handle());
    return true;
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (auto& s : World::Scenes())
        if (s->buildIndex == buildIndex) return Scene(s->handle);
    return Scene();
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : World::Scenes())
        if (s->name == name) return Scene(s->handle);
    return Scene();
}

bool SceneManager::IsLoaded(int buildIndex) {
    for (auto& s : World::Scenes())
        if (s->buildIndex == buildIndex && s->loaded) return true;
    return false;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& s : World::Scenes()) n += s->loaded ? 1 : 0;
    return n;
}

Scene SceneManager::GetSceneAt(int index) {
    int n = 0;
    // The counter moves only past loaded scenes. With loaded, loading, loaded in the list, index 1
    // gives the third; a negative or too large index gives an invalid scene.
    for (auto& s : World::Scenes())
        if (s->loaded && n++ == index) return Scene(s->handle);
    return Scene();
}

// Values below 1 become 1. Step reads the budget each frame, so a change also affects a load
// already under way; Reset puts back the default.
void SceneManager::SetObjectsPerFrame(int objects) { Sys().objectsPerFrame = std::max(1, objects); }
int SceneManager::ObjectsPerFrame() { return Sys().objectsPerFrame; }

}  // namespace engine
