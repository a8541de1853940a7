// Values inside a well-formed save file that no game holds: one case per kind of value. Each either loads
// mended, with every number of the game's state finite, or is set aside with the backup loaded; in both
// cases the game plays on and its next save loads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "core/GameManager.h"
#include "energy/GenericEnergyTechnology.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveGameManager.h"
#include "support/LogCapture.h"
#include "support/Scenario.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts a value at a payload offset of a whole file.
template <class T>
void Put(std::vector<uint8_t>& file, int payloadOffset, T v) {
    std::vector<uint8_t> b;
    if constexpr (std::is_same_v<T, bool>) b.push_back(v);
    else SaveBytes::Put<T>(b, v);
    std::memcpy(file.data() + 4 + payloadOffset, b.data(), b.size());
}

// Every number of the state that is not finite, by its path.
void NonFinite(const json& j, const std::string& path, std::vector<std::string>& out) {
    if (j.is_number_float() && !std::isfinite(j.get<double>())) out.push_back(path);
    if (j.is_structured())
        for (auto it = j.begin(); it != j.end(); ++it)
            NonFinite(*it, path + "/" + (j.is_object() ? it.key() : std::string("#")), out);
}

enum class Outcome { SetAside, Mended };

}  // namespace

class SaveValuesTest : public Scenario {
protected:
    fs::path SaveFilePath() const { return Folder() / "data" / "savegame.data"; }
};

