// The save file end to end: a game saved, the engine started again on the same folders (as a second
// process would), and the game read back; damaged files, failed writes, and game over.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "catalog/AdjustRedMesh.h"
#include "catalog/Catalog.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/PObject_Base.h"
#include "harbor/Porto.h"
#include "maps/LoadGame.h"
#include "platform/Device.h"
#include "persistence/CheckGameOver.h"
#include "platform/ui/Text.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "platform/Settings.h"
#include "support/PinnedClock.h"
#include "support/LogCapture.h"
#include "support/Files.h"
#include "support/Scenario.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    std::vector<uint8_t> b;
    SaveBytes::Put<int32_t>(b, v);
    std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// What must survive a reload: the state without the engine's clock, without what the next tick works out
// again, and without what the file has no place for (the overview's history, the wind, the day's rain
// chance). The day clock runs on during the loading screen's hold.
json Lasting(json state) {
    for (const char* key : {"time", "frame", "saveLoad", "overview", "clock", "wind", "rainChance", "notifications"})
        state.erase(key);
    // A storm only scheduled by the day's forecast is not in the file (a running one is).
    if (state.contains("raining") && !state["raining"].get<bool>()) state.erase("storm");
    // Positions and headings pass through the scene's transforms: equal to a thousandth.
    const auto round = [](json& v) { v = std::round(v.get<double>() * 1000.0) / 1000.0; };
    for (json& b : state["buildings"]) {
        for (const char* key : {"capacity", "loopSound", "inputIcon", "outputIcon", "overloaded", "signs", "signScale",
                                "signScreen"})
            b.erase(key);
        for (json& p : b["position"]) round(p);
        round(b["rotationY"]);
    }
    return state;
}

// The red areas of the listed buildings as the build window shows them: each area's vertices in the world,
// to a thousandth. An area that does not show is missing.
std::vector<std::vector<std::array<double, 3>>> ShownRedAreas() {
    GameManagerClasses::ActiveRedMesh(true);
    std::vector<std::vector<std::array<double, 3>>> areas;
    for (const engine::Ref<PObject_Base>& b : GameManager::GameBuildings)
        for (AdjustRedMesh* area : b->GetComponentsInChildren<AdjustRedMesh>()) {
            auto& out = areas.emplace_back();
            for (const glm::vec3& p : area->GetVerticesWorldPosition())
                out.push_back({std::round(p.x * 1000.0) / 1000.0, std::round(p.y * 1000.0) / 1000.0,
                               std::round(p.z * 1000.0) / 1000.0});
        }
    GameManagerClasses::ActiveRedMesh(false);
    return areas;
}

}  // namespace

class SaveGameTest : public Scenario {
protected:
    fs::path SaveFilePath() const { return Folder() / "data" / "savegame.data"; }
    fs::path Backup() const { return Folder() / "data" / "savegame.data.bak"; }

    // The engine started again on the same folders: what a second process finds.
    [[nodiscard]] bool Reboot() {
        engine::Engine::Reset();
        return Boot();
    }

    SaveSchema Schema() { return SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems()); }
    double savedMoney_ = 0;

    // A game with buildings of both maps, cables and links, upgrades, automatic repair, money and research.
    void BuildGame() {
        Run("spawn Transformator_Small");  // 2
        Run("spawn Solar_Small");          // 3
        Run("spawn Eolic_Small");          // 4
        Run("spawn ResearchCenter_Small");  // 5
        Run("spawn Transformator_Small");  // 6, moved to map 2 below
        Run("link 3 2");
        Run("link 4 2");
        Run("link 2 0");
        GameManager::GameBuildings[6]->builtMapIndex = 2;
        Run("link 6 1");
        auto* solar = Catalog::GetAs<SO_Build>("Solar_Small");
        solar->SetAutoRepair(true);
        GameManagerClasses::EnableAutoRepair(solar);
        GameManager::technologies[0].UpgradeLevel = 2;
        GameManager::technologies[0].CurrentPercentage = 1.1f;
        GameManager::technologies[2].UpgradeLevel = 1;
        Ticks(2);
        Run("set money 54321");
        Run("set research 77");
        Run("seconds 6");  // the cables settle and freeze
    }
};

