// Fixture of the end-to-end tests: the real game booted headless as `voltisle --headless` boots it, played
// through the console as a script plays it. A case reads like the script it stands for:
//
//   ASSERT_TRUE(Boot());
//   Run("spawn Transformator_Small");             // building 2, after the two centrals
//   Run("spawn Solar_Small");                     // building 3
//   Run("link 3 2");
//   Run("link 2 0");
//   Ticks(1);
//   EXPECT_EQ(State()["money"], 20050.0);
//
// Every case starts from a fresh engine and ends with one, and has settings and save folders of its own
// (as with --config-dir and --data-dir), so no case reads or writes the player's files. Every Boot starts
// as `--pref BasicTutorial=1` does, with the tutorial done, so that no balloon covers the interface; a case
// about the tutorial calls NewPlayer() first.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "support/ConsoleCapture.h"
#include "support/GameTest.h"

class Scenario : public GameTest {
protected:
    using Where = std::source_location;

    void SetUp() override;
    void TearDown() override;

    // Boots the game headless: catalog, island and game scenes, and the first frame, so that GameManager has
    // started and listed the centrals. False (and the test has failed with why) when the game did not start.
    [[nodiscard]] bool Boot(Where where = Where::current());
    // From now on this case's boots leave BasicTutorial as it is stored (deleted here): a new player.
    // NewPlayer(false) goes back to boots with the tutorial done.
    void NewPlayer(bool isNew = true);
    // One console line; what it printed. A line that fails fails the test (see ConsoleCapture::Run).
    std::string Run(std::string_view line, Where where = Where::current());
    // A line that must fail; its error line.
    std::string Error(std::string_view line, Where where = Where::current());
    // The `state` command's JSON (null, and the test has failed, when it is not JSON).
    nlohmann::json State(Where where = Where::current());
    // n game ticks through the `ticks` command; what it printed.
    std::string Ticks(long long n, Where where = Where::current());

    // A building's panel as the player reaches it: a tap where the state shows building i on screen, then
    // `after` seconds (the tap pause); OpenPanel also checks that the panel shows building i (false, and the
    // test has failed, when not); PressTab presses the panel's tab n and waits for its slide.
    void TapBuilding(int i, double after = 0.6, Where where = Where::current());
    bool OpenPanel(int i, Where where = Where::current());
    void PressTab(int tab, Where where = Where::current());
    // A cable from building `from`'s output to building `to`, laid as a player lays it: from's panel, its
    // Output tab's add button, then a tap on `to`.
    void LinkThroughPanel(int from, int to, Where where = Where::current());

    // The index in the state's building list of the first building of a class on a map; -1 when none.
    static int IndexOf(const nlohmann::json& state, std::string_view className, int map);

    // This case's own folder (made empty for it): its settings (config/) and save (data/) folders are in it.
    const std::filesystem::path& Folder() const { return folder_; }

    ConsoleCapture console;

private:
    std::filesystem::path folder_;
    bool tutorialDone_ = true;
};
