// Engine-internal view of the world: the scene table and the lifecycle lists. Only src/platform uses it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

struct SceneData {
    int handle = 0;
    int buildIndex = -1;
    std::string name;
    std::string path;
    bool loaded = true;
    std::vector<std::unique_ptr<GameObject>> roots;
};

struct World {
    // Scenes. Handle 0 is the default scene that exists before anything is loaded.
    static std::vector<std::unique_ptr<SceneData>>& Scenes();
    static SceneData* FindScene(int handle);
    static int CreateScene(std::string name, int buildIndex);
    // Destroys every object of the scene at once (hooks run) and removes it from the table.
    static void RemoveScene(int handle);
    static int ActiveScene();
    static void SetActiveScene(int handle);

    // Creates an object under parent, or as a root of the given scene (-1: the active scene).
    // Objects made with activeAtStart false stay dormant (no hooks) until activated.
    static GameObject* NewObject(std::string name, Transform* parent, int scene, bool activeAtStart = true);

    // Lifecycle phases, called by the frame loop.
    static void RunStarts();
    static void RunUpdates();
    static void RunLateUpdates();
    static void RunDeferredDestroys();
    static void DestroyNow(Object* object);
    static void DestroyEverything();

    // Applies hooks when a component becomes live (enabled and in an active hierarchy) or stops being.
    static void ComponentWentLive(Component* c);
    static void ComponentWentDormant(Component* c, bool becauseDeactivated);
    static void Unlist(Component* c);
    // The update list (and the sleepers' sweep) in and out.
    static void ListUpdater(Component* c);
    static void UnlistUpdater(Component* c);
    static void SyncSweep(Component* c);
    static void LeaveSweep(Component* c);
    static void Repin(Component* c);
    static void WakeSleepersIf(bool (*match)(const Component*));
    static void RunDestroyHooks(Component* c);
    static void MarkForDestroy(Object* object);

    // Transforms followed for their moves (the physics world's colliders and bodies): from the call on, a
    // change of the transform's world pose lists it, once until TakeMovedTransforms hands it out. A
    // transform stays followed for its object's life. The list holds only live objects' transforms.
    static void FollowMoves(Transform& t);
    static void TakeMovedTransforms(std::vector<Transform*>& out);
};

namespace detail {
// Routine scheduler hooks.
void ResumeFrameRoutines();
void ResumeEndOfFrameRoutines();
void StopRoutinesOf(Component* host);
void ResetRoutines();
void SetRoutineClock(double now);
}  // namespace detail

namespace detail {
void AdvanceTime(double dt);
void ResetTime();
}  // namespace detail

}  // namespace engine