TEST_F(SaveGameTest, AGameSurvivesSaveAndRestartWithEveryValueEqual) {
    // The restarted day rolls its forecast from a generator seeded by the device clock: a fixed clock keeps a
    // rain the first run never rolled from showing in the restarted one.
    const PinnedClock pinned(engine::Device::LocalDateTime{2026, 5, 6, 10, 0, 0});
    ASSERT_TRUE(Boot());
    BuildGame();
    Run("save");
    const json before = Lasting(State());
    ASSERT_EQ(before["buildings"].size(), 7u);
    const auto redAreas = ShownRedAreas();
    ASSERT_FALSE(redAreas.empty());

    ASSERT_TRUE(Reboot());
    const json after = State();
    EXPECT_EQ(after["saveLoad"], "loaded");
    EXPECT_EQ(Lasting(after), before) << json::diff(before, Lasting(after)).dump();
    // The loaded buildings' red areas are hidden, and shown again they lie on the ground where they were.
    for (const engine::Ref<PObject_Base>& b : GameManager::GameBuildings)
        for (AdjustRedMesh* area : b->GetComponentsInChildren<AdjustRedMesh>(true))
            EXPECT_FALSE(area->gameObject()->activeInHierarchy()) << b->gameObject()->name();
    EXPECT_EQ(ShownRedAreas(), redAreas);
    EXPECT_TRUE(Catalog::GetAs<SO_Build>("Solar_Small")->GetAutoRepair());
    EXPECT_FALSE(Catalog::GetAs<SO_Build>("Eolic_Small")->GetAutoRepair());

    // Saving the loaded game again gives the same links and cables.
    const SaveFile a = ParseSaveFile(ReadBytes(SaveFilePath()), Schema());
    Run("save");
    const SaveFile b = ParseSaveFile(ReadBytes(SaveFilePath()), Schema());
    EXPECT_EQ(a.ToJson()["connections"], b.ToJson()["connections"]);
    EXPECT_EQ(a.ToJson()["cables"], b.ToJson()["cables"]);
    EXPECT_EQ(a.buildings.size(), b.buildings.size());

    // The links carry energy again: the network sells at the next tick.
    const float sold = after["buildings"][0]["totalEnergySold"];
    Ticks(1);
    EXPECT_GT(State()["buildings"][0]["totalEnergySold"].get<float>(), sold);
}

TEST_F(SaveGameTest, QuitSavesAsTheApplicationQuits) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small");
    Run("set money 1234567");
    engine::Engine::SendApplicationQuit();
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["money"], 1234567.0);
    EXPECT_EQ(State()["buildings"].size(), 3u);
}

// A power cut (no quit, no focus loss) loses at most the last minute of play.
TEST_F(SaveGameTest, TheGameSavesItselfEveryMinuteOfPlayWhileSavingIsAllowed) {
    ASSERT_TRUE(Boot());
    LogCapture log;
    Run("spawn Solar_Small");
    Run("set money 1234567");
    Run("seconds 50");
    EXPECT_EQ(fs::file_size(SaveFilePath()), 0u) << "no save before the minute is up";
    Run("seconds 11");
    EXPECT_GT(fs::file_size(SaveFilePath()), 0u);
    EXPECT_TRUE(log.Contains("autosave: game saved")) << "a line in the log";

    // While saving is not allowed (a game over's restart pending) the minute passes without a save.
    Run("set money 7654321");
    SaveGameManager::SafeToSaveGame = false;
    Run("seconds 61");
    SaveGameManager::SafeToSaveGame = true;
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["money"], 1234567.0);
    EXPECT_EQ(State()["buildings"].size(), 3u);
}

