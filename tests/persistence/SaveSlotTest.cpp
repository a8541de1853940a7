// The save file among the files and failures around it: a missing or empty save file with a sound backup,
// files that are not applied, things that are no save file, temporaries of killed saves, a failed write,
// a symbolic link, and what the player is told.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/GameManager.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveSlot.h"
#include "platform/Settings.h"
#include "support/LogCapture.h"
#include "support/Files.h"
#include "support/Scenario.h"
#include "ui/Notification.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A disk that takes no file beyond `bytes` while it lives.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int);
};

}  // namespace

class SaveSlotTest : public Scenario {
protected:
    fs::path Data() const { return Folder() / "data"; }
    fs::path Main() const { return Data() / "savegame.data"; }
    fs::path Backup() const { return Data() / "savegame.data.bak"; }

    // The engine started again on the same folders without a quit: what the next process finds after a kill.
    [[nodiscard]] bool Reboot() {
        engine::Engine::Reset();
        return Boot();
    }
    // A game saved twice: the backup holds money 30000, the save file money 40000 and one building more.
    void TwoSaves() {
        Run("spawn Transformator_Small");
        Run("set money 30000");
        Run("save");
        Run("spawn Solar_Small");
        Run("set money 40000");
        Run("save");
    }
    static std::vector<std::string> SentTexts() {
        std::vector<std::string> texts;
        for (const Notification::Sent& s : Notification::SentLog()) texts.push_back(s.text);
        return texts;
    }
};

// The chain that lost games: a damaged save file is set aside and the backup loaded; the process ends before
// its first save; the next start must find the game, and no later save may rotate the backup away.
TEST_F(SaveSlotTest, ALoadedBackupIsWrittenBackAtOnceAndSurvivesTheNextStarts) {
    ASSERT_TRUE(Boot());
    TwoSaves();
    const std::vector<uint8_t> older = ReadBytes(Backup());
    std::vector<uint8_t> damaged = ReadBytes(Main());
    damaged.resize(damaged.size() / 2);
    WriteBytes(Main(), damaged);

    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["saveLoad"], "loadedBackup");
    EXPECT_EQ(State()["money"], 30000.0);
    EXPECT_EQ(ReadBytes(Main()), older) << "written back as the save file at once";
    EXPECT_EQ(ReadBytes(Data() / "savegame.data.damaged"), damaged);

    // Killed before any save: the next start loads the same game.
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    EXPECT_EQ(State()["money"], 30000.0);
    Run("set money 50000");
    Run("save");
    Run("save");
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["money"], 50000.0);
}

// A save file that is missing or empty (a kill or a power loss at the wrong moment) with a sound backup
// beside it: the backup is loaded and written back, and the player is told, in the game's language.
TEST_F(SaveSlotTest, AMissingOrEmptySaveFileLoadsTheBackup) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> lose;
        int language;
        const char* told;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, 10, "The last save could not be read"},
        {"empty", [](const fs::path& p) { WriteBytes(p, {}); }, 28, "O último jogo salvo não pôde ser lido"},
        {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); }, 34,
         "La última partida guardada no se pudo leer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Boot());
        TwoSaves();
        const std::vector<uint8_t> older = ReadBytes(Backup());
        c.lose(Main());
        engine::Settings::SetInt("Language", c.language);
        engine::Settings::Flush();
        ASSERT_TRUE(Reboot());
        EXPECT_EQ(State()["saveLoad"], "loadedBackup");
        EXPECT_EQ(State()["money"], 30000.0);
        EXPECT_EQ(State()["buildings"].size(), 3u);
        EXPECT_EQ(ReadBytes(Main()), older);
        const std::vector<std::string> told = SentTexts();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [&](const std::string& t) { return t.starts_with(c.told); }))
            << ::testing::PrintToString(told);
        engine::Engine::Reset();
        fs::remove_all(Data());
    }
}

// What stands in the save file's place and is no save: set aside, never read into memory without end or
// waited on; the game starts without it and is told.
TEST_F(SaveSlotTest, WhatIsNoSaveFileIsSetAsideAndTheGameStarts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* logged;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        {"a FIFO with no writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to endless zeros", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"a length of 2 GiB", [](const fs::path& p) {
             std::vector<uint8_t> head;
             SaveBytes::Put<int32_t>(head, 0x7fffffff);
             head.resize(64, 0);
             WriteBytes(p, head);
         }, "more than a save of this game holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(Data());
        c.make(Main());
        {
            LogCapture log(engine::LogLevel::Error);
            ASSERT_TRUE(Boot());
            EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.lines);
        }
        EXPECT_EQ(State()["saveLoad"], "damagedNewGame");
        EXPECT_NE(fs::symlink_status(Data() / "savegame.data.damaged").type(), fs::file_type::not_found);
        const std::vector<std::string> told = SentTexts();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [](const std::string& t) { return t.starts_with("The saved game could not be read"); }))
            << ::testing::PrintToString(told);
        Run("save");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Main())));
        engine::Engine::Reset();
        fs::remove_all(Data());
    }
}

