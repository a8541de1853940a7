/*
 * Applies changes to the class-wide counters kept in GameManager, turns amounts and durations into
 * display text, and holds helpers that act on many scene objects at once. The money and research
 * functions write straight to those counters, and spending money also leads into the game-over
 * check. FormatCurrency picks a scale and leaves the digits to FixedText, which works on decimal
 * text rather than on float arithmetic. The red areas and the build-menu lists are remembered
 * between calls, because hidden areas cannot be found again by looking at active objects and a
 * search of the scenes is slow. ResetStaticVar begins a new game and runs the registered listeners
 * last.
 */
#include "core/GameManagerClasses.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "catalog/AdjustRedMesh.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Root.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "maps/RockTreeData.h"
#include "persistence/CheckGameOver.h"
#include "persistence/OfflineBonus.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "settings/Localisation.h"

std::vector<engine::Ref<AdjustRedMesh>> GameManagerClasses::Redmesh;
std::vector<engine::Ref<SO_UI_Root>> GameManagerClasses::itemsManager;
// Empty until the first search. An empty optional differs from every count, so FindItemLists then
// searches even if no list was ever made.
std::optional<uint64_t> GameManagerClasses::itemsManagerMade;
bool GameManagerClasses::isPlacingObject = false;

void GameManagerClasses::ResetStatics() {
    Redmesh.clear();
    itemsManager.clear();
    itemsManagerMade.reset();
    isPlacingObject = false;
}

// ---------------------------------------------------------------------------------------------------
// Money and research

void GameManagerClasses::AddMoney(double amount) { GameManager::Money += amount; }

void GameManagerClasses::RemoveMoney(double amount) { RemoveMoney(amount, false); }

// The balance goes down before the check, so Check runs with what is left. Nothing stops at zero:
// taking 150 from 100 leaves -50.
void GameManagerClasses::RemoveMoney(double amount, bool noSound) {
    if (!noSound) PlayMoneySound();
    GameManager::Money -= amount;
    CheckGameOver::Check();
}

void GameManagerClasses::AddResearchPoints(double amount) {
    GameManager::Research += amount;
    GameManager::totalResearch += amount;
}

// Leaves totalResearch alone, so spending never lowers the total earned.
void GameManagerClasses::RemoveResearchPoints(double amount) { GameManager::Research -= amount; }

// ---------------------------------------------------------------------------------------------------
// Sounds

void GameManagerClasses::PlaySound(engine::Ref<engine::AudioSource> GameManager::*sound) {
    // With no enabled manager in the scene, or with the sound field unset, the call is silent, so
    // economy code can run without a game scene.
    if (GameManager* gm = engine::SceneService<GameManager>::Get())
        if (engine::AudioSource* source = (gm->*sound).Get()) source->Play();
}

void GameManagerClasses::PlayMoneySound() { PlaySound(&GameManager::moneySound); }
void GameManagerClasses::PlayButtonSound() { PlaySound(&GameManager::buttonSound); }
void GameManagerClasses::PlayBuildingSound() { PlaySound(&GameManager::buttonSound1); }
void GameManagerClasses::PlayLevelUpSound() { PlaySound(&GameManager::levelUpSound); }

// ---------------------------------------------------------------------------------------------------
// Formats