TEST_F(SaveGameTest, FirstStartCreatesAnEmptyFileAndTheFirstSaveIsComplete) {
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["saveLoad"], "newGame");
    ASSERT_TRUE(fs::exists(SaveFilePath()));
    EXPECT_EQ(fs::file_size(SaveFilePath()), 0u);
    Run("save");
    const SaveFile file = ParseSaveFile(ReadBytes(SaveFilePath()), Schema());
    // Only the centrals: two entries tagged -1 and -2 with their 49-byte records, no cables, one
    // connection entry per central whose input slots are all empty.
    ASSERT_EQ(file.buildings.size(), 2u);
    EXPECT_EQ(file.buildings[0].tag, -1);
    EXPECT_EQ(file.buildings[1].tag, -2);
    EXPECT_EQ(file.buildings[0].record.size, 49);
    EXPECT_EQ(file.buildings[1].record.size, 49);
    EXPECT_TRUE(file.cables.empty());
    ASSERT_EQ(file.connections.size(), 2u);
    for (const SaveFile::Connection& c : file.connections) {
        ASSERT_TRUE(c.inputs.has_value());
        for (const SaveFile::Slot& s : *c.inputs) EXPECT_EQ(s.slot, -1);
    }
    EXPECT_NE(file.Find("damOutflow"), nullptr);
    EXPECT_EQ(file.endOffset, file.payloadSize);
    // The cables section holds only the counter.
    int index = 4 + 4 + 2 * (4 + 49);
    EXPECT_EQ(SaveBytes::Take<int32_t>(ReadBytes(SaveFilePath()), index), 4);
}

