// Economy operations and formats used everywhere: the only writers of money and research points, the
// number and duration texts, the interface sounds and a few shared helpers.
#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class AdjustRedMesh;
class SO_Base;
class SO_UI_Root;

class GameManagerClasses {
public:
    // Money and research points. None of these checks the balance: callers compare with the price first.
    static void AddMoney(double amount);
    // Plays the money sound, takes the money, then runs the game-over check.
    static void RemoveMoney(double amount);
    static void RemoveMoney(double amount, bool noSound);
    static void AddResearchPoints(double amount);  // also counts toward totalResearch
    static void RemoveResearchPoints(double amount);

    // The sounds of the game's GameManager.
    static void PlayMoneySound();
    static void PlayButtonSound();
    static void PlayBuildingSound();
    static void PlayLevelUpSound();

    // Compact amount: 1234 -> "1.23K", 250000000 -> "250M", below 1000 and negative -> "12.50".
    static std::string FormatCurrency(float num);
    // A count of whole things (fuel units, containers), in full with thousands grouped: 20000 -> "20,000".
    static std::string FormatCount(int64_t count);
    // "2d 0h 5min", "1h 0min", "3min 0s", "42s".
    static std::string FormatTime(int days, int hours, int minutes, int seconds);
    // The same from a number of seconds (components truncated toward zero).
    static std::string FormatTime(double totalSeconds);
    // "Current level: <color=red><b>3</b></color>." in the current language.
    static std::string GenerateCapacityDescription(GameManager::EnergyType upgrade);

    // Shows or hides the red placement-limit areas (those marked notFieldLimiter are left alone).
    static void ActiveRedMesh(bool active);
    // ActiveRedMesh(false) for the red areas of a copy that has not woken yet (Instantiate's prepare
    // step): the switchable ones that would wake with it stay hidden and are remembered for
    // ActiveRedMesh(true). They never press themselves onto the ground where the copy happens to be
    // made; when shown they do it where the building stands.
    static void HideRedMeshBeforeWake(engine::GameObject* copy);
    // Asks every build-menu list, shown or not, to refresh its entries.
    static void UpdateUI_Data();
    // The build-menu lists UpdateUI_Data refreshes, active or not (found again only when one went away or
    // a list was made since the last search).
    static const std::vector<engine::Ref<SO_UI_Root>>& FindItemLists();
    // Unlocks automatic repair for a building record and every listed energy node built from it.
    static void EnableAutoRepair(SO_Base* building);
    // Clears the automatic-repair flag of every building record.
    static void CleanUpBuildFiles();
    // Waits `time` seconds, then runs action once. Start it on the component whose life it should follow
    // (host->StartRoutine(WaitThenDo(...))); to await it inside a routine, put the action in a named
    // local first.
    static engine::Routine WaitThenDo(float time, std::function<void()> action);

    // True when o's class is T or derives from T.
    template <class T>
    static bool IsEqualOrSubClass(const engine::Object* o) {
        return dynamic_cast<const T*>(o) != nullptr;
    }

    // Channel by channel (r, g, b, a), t clamped to 0..1.
    static glm::vec4 LerpColor(glm::vec4 a, glm::vec4 b, float t);

    // True while the player drags a bought building into place.
    static bool IsPlacingObject() { return isPlacingObject; }
    static void SetIsPlacingObject(bool placing) { isPlacingObject = placing; }

    // A new game: money, research, level, technologies, the building list, the cable counter and the other
    // game statics back to their starting values, then the new-game listeners. The language and the
    // current map stay.
    static void ResetStaticVar();
    // Adds a listener that ResetStaticVar runs (a folder's registration adds its own once: the overview's
    // history starts afresh); the listeners outlive ResetStatics.
    static void OnNewGame(void (*listener)());

    // Class-wide state, as first used.
    static std::vector<engine::Ref<AdjustRedMesh>> Redmesh;  // every red area seen so far
    static std::vector<engine::Ref<SO_UI_Root>> itemsManager;  // the lists found by the last UpdateUI_Data
    static std::optional<uint64_t> itemsManagerMade;           // SO_UI_Root::MadeCount() at that search
    static bool isPlacingObject;

    // Every class-wide field back to its first value (tests).
    static void ResetStatics();

private:
    // Plays one of the sound fields of the scene's GameManager (engine::SceneService), if there is one.
    static void PlaySound(engine::Ref<engine::AudioSource> GameManager::*sound);
};
