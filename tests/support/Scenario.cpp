/*
 * Turns each test step into console lines and reads the outcome back from the JSON that `state`
 * prints. SetUp must run before Boot, since it points settings and saves at the case's folder. The
 * panel helpers build on one another: they find a building through State, tap its screen position,
 * then run simulated seconds before the next press. Failures are reported at the caller's `where`,
 * which every helper passes on.
 */
#include "support/Scenario.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <system_error>

#include "app/Headless.h"
#include "platform/DataFolder.h"
#include "platform/Settings.h"

void Scenario::SetUp() {
    GameTest::SetUp();
    // Unique across processes (ctest runs cases in parallel) and across the cases of one process.
    static int cases = 0;
    // The process id separates parallel runs and the counter separates cases, so process 812's
    // second case gets voltisle-scenario-812-2. A folder left under a reused id is emptied first.
    folder_ = std::filesystem::temp_directory_path() / fmt::format("voltisle-scenario-{}-{}", getpid(), ++cases);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    std::filesystem::create_directories(folder_, ec);
    engine::Settings::SetFolder(folder_ / "config");
    engine::DataFolder::SetPath(folder_ / "data");
}

void Scenario::TearDown() {
    // The engine is reset while the paths still name this case's folder, so anything written
    // during the reset stays out of the default folders.
    GameTest::TearDown();
    engine::Settings::SetFolder({});
    engine::DataFolder::SetPath({});
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

bool Scenario::Boot(Where where) {
    // Stored before the boot, so the game finds it when it starts.
    if (tutorialDone_) {
        engine::Settings::SetInt("BasicTutorial", 1);
        engine::Settings::Flush();
    }
    std::ostringstream err;
    if (BootHeadless(err, console.StepSeconds())) return true;
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "the game did not boot:\n" << err.str();
    return false;
}

// NewPlayer(false) only sets the flag; the next Boot writes the key. NewPlayer(true) deletes it at
// once, and a later boot keeps whatever the game has stored since.
void Scenario::NewPlayer(bool isNew) {
    tutorialDone_ = !isNew;
    if (!isNew) return;
    engine::Settings::DeleteKey("BasicTutorial");
    engine::Settings::Flush();
}

std::string Scenario::Run(std::string_view line, Where where) { return console.Run(line, where); }

std::string Scenario::Error(std::string_view line, Where where) { return console.Error(line, where); }

nlohmann::json Scenario::State(Where where) {
    const std::string text = console.Run("state", where);
    // With exceptions off, bad text yields a discarded value instead of a throw.
    nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
    if (state.is_discarded()) {
        GTEST_FAIL_AT(where.file_name(), static_cast<int>(where.line())) << "`state` printed no JSON: " << text;
        return nlohmann::json();
    }
    return state;
}

std::string Scenario::Ticks(long long n, Where where) { return console.Run(fmt::format("ticks {}", n), where); }

void Scenario::TapBuilding(int i, double after, Where where) {
    // An index past the list yields null here, so it ends in the same failure as a building off
    // screen.
    const nlohmann::json screen = State(where)["buildings"][static_cast<size_t>(i)]["screen"];
    if (!screen.is_array()) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "building " << i << " is not on screen";
        return;
    }
    Run(fmt::format("tap {:.0f} {:.0f}", screen[0].get<double>(), screen[1].get<double>()), where);
    Run(fmt::format("seconds {}", after), where);
}

bool Scenario::OpenPanel(int i, Where where) {
    TapBuilding(i, 0.6, where);
    // With no panel open this is null, which equals no index.
    const nlohmann::json shown = State(where)["panel"]["building"];
    if (shown == i) return true;
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "the panel shows " << shown.dump() << ", not building " << i;
    return false;
}

void Scenario::PressTab(int tab, Where where) {
    Run(fmt::format("press BuildingPanel/Panel/TopWindowMenu/Tab{}", tab), where);
    Run("seconds 0.6", where);
}

// Doesn't check that the cable was laid; the caller reads that from State.
void Scenario::LinkThroughPanel(int from, int to, Where where) {
    TapBuilding(from, 0.6, where);
    PressTab(2, where);
    Run("press BuildingPanel/Panel/Windows/Strip/OutputWindow/AddConnection", where);
    Run("seconds 1.1", where);
    TapBuilding(to, 0.6, where);
}

int Scenario::IndexOf(const nlohmann::json& state, std::string_view className, int map) {
    if (!state.contains("buildings")) return -1;
    // An entry without a map counts as -1, so it matches no real map.
    for (const nlohmann::json& b : state["buildings"])
        if (b.value("class", "") == className && b.value("map", -1) == map) return b.value("index", -1);
    return -1;
}