// Files the game reads in ways worth pinning down, each made from a saved game.
TEST_F(SaveGameTest, EdgeCasesOfReading) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>& file, const SaveFile& parsed)> change;
        const char* result;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"a file that ends after the river record", [](std::vector<uint8_t>& f, const SaveFile& p) {
             f.resize(static_cast<size_t>(4 + p.tailOffset));
             PutInt(f, 0, p.tailOffset);
         }, "loaded", [this] {
             // The harbor's stock comes from the harbor record; totals of the tail stay as they were.
             EXPECT_EQ(State()["money"], savedMoney_);
             EXPECT_EQ(State()["totalResearch"], 0.0);
         }},
        {"the central entries in the other order", [](std::vector<uint8_t>& f, const SaveFile& p) {
             const auto& c1 = p.buildings[0].record;
             const auto& c2 = p.buildings[1].record;
             ASSERT_EQ(c1.size, c2.size);
             std::vector<uint8_t> first(f.begin() + 4 + c1.offset - 4, f.begin() + 4 + c1.offset + c1.size);
             std::vector<uint8_t> second(f.begin() + 4 + c2.offset - 4, f.begin() + 4 + c2.offset + c2.size);
             std::copy(second.begin(), second.end(), f.begin() + 4 + c1.offset - 4);
             std::copy(first.begin(), first.end(), f.begin() + 4 + c2.offset - 4);
         }, "loaded", [this] {
             const json s = State();
             EXPECT_EQ(s["buildings"][0]["map"], 1);
             EXPECT_NEAR(s["buildings"][0]["position"][0].get<double>(), 232.0, 1e-3);
             EXPECT_EQ(s["buildings"][1]["map"], 2);
             EXPECT_GT(s["buildings"][0]["totalEnergyReceived"].get<float>(), 0.0f);
         }},
        {"the basic tutorial not completed", [this](std::vector<uint8_t>&, const SaveFile&) {
             NewPlayer();
             engine::Settings::SetInt("BasicTutorial", 0);
             engine::Settings::Flush();
         }, "loaded", [this] {
             EXPECT_EQ(State()["money"], savedMoney_) << "the game goes on where it was";
             NewPlayer(false);
         }},
        {"a restart chosen at the game-over window", [](std::vector<uint8_t>&, const SaveFile&) {
             engine::Settings::SetInt("GameOver", 1);
             engine::Settings::SetInt("GameOverLife", 0);
             engine::Settings::Flush();
         }, "newGame", [this] {
             EXPECT_EQ(State()["money"], 20000.0);
             EXPECT_EQ(State()["buildings"].size(), 2u);
             EXPECT_EQ(engine::Settings::GetInt("GameOver", -1), 0);
             EXPECT_FALSE(fs::exists(Backup()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Boot());
        BuildGame();
        Run("save");
        std::vector<uint8_t> file = ReadBytes(SaveFilePath());
        const SaveFile parsed = ParseSaveFile(file, Schema());
        savedMoney_ = parsed.ToJson()["money"].get<float>();
        c.change(file, parsed);
        WriteBytes(SaveFilePath(), file);
        ASSERT_TRUE(Reboot());
        EXPECT_EQ(State()["saveLoad"], c.result);
        c.check();
        engine::Engine::Reset();
        engine::Settings::DeleteAll();
        engine::Settings::Flush();
        fs::remove_all(Folder() / "data");
    }
}

// Every kind of damage: nothing of the file is applied, the file is kept aside, and the previous save (the
// backup) is loaded when there is one, else a new game starts.
TEST_F(SaveGameTest, ADamagedFileIsNeverAppliedAndIsKept) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>& file, const SaveFile& parsed)> damage;
        const char* logged;
    };
    // The payload offset of the first used slot of a connection record.
    const auto firstUsedSlot = [](const std::vector<uint8_t>& f, const SaveFile& p) -> size_t {
        for (const SaveFile::Connection& c : p.connections) {
            int at = c.record.offset + 1;
            for (const SaveFile::Slot& s : c.inputs.value_or(std::vector<SaveFile::Slot>{})) {
                if (s.slot != -1) return static_cast<size_t>(at);
                at += 4;
            }
            (void)f;
        }
        return 0;
    };
    const std::vector<Case> cases = {
        {"a payload shorter than its contents", [](std::vector<uint8_t>& f, const SaveFile& p) {
             f.resize(static_cast<size_t>(4 + p.Find("clearing")->offset + 10));
             PutInt(f, 0, p.Find("clearing")->offset + 10);
         }, "needs"},
        {"a count that runs past the end", [](std::vector<uint8_t>& f, const SaveFile& p) {
             // The first cable's point count.
             int at = p.buildings.back().record.offset + p.buildings.back().record.size + 4 + 4 + 4;
             PutInt(f, static_cast<size_t>(4 + at), 1 << 28);
         }, "cable point count"},
        {"a catalog index outside the item list", [](std::vector<uint8_t>& f, const SaveFile& p) {
             PutInt(f, static_cast<size_t>(4 + p.buildings[2].record.offset - 4), 5000);
         }, "outside the item list"},
        {"a cable number at or above the counter", [=](std::vector<uint8_t>& f, const SaveFile& p) {
             const size_t slot = firstUsedSlot(f, p);
             ASSERT_NE(slot, 0u);
             PutInt(f, 4 + slot + 8, static_cast<int32_t>(p.cableID));
         }, "at or above the next cable number"},
        {"a slot pointing at a missing building", [=](std::vector<uint8_t>& f, const SaveFile& p) {
             const size_t slot = firstUsedSlot(f, p);
             ASSERT_NE(slot, 0u);
             PutInt(f, 4 + slot + 4, 99);
         }, "points at building 99"},
        {"a payload length beyond the file", [](std::vector<uint8_t>& f, const SaveFile&) {
             PutInt(f, 0, static_cast<int32_t>(f.size()) + 100);
         }, "announces a payload"},
    };
    for (const bool withBackup : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with a backup" : ", without a backup"));
            ASSERT_TRUE(Boot());
            Run("spawn Transformator_Small");
            Run("spawn Solar_Small");
            Run("link 3 2");
            Run("link 2 0");
            Run("set money 30000");
            Run("save");  // the backup-to-be
            Run("spawn Transformator_Small");
            Run("set money 40000");
            Run("seconds 6");
            Run("save");
            if (!withBackup) fs::remove(Backup());
            std::vector<uint8_t> file = ReadBytes(SaveFilePath());
            const SaveFile parsed = ParseSaveFile(file, Schema());
            c.damage(file, parsed);
            WriteBytes(SaveFilePath(), file);

            {
                LogCapture log(engine::LogLevel::Warning);
                ASSERT_TRUE(Reboot());
                EXPECT_TRUE(log.Contains("is damaged")) << ::testing::PrintToString(log.lines);
                EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
            }
            const json s = State();
            EXPECT_EQ(s["saveLoad"], withBackup ? "loadedBackup" : "damagedNewGame");
            EXPECT_EQ(s["money"], withBackup ? 30000.0 : 20000.0);
            EXPECT_EQ(s["buildings"].size(), withBackup ? 4u : 2u);
            EXPECT_EQ(ReadBytes(Folder() / "data" / "savegame.data.damaged"), file);
            EXPECT_EQ(s["safeToSave"], true);
            Ticks(1);  // the game runs
            engine::Engine::Reset();
            fs::remove_all(Folder() / "data");
        }
    }
}