namespace {

// `value` with `decimals` decimals, as amounts have always been shown: a float holds about seven
// significant digits, so the value is first taken to seven digits (1.005 stays 1.005 rather than
// 1.00499995) and then rounded half away from zero. No minus sign when the text is all zeros.
std::string FixedText(float value, int decimals) {
    // Infinity has no exponent in its printed form, so the parsing below could not read it.
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const bool negative = std::signbit(value);
    // "d.dddddde+XX": the seven digits and the power of ten of the first one.
    const std::string sci = fmt::format("{:.6e}", std::fabs(static_cast<double>(value)));
    const size_t e = sci.find('e');
    // Joins the leading digit and the six after the point: 1234.5 prints as "1.234500e+03", giving
    // digits "1234500" and exponent 3.
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    const int exponent = std::stoi(sci.substr(e + 1));

    // The result as a whole number of 10^-decimals units: digits x 10^shift.
    const int shift = exponent - static_cast<int>(digits.size() - 1) + decimals;
    std::string units;
    if (shift >= 0) {
        // Places past the seventh digit are filled with zeros: -12345678 with two decimals becomes
        // "-12345680.00".
        units = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const size_t drop = static_cast<size_t>(-shift);
        // The first digit lies at least two places below the last one shown, so the value is under
        // a tenth of a unit and rounds to zero.
        if (drop > digits.size()) {
            units.assign(1, '0');
        } else {
            units = digits.substr(0, digits.size() - drop);
            if (units.empty()) units.assign(1, '0');
            // The first dropped digit decides the rounding. For 1.005 with two decimals, shift is
            // -4, "1005000" is cut to "100", and the dropped '5' makes it "101", shown as "1.01".
            // When all seven digits are dropped, units is "0" and the first digit decides: 0.005
            // gives "0.01".
            if (digits[digits.size() - drop] >= '5') {
                // Carries through trailing nines. 9.999 is cut to "999", which turns to "000" and
                // gets a leading '1', ending as "10.00".
                size_t i = units.size();
                while (i > 0 && units[i - 1] == '9') units[--i] = '0';
                if (i == 0)
                    units.insert(units.begin(), '1');
                else
                    ++units[i - 1];
            }
        }
    }
    // For all zeros the search returns npos, and the min then keeps one '0' so that units is never
    // empty.
    units.erase(0, std::min(units.find_first_not_of('0'), units.size() - 1));

    const bool zero = units == "0";
    if (decimals > 0) {
        // Pads so that a digit stands before the point: "1" with two decimals becomes "001", then
        // "0.01".
        if (units.size() < static_cast<size_t>(decimals) + 1)
            units.insert(0, static_cast<size_t>(decimals) + 1 - units.size(), '0');
        units.insert(units.size() - static_cast<size_t>(decimals), 1, '.');
    }
    return negative && !zero ? "-" + units : units;
}

// Amounts from atLeast up are divided by divisor and shown with the given decimals and suffix.
// Each suffix has two rows, with the higher one first, so decimals disappear from 100 units on:
// 12345 gives "12.35K" and 123456 gives "123K".
struct CurrencyRow {
    float atLeast;
    float divisor;
    int decimals;
    const char* suffix;
};

// First matching row wins. Thresholds are floats: from 1e11 on they are the nearest float values.
constexpr CurrencyRow kCurrencyRows[] = {
    {1e17f, 1e15f, 0, "Quat"}, {1e15f, 1e15f, 2, "Quat"}, {1e14f, 1e12f, 0, "Tri"}, {1e12f, 1e12f, 2, "Tri"},
    {1e11f, 1e9f, 0, "Bi"},    {1e9f, 1e9f, 2, "Bi"},     {1e8f, 1e6f, 0, "M"},     {1e6f, 1e6f, 2, "M"},
    {1e5f, 1e3f, 0, "K"},      {1e3f, 1e3f, 2, "K"},
};

}  // namespace

std::string GameManagerClasses::FormatCurrency(float num) {
    // NaN fails every threshold comparison and would reach FixedText, which cannot parse it.
    if (std::isnan(num)) return "NaN";
    for (const CurrencyRow& row : kCurrencyRows)
        if (num >= row.atLeast) return FixedText(num / row.divisor, row.decimals) + row.suffix;
    // Negative amounts match no row and are written out in full: -1234 gives "-1234.00".
    return FixedText(num, 2);
}