// A save is applied whatever the basic tutorial's setting holds (a player who quit in the middle of the
// tutorial keeps the game), written by hand as any JSON type, 0, or missing.
TEST_F(SaveSlotTest, AFileIsAppliedWhateverTheTutorialShowed) {
    NewPlayer();
    for (const char* written : {"1.0", "\"1\"", "true", "1e300", "0", "null"}) {
        SCOPED_TRACE(written);
        ASSERT_TRUE(Boot());
        TwoSaves();
        engine::Engine::Reset();
        WriteText(Folder() / "config" / "settings.json",
                  std::string(written) == "null" ? std::string("{}") : std::string("{\"BasicTutorial\": ") + written + "}");
        engine::Settings::SetFolder(Folder() / "config");
        ASSERT_TRUE(Boot());
        EXPECT_EQ(State()["saveLoad"], "loaded");
        EXPECT_EQ(State()["money"], 40000.0);
        engine::Engine::Reset();
        fs::remove_all(Data());
        fs::remove_all(Folder() / "config");
    }
}

// Temporaries left by saves killed half-way go at the next start, and a save leaves none of its own.
TEST_F(SaveSlotTest, TemporariesOfKilledSavesAreRemovedAtStart) {
    ASSERT_TRUE(Boot());
    Run("save");
    engine::Engine::Reset();
    const std::vector<std::string> stale = {"savegame.data.tmp-99999-0", "savegame.data.tmp-1-17",
                                            "savegame.data.bak.tmp", "savegame.data.bak.tmp-99999"};
    for (const std::string& name : stale) WriteText(Data() / name, "partial");
    WriteText(Data() / "notes.txt", "the player's");
    ASSERT_TRUE(Boot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(Data() / name)) << name;
    EXPECT_TRUE(fs::exists(Data() / "notes.txt"));
    // A save killed right after keeping its backup leaves both names on one file; the next save keeps no
    // temporary name of it.
    fs::create_hard_link(Main(), Data() / "savegame.data.bak");
    Run("save");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Data())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "savegame.data", "savegame.data.bak"}));
}

// A write that fails touches neither file: the backup is not rotated before the new file is complete. The
// player is told why in the system's words, and a quit whose save fails says so.
TEST_F(SaveSlotTest, AFailedWriteKeepsBothFilesAndIsTold) {
    ASSERT_TRUE(Boot());
    TwoSaves();
    const std::vector<uint8_t> latest = ReadBytes(Main()), older = ReadBytes(Backup());
    Run("spawn Eolic_Small");
    {
        LogCapture log(engine::LogLevel::Error);
        const FullDisk disk(16);
        EXPECT_NE(Error("save").find("the save failed"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(Main()), latest);
    EXPECT_EQ(ReadBytes(Backup()), older);
    ASSERT_TRUE(SaveSlot::LastSaveFailure().has_value());
    EXPECT_EQ(*SaveSlot::LastSaveFailure(), "File too large");
    const std::vector<std::string> told = SentTexts();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "The game could not be saved: File too large");
    Run("save");
    EXPECT_FALSE(SaveSlot::LastSaveFailure().has_value());
}

// A save file that is a symbolic link (to keep saves on another disk, or in a synchronised folder) stays
// one: its target takes the new content.
TEST_F(SaveSlotTest, ALinkedSaveFileIsWrittenThrough) {
    fs::create_directories(Folder() / "elsewhere");
    fs::create_directories(Data());
    const fs::path target = Folder() / "elsewhere" / "island.data";
    fs::create_symlink(target, Main());
    ASSERT_TRUE(Boot());
    TwoSaves();
    EXPECT_TRUE(fs::is_symlink(Main()));
    EXPECT_EQ(fs::read_symlink(Main()), target);
    ASSERT_TRUE(Reboot());
    EXPECT_EQ(State()["saveLoad"], "loaded");
    EXPECT_EQ(State()["money"], 40000.0);
    EXPECT_EQ(ParseSaveFile(ReadBytes(target), SaveGameManager::CurrentSchema(SaveGameManager::BuildingItems())).ToJson()["money"].get<float>(),
              40000.0f);
    EXPECT_EQ(ReadBytes(Backup()).empty(), false);
}