// A write that fails leaves the file it should have replaced as it was.
TEST_F(SaveGameTest, AFailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small");
    Run("save");
    const std::vector<uint8_t> old = ReadBytes(SaveFilePath());
    Run("spawn Transformator_Small");

    {  // a full disk: no file may grow beyond 16 bytes
        LogCapture log(engine::LogLevel::Error);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_NE(Error("save").find("the save failed"), std::string::npos);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(log.Contains("Failed to save game: ")) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(ReadBytes(SaveFilePath()), old);
    }
    if (geteuid() != 0) {  // a read-only folder (the superuser writes anyway)
        LogCapture log(engine::LogLevel::Error);
        chmod((Folder() / "data").c_str(), 0555);
        Error("save");
        chmod((Folder() / "data").c_str(), 0755);
        EXPECT_TRUE(log.Contains("Failed to save game: "));
        EXPECT_EQ(ReadBytes(SaveFilePath()), old);
    }
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["buildings"].size(), 3u);
}

// Start-up stores nothing for the tutorial: a new player's first start leaves BasicTutorial missing.
TEST_F(SaveGameTest, StartUpLeavesTheTutorialSettingAlone) {
    NewPlayer();
    ASSERT_TRUE(Boot());
    EXPECT_FALSE(engine::Settings::HasKey("BasicTutorial"));
    EXPECT_NE(Run("pref BasicTutorial").find("not set"), std::string::npos) << Run("pref BasicTutorial");
}

// ---------------------------------------------------------------------------------------------------
// Game over

class GameOverTest : public Scenario {
protected:
    // Money and unsold energy in the island's central, then the check as a removal of money runs it.
    void Check(float money, float unsold) {
        GameManager::Money = money;
        auto* central = dynamic_cast<ElectricCentral*>(GameManager::GameBuildings[0].Get());
        central->EnergyReceived = central->capacity + unsold;
        CheckGameOver::Check();
    }
};

// Lost only when money and the centrals' waiting energy cannot buy the cheapest missing piece: at level 0
// a small transformer (1000) and a small solar panel (1500).
TEST_F(GameOverTest, TheLimitsOfMoneyAndMeans) {
    struct Case {
        const char* name;
        std::vector<const char*> buildings;
        float money, unsold;
        const char* reason;  // nullptr: the game goes on
    };
    const std::vector<Case> cases = {
        {"four panels and no transformer yet", {"Solar_Small", "Solar_Small", "Solar_Small", "Solar_Small"}, 14000, 0, nullptr},
        {"a panel, no transformer, 999", {"Solar_Small"}, 999, 0, "noTransformer"},
        {"a panel, no transformer, 500 and 500 waiting", {"Solar_Small"}, 500, 500, nullptr},
        {"a transformer, no producer, 500", {"Transformator_Small"}, 500, 0, "noProducer"},
        {"a transformer, no producer, 1499", {"Transformator_Small"}, 1499, 0, "noProducer"},
        {"a transformer, no producer, 1000 and 500 waiting", {"Transformator_Small"}, 1000, 500, nullptr},
        {"nothing built, 2499", {}, 2000, 499, "noTransformerNorProducer"},
        {"nothing built, 2500", {}, 2000, 500, nullptr},
        {"a transformer and a producer are never over", {"Transformator_Small", "Solar_Small"}, 0, 0, nullptr},
        {"18000 money is never over", {}, 18000, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Boot());
        for (const char* b : c.buildings) Run(std::string("spawn ") + b);
        Check(c.money, c.unsold);
        if (!c.reason) {
            EXPECT_TRUE(State()["gameOver"].is_null());
        } else {
            EXPECT_EQ(State()["gameOver"]["reason"], c.reason);
            // The reason leads the message, on a line of its own.
            const CheckGameOver* window = engine::FindObjectOfType<CheckGameOver>(true);
            ASSERT_TRUE(window && window->textoContinuar.Get());
            const std::string& text = window->textoContinuar.Get()->text;
            EXPECT_EQ(text.substr(0, text.find('\n')), CheckGameOver::ReasonText(CheckGameOver::reason));
        }
        engine::Engine::Reset();
    }
}