std::string GameManagerClasses::FormatCount(int64_t count) {
    std::string digits = std::to_string(count);
    const size_t first = count < 0 ? 1 : 0;  // after the sign
    // Works from the right, so an inserted comma never shifts the positions still to come.
    // Starting after the sign keeps "-123" from becoming "-,123".
    for (size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// The largest nonzero unit picks the form and smaller ones may be dropped: seconds are not shown
// once there are hours or days. All zeros give "0s".
std::string GameManagerClasses::FormatTime(int days, int hours, int minutes, int seconds) {
    if (days != 0) return fmt::format("{}d {}h {}min", days, hours, minutes);
    if (hours != 0) return fmt::format("{}h {}min", hours, minutes);
    if (minutes == 0) return fmt::format("{}s", seconds);
    return fmt::format("{}min {}s", minutes, seconds);
}

std::string GameManagerClasses::FormatTime(double totalSeconds) {
    // The value must be finite and fit 64 bits for this cast to be defined. 90061 seconds splits
    // into 1 day, 1 hour, 1 minute and 1 second, shown as "1d 1h 1min".
    const auto total = static_cast<int64_t>(std::trunc(totalSeconds));
    return FormatTime(static_cast<int>(total / 86400), static_cast<int>(total / 3600 % 24),
                      static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
}

std::string GameManagerClasses::GenerateCapacityDescription(GameManager::EnergyType upgrade) {
    const auto index = static_cast<size_t>(upgrade);
    // A value outside the table, including a negative one that wraps to a huge index, reads as
    // level 0.
    const int level = index < GameManager::technologies.size() ? GameManager::technologies[index].GetUpgradeLevel() : 0;
    return Localisation::Choose("Nível atual: ", "Current level: ", "Nivel actual: ") + "<color=red><b>" +
           std::to_string(level) + "</b></color>.";
}

// ---------------------------------------------------------------------------------------------------
// Scene helpers

void GameManagerClasses::ActiveRedMesh(bool active) {
    // Only areas on active objects are found (the templates' never are); the ones hidden by an earlier
    // call come from the list.
    std::vector<AdjustRedMesh*> found;
    // Collected before any SetActive below, so the test sees the hierarchy as it was when the call
    // began.
    for (AdjustRedMesh* mesh : AdjustRedMesh::All())
        if (mesh->gameObject() && mesh->gameObject()->activeInHierarchy()) found.push_back(mesh);
    const auto switchable = [](const AdjustRedMesh* mesh) { return mesh->enabled() && !mesh->notFieldLimiter; };

    std::erase_if(Redmesh, [](const engine::Ref<AdjustRedMesh>& mesh) { return !mesh; });
    std::unordered_set<const AdjustRedMesh*> known;
    known.reserve(Redmesh.size() + found.size());
    // Indexing and rereading the size keep this loop valid if Redmesh grows while SetActive runs.
    for (size_t i = 0; i < Redmesh.size(); ++i) {
        AdjustRedMesh* mesh = Redmesh[i].Get();
        known.insert(mesh);
        if (mesh && switchable(mesh)) mesh->gameObject()->SetActive(active);
    }
    for (AdjustRedMesh* mesh : found) {
        const engine::Ref<AdjustRedMesh> ref(mesh);
        // Only areas not yet listed are added, so repeated calls do not pile up duplicates.
        if (known.insert(mesh).second) Redmesh.push_back(ref);
        if (ref && switchable(mesh)) mesh->gameObject()->SetActive(active);
    }
}

void GameManagerClasses::HideRedMeshBeforeWake(engine::GameObject* copy) {
    for (AdjustRedMesh* mesh : copy->GetComponentsInChildren<AdjustRedMesh>(true)) {
        engine::GameObject* go = mesh->gameObject();
        if (go == copy || !mesh->enabled() || mesh->notFieldLimiter) continue;
        bool wakes = true;  // with the copy's root: every object between them is active itself
        // Once an outer area has been switched off here, an area nested in it fails this test. It
        // keeps its own active flag and reappears with the outer one.
        for (const engine::GameObject* g = go; g != copy; g = g->parentObject()) wakes = wakes && g->activeSelf();
        if (!wakes) continue;
        go->SetActive(false);
        // Without this entry ActiveRedMesh could not find the area again, since it is now
        // inactive.
        Redmesh.emplace_back(mesh);
    }
}

// The returned reference is to the shared list itself, so a later search changes what the caller
// sees.
const std::vector<engine::Ref<SO_UI_Root>>& GameManagerClasses::FindItemLists() {
    // The lists found last time stay while each of them lives and no list was made since: the search
    // walks every object of the scenes, a big game's buildings included.
    const bool gone = std::any_of(itemsManager.begin(), itemsManager.end(), [](const auto& root) { return !root; });
    if (gone || itemsManagerMade != SO_UI_Root::MadeCount()) {
        // The count is stored before the search, so a list made while it runs triggers another
        // search next time.
        itemsManagerMade = SO_UI_Root::MadeCount();
        itemsManager.clear();
        for (SO_UI_Root* root : engine::FindObjectsOfType<SO_UI_Root>(true)) itemsManager.emplace_back(root);
    }
    return itemsManager;
}

void GameManagerClasses::UpdateUI_Data() {
    FindItemLists();
    for (const auto& root : itemsManager)
        if (SO_UI_Root* r = root.Get()) r->UpdateAllItems();
}

// Sets the flag on the record, then switches on the nodes already placed from that same record,
// matched by pointer. A null or non-building record is logged and changes nothing.
void GameManagerClasses::EnableAutoRepair(SO_Base* building) {
    auto* record = dynamic_cast<SO_Build*>(building);
    if (!record) {
        engine::Log::Error("EnableAutoRepair needs a building record");
        return;
    }
    record->SetAutoRepair(true);
    for (size_t i = 0; i < GameManager::GameBuildings.size(); ++i) {
        PObject_Base* placed = GameManager::GameBuildings[i].Get();
        if (!placed || placed->build != building) continue;
        if (auto* node = dynamic_cast<GenericEnergyTechnology*>(placed)) node->EnableAutoRepair(true);
    }
}

// Goes through the records only and, unlike EnableAutoRepair, does not visit the placed nodes.
void GameManagerClasses::CleanUpBuildFiles() {
    for (SO_Build* record : SO_Build::All()) record->SetAutoRepair(false);
}

// Taking action by value keeps it in the routine's frame across the wait. An empty function is
// skipped, as calling it would throw.
engine::Routine GameManagerClasses::WaitThenDo(float time, std::function<void()> action) {
    co_await engine::WaitSeconds(time);
    if (action) action();
}

glm::vec4 GameManagerClasses::LerpColor(glm::vec4 a, glm::vec4 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

namespace {

// Being local to the function, the list is built on first use, so a listener can be added even
// during another file's static initialisation.
std::vector<void (*)()>& NewGameListeners() {
    static std::vector<void (*)()> listeners;
    return listeners;
}

}  // namespace

void GameManagerClasses::OnNewGame(void (*listener)()) { NewGameListeners().push_back(listener); }

// Redmesh and itemsManager are not cleared here; their users drop dead entries on the next call.
void GameManagerClasses::ResetStaticVar() {
    GameManager::Money = 20000.0;
    GameManager::Level = 0;
    GameManager::Research = 0.0;
    GameManager::hasHeliport = false;
    GameManager::totalResearch = 0.0;
    OfflineBonus::totalOfflineMoney = 0.0f;
    GameManager::technologies = GameManager::InitialTechnologies();
    GameManager::GameBuildings = {};
    GenericEnergyTechnology::cableID = 0;
    RockTreeData::RestartStaticVars();
    isPlacingObject = false;
    // Runs last so that listeners see the starting values. A listener must not call OnNewGame,
    // because growing the vector would invalidate this loop.
    for (void (*listener)() : NewGameListeners()) listener();
}