TEST_F(SaveValuesTest, AValueNoGameHoldsIsMendedOrTheFileIsSetAside) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The transformer (buildings[2]) and its record's fields.
    const auto node = [](const SaveFile& p) { return p.buildings.at(2).record.offset; };
    const auto block = [](const SaveFile& p, const char* name) { return p.Find(name)->offset; };
    // The cables section: its length, the next cable number, then the first cable's number.
    const auto cables = [](const SaveFile& p) { return p.buildings.back().record.offset + p.buildings.back().record.size; };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const SaveFile&)> damage;
        Outcome outcome;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a float that is not a number", [&](auto& f, auto& p) { Put(f, block(p, "economy"), kNaN); }, Outcome::SetAside, "money: nan"},
        {"an infinite float", [&](auto& f, auto& p) { Put(f, node(p) + 32, kInf); }, Outcome::SetAside, "TotalEnergySent: inf"},
        {"a huge float", [&](auto& f, auto& p) { Put(f, node(p) + 40, 3e38f); }, Outcome::SetAside, "EnergyReceived"},
        {"a negative total", [&](auto& f, auto& p) { Put(f, node(p) + 28, -5.0f); }, Outcome::SetAside, "TotalEnergyReceived"},
        {"a health past 100", [&](auto& f, auto& p) { Put(f, node(p) + 36, 150.0f); }, Outcome::SetAside, "health 150"},
        {"a map index of 3", [&](auto& f, auto& p) { Put(f, node(p), int32_t{3}); }, Outcome::SetAside, "map index 3"},
        {"a position far off the map", [&](auto& f, auto& p) { Put(f, node(p) + 12, -1e6f); }, Outcome::SetAside, "position"},
        {"a heading of twenty turns", [&](auto& f, auto& p) { Put(f, node(p) + 24, 7200.0f + 45.0f); }, Outcome::Mended, "rotationY 7245 taken as 45"},
        {"a huge upgrade level", [&](auto& f, auto& p) { Put(f, block(p, "technologies") + 8, int32_t{2147483647}); }, Outcome::SetAside, "upgrade level"},
        {"a huge next cable number", [&](auto& f, auto& p) { Put(f, cables(p) + 4, uint32_t{0xFFFFFFFE}); }, Outcome::SetAside, "next cable number"},
        {"a cable numbered near the largest", [&](auto& f, auto& p) {
             Put(f, cables(p) + 4, uint32_t{1u << 30});
             Put(f, cables(p) + 8, uint32_t{(1u << 30) - 1});
         }, Outcome::Mended, ""},  // read as it is: the cable table holds one entry
        {"a bool byte of 17", [&](auto& f, auto& p) { Put(f, node(p) + 44, uint8_t{17}); }, Outcome::SetAside, "bool byte 17"},
        {"a rain schedule of years", [&](auto& f, auto& p) { Put(f, block(p, "day") + 6, int32_t{2147483647}); }, Outcome::SetAside, "rain duration"},
        {"day times of 1e30", [&](auto& f, auto& p) {
             Put(f, block(p, "day") + 2, 1e30f);   // the clock
             Put(f, block(p, "day") + 37, 1e30f);  // the stars' playback
             Put(f, block(p, "day") + 42, 1e30f);  // the rain's playback
         }, Outcome::Mended, "rainTime 1e+30 taken as 288"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Boot());
        Run("spawn Transformator_Small");
        Run("spawn Solar_Small");
        Run("link 3 2");
        Run("link 2 0");
        Run("set money 30000");
        Run("save");  // the backup-to-be
        Run("set money 40000");
        Run("save");
        std::vector<uint8_t> file = ReadBytes(SaveFilePath());
        const SaveFile parsed = ParseSaveFile(file, SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems()));
        c.damage(file, parsed);
        WriteBytes(SaveFilePath(), file);

        engine::Engine::Reset();
        {
            LogCapture log(engine::LogLevel::Warning);
            ASSERT_TRUE(Boot());
            if (*c.logged) {
                EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
            }
        }
        json s = State();
        EXPECT_EQ(s["saveLoad"], c.outcome == Outcome::Mended ? "loaded" : "loadedBackup");
        EXPECT_EQ(s["money"], c.outcome == Outcome::Mended ? 40000.0 : 30000.0);
        if (c.outcome == Outcome::SetAside) {
            EXPECT_EQ(ReadBytes(SaveFilePath().string() + ".damaged"), file);
        }
        Ticks(2);  // the game plays on
        s = State();
        std::vector<std::string> bad;
        NonFinite(s, "", bad);
        EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
        for (const json& b : s["buildings"]) {
            EXPECT_LE(std::abs(b["rotationY"].get<double>()), 360.0);
            if (b.contains("health")) {
                EXPECT_LE(b["health"].get<double>(), 100.0);
            }
        }

        // The game's next save of it loads.
        Run("save");
        engine::Engine::Reset();
        ASSERT_TRUE(Boot());
        EXPECT_EQ(State()["saveLoad"], "loaded");
        engine::Engine::Reset();
        fs::remove_all(Folder() / "data");
    }
}

// A game whose own state no file may hold (a health gone NaN) is not written: the previous save stays and
// the failure is logged and told.
TEST_F(SaveValuesTest, AFileTheReaderWouldRefuseIsNeverWritten) {
    ASSERT_TRUE(Boot());
    Run("spawn Transformator_Small");
    Run("set money 30000");
    Run("save");
    const std::vector<uint8_t> before = ReadBytes(SaveFilePath());
    auto* node = dynamic_cast<GenericEnergyTechnology*>(GameManager::GameBuildings.at(2).Get());
    ASSERT_NE(node, nullptr);
    node->Health = std::numeric_limits<float>::quiet_NaN();
    Run("set money 40000");
    {
        LogCapture log(engine::LogLevel::Error);
        SaveGameManager::SaveGame(SaveGameManager::BuildingItems());
        EXPECT_TRUE(log.Contains("would not load again")) << ::testing::PrintToString(log.lines);
        EXPECT_TRUE(log.Contains("Health")) << ::testing::PrintToString(log.lines);
    }
    EXPECT_EQ(ReadBytes(SaveFilePath()), before);
    node->Health = 100.0f;
    engine::Engine::Reset();
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    EXPECT_EQ(State()["money"], 30000.0);
}