TEST_F(GameOverTest, OneContinuePerGameThenARestartDeletesTheSave) {
    ASSERT_TRUE(Boot());
    Run("spawn Solar_Small");
    Run("save");
    Check(500, 0);
    EXPECT_EQ(State()["gameOver"], (json{{"continueOffered", true}, {"reason", "noTransformer"}}));

    Run("press GameOver/Window/Continue");
    EXPECT_EQ(State()["money"], 50500.0);
    EXPECT_TRUE(State()["gameOver"].is_null());
    EXPECT_EQ(engine::Settings::GetInt("GameOverLife", -1), 0);
    Run("press GameOver/ChanceUsed/Ok");

    Check(500, 0);
    EXPECT_EQ(State()["gameOver"], (json{{"continueOffered", false}, {"reason", "noTransformer"}}));
    EXPECT_NE(Error("press GameOver/Window/Continue").find("not interactable"), std::string::npos);
    EXPECT_EQ(State()["money"], 500.0);

    // The continue stays used across a restart of the application.
    engine::Engine::SendApplicationQuit();
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    Check(500, 0);
    EXPECT_EQ(State()["gameOver"], (json{{"continueOffered", false}, {"reason", "noTransformer"}}));

    Run("press GameOver/Window/Restart");
    EXPECT_EQ(engine::Settings::GetInt("GameOver", -1), 1);
    // The loading screen runs again: the save is deleted and a new game starts, with its continue.
    console.context().RunUntil([] { return !LoadGame::LoadingGame; }, 60 * 60);
    const json s = State();
    EXPECT_EQ(s["loading"], false);
    EXPECT_EQ(s["money"], 20000.0);
    EXPECT_EQ(s["buildings"].size(), 2u);
    EXPECT_TRUE(s["gameOver"].is_null());
    EXPECT_TRUE(CheckGameOver::chance);
    EXPECT_EQ(engine::Settings::GetInt("GameOver", -1), 0);
}

// A new game after a game over starts the overview's history and the cable numbers afresh.
TEST_F(GameOverTest, ARestartStartsTheOverviewsHistoryAndTheCableCounterAfresh) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");  // 2
    Run("spawn Solar_Small");          // 3
    Run("link 3 2");
    Run("link 2 0");
    Ticks(3);
    ASSERT_EQ(State()["overview"]["samples"]["day"], 3);
    ASSERT_EQ(GenericEnergyTechnology::cableID, 2u);
    Run("unlink 3 2");
    Run("destroy 3");
    Check(500, 0);
    ASSERT_FALSE(State()["gameOver"].is_null());
    Run("press GameOver/Window/Restart");
    console.context().RunUntil([] { return !LoadGame::LoadingGame; }, 60 * 60);
    const json s = State();
    EXPECT_EQ(s["buildings"].size(), 2u);
    EXPECT_EQ(s["overview"]["samples"]["day"], 0);
    EXPECT_EQ(s["overview"]["samples"]["tenDays"], 0);
    EXPECT_EQ(GenericEnergyTechnology::cableID, 0u) << "the new game's first cable is cable 0";
    EXPECT_EQ(s["overview"]["money"][0], 0.0) << "no profit yet";
}
