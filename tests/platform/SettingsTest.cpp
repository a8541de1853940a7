// The user's folders: the settings store, the data folder and replacing a file in one step.
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, just like an empty file, so a test that expects "" must check separately that the file
// exists.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before the
// caller reads it. The parent folder must already exist, and a failed open or write goes
// unreported.
void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Sorted because a directory iterator gives no fixed order. Subfolders are listed by name but not
// entered, so a comparison with the full list also shows up any leftover temporary file.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files this process writes may not grow past a size while one of these lives: a full disk, as far as a
// writer can tell (writes fail with EFBIG). Works for root too, unlike a folder without write permission.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since the default action of SIGXFSZ ends the
    // process. Only the soft limit is lowered: the hard one stays as it was, so the destructor may
    // raise the soft one again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the old limit is back before the old signal action, so a write in
    // between cannot end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would restore the limit and the signal action a second time, perhaps while another
    // limit is in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

// Gives each test its own empty folder, with the settings and data folders pointed inside it, and
// gathers the warnings logged meanwhile. The "config" and "data" folders are only named here, not
// created.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep test processes that run at the same time out of
        // each other's folders. A process id can come round again, so leftovers are removed first.
        dir_ = fs::temp_directory_path() /
               ("voltisle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Settings::SetFolder(dir_ / "config");
        DataFolder::SetPath(dir_ / "data");
    }
    void TearDown() override {
        // An empty path ends the override, so later tests start from the default folders and not
        // from one that is about to be deleted.
        Settings::SetFolder({});
        DataFolder::SetPath({});
        fs::remove_all(dir_);
    }
    // Drops the in-memory store, so the next use reads the file again.
    void Reload() { Settings::SetFolder(Settings::Folder()); }
    fs::path File() const { return dir_ / "config" / "settings.json"; }

    fs::path dir_;
    LogCapture log_{LogLevel::Warning, true};
    // Refers into log_, so it has to be declared after it. Clearing it clears the capture itself,
    // which lets a loop count the warnings of one case.
    std::vector<std::string>& warnings_ = log_.lines;
};

TEST_F(SettingsTest, ValuesSurviveFlushAndAFreshLoad) {
    Settings::SetInt("quality", 3);
    Settings::SetInt("negative", -7);
    // 0.1f has no exact binary value, so the exact comparison after the reload holds only if
    // enough digits are written to the file.
    Settings::SetFloat("volume", 0.1f);
    // A whole float is the risky one: written as a bare 2 it would come back as an integer.
    Settings::SetFloat("whole", 2.0f);
    Settings::SetString("name", "Ilha São Jorge");
    Settings::SetInt("gone", 1);
    Settings::DeleteKey("gone");
    EXPECT_FALSE(fs::exists(File())) << "nothing is written before Flush";
    Settings::Flush();
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(dir_ / "config" / "settings.json.tmp"));

    Reload();
    EXPECT_EQ(Settings::GetInt("quality"), 3);
    EXPECT_EQ(Settings::GetInt("negative"), -7);
    EXPECT_EQ(Settings::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Settings::GetFloat("whole"), 2.0f);
    EXPECT_EQ(Settings::KindOf("whole"), Settings::Kind::Float) << "a float stays a float through the file";
    EXPECT_EQ(Settings::KindOf("quality"), Settings::Kind::Int);
    EXPECT_EQ(Settings::GetString("name"), "Ilha São Jorge");
    EXPECT_FALSE(Settings::HasKey("gone"));

    Settings::SetFolder(dir_ / "elsewhere");
    EXPECT_FALSE(Settings::HasKey("quality")) << "another folder has its own file";

    Settings::SetFolder(dir_ / "config");
    // Emptying the store reaches the file only with Flush. The reload then shows that the keys are
    // gone from the disk and not just from memory.
    Settings::DeleteAll();
    Settings::Flush();
    Reload();
    EXPECT_FALSE(Settings::HasKey("quality"));
    // Several loads above found no file at all, so a missing file has to count as a normal first
    // start, without a warning.
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    Settings::SetInt("int", 5);
    Settings::SetFloat("float", 0.25f);
    Settings::SetString("string", "x");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The conversion goes one way: GetInt accepts a float, so 0.25 reads as 0, but GetFloat on the
    // integer 5 gives the default -1. The default of -1 also tells "no number" apart from a real
    // 0.
    const Case cases[] = {
        {"missing", -1, -1.0f, "def"},
        {"int", 5, -1.0f, "def"},
        {"float", 0, 0.25f, "def"},  // an integer read from a float: rounded
        {"string", -1, -1.0f, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Settings::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(Settings::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(Settings::GetString(c.key, "def"), c.asString);
    }
    EXPECT_EQ(Settings::GetInt("missing"), 0);
    EXPECT_EQ(Settings::GetString("missing"), "");
}

// A hand (or another tool) writes an integer setting as another JSON type: GetInt reads what it means,
// and what means no number gives the default.
TEST_F(SettingsTest, IntegersWrittenAsOtherTypesReadAsTheyMean) {
    struct Case {
        const char* json;
        int asInt;
        Settings::Kind kind;
    };
    // Values out of range clamp instead of wrapping: 4294967296 is 2 to the 32nd, whose low 32
    // bits are all zero, so plain truncation would give 0. Text may have spaces around the number
    // but nothing else after it, so "1x" gives the default. The kind follows the JSON type in the
    // file, not the number read from it.
    const Case cases[] = {
        {"1.0", 1, Settings::Kind::Float},
        {"\"1\"", 1, Settings::Kind::String},
        {"\" -3 \"", -3, Settings::Kind::String},
        {"\"2.6\"", 3, Settings::Kind::String},
        {"true", 1, Settings::Kind::Other},
        {"false", 0, Settings::Kind::Other},
        {"1e300", 2147483647, Settings::Kind::Float},
        {"-1e300", -2147483648, Settings::Kind::Float},
        {"4294967296", 2147483647, Settings::Kind::Int},
        {"-4294967296", -2147483648, Settings::Kind::Int},
        {"\"1x\"", -1, Settings::Kind::String},
        {"\"\"", -1, Settings::Kind::String},
        {"[1]", -1, Settings::Kind::Other},
        {"null", -1, Settings::Kind::Other},
        {"{\"a\": 1}", -1, Settings::Kind::Other},
    };
    fs::create_directories(File().parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The case's JSON is pasted in raw, so string cases carry their own quotes. Without the
        // reload after it, the value loaded for the previous case would still answer.
        WriteAll(File(), std::string("{\"BasicTutorial\": ") + c.json + "}");
        Reload();
        EXPECT_EQ(Settings::GetInt("BasicTutorial", -1), c.asInt);
        EXPECT_EQ(Settings::KindOf("BasicTutorial"), c.kind);
    }
    EXPECT_TRUE(warnings_.empty());
}

// Only a regular file of a sensible size is read as the settings: anything else starts with defaults at
// once, with a warning, instead of failing, hanging or filling the memory.
TEST_F(SettingsTest, OnlyARegularFileIsRead) {
    fs::create_directories(File().parent_path());
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* warned;
        bool replaced;  // a flush puts a file in its place (a folder stays: the flush fails, with a warning)
    };
    // The oversized file is valid JSON: kMostFileBytes letters plus 9 bytes of braces, key and
    // quotes. Only its size can be the reason to refuse it.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(File()); }, "not a regular file", false},
        {"a FIFO with no writer", [&] { ASSERT_EQ(mkfifo(File().c_str(), 0600), 0); }, "not a regular file", true},
        {"a link to endless zeros", [&] { fs::create_symlink("/dev/zero", File()); }, "not a regular file", true},
        {"a file past the limit", [&] { WriteAll(File(), "{\"a\": \"" + std::string(Settings::kMostFileBytes, 'x') + "\"}"); },
         "more than", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings_.clear();
        // Clears whatever the previous case left under this name. For a link, remove_all deletes
        // the link itself and not its target.
        fs::remove_all(File());
        c.make();
        Reload();
        EXPECT_EQ(Settings::GetInt("quality", 9), 9);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(c.warned), std::string::npos) << warnings_[0];
        if (!c.replaced) continue;
        Settings::SetInt("quality", 2);
        Settings::Flush();
        Reload();
        EXPECT_EQ(Settings::GetInt("quality"), 2) << "the next Flush writes a good file in its place";
        // symlink_status does not follow links, so this proves that the flush replaced the link or
        // FIFO itself instead of writing through it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    }
}

TEST_F(SettingsTest, ADamagedFileStartsWithDefaultsAndIsKept) {
    // In turn: cut off before the closing brace, an array, nothing at all, a bare string, and an
    // object whose text is not valid UTF-8. Valid JSON is not enough; the top level must be an
    // object.
    const std::string damaged[] = {"{\"quality\": 3", "[1, 2]", "", "\"text\"", "{\"a\": \"\xff\xfe\"}"};
    fs::create_directories(File().parent_path());
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        warnings_.clear();
        WriteAll(File(), text);
        Reload();

        EXPECT_EQ(Settings::GetInt("quality", 9), 9);
        EXPECT_FALSE(Settings::HasKey("quality"));
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(File().string()), std::string::npos) << warnings_[0];
        // The copy is compared in each round, so a newer damaged file has to replace the copy kept
        // from the round before.
        EXPECT_EQ(ReadAll(dir_ / "config" / "settings.json.bad"), text);

        Settings::SetInt("quality", 2);
        Settings::Flush();
        Reload();
        EXPECT_EQ(Settings::GetInt("quality"), 2) << "the next Flush writes a good file";
        // Still the one warning from the damaged file: neither the flush nor loading the good file
        // adds another.
        EXPECT_EQ(warnings_.size(), 1u);
    }
}

TEST_F(SettingsTest, AFailedFlushKeepsTheFileAndTheChanges) {
    Settings::SetString("name", "old");
    Settings::Flush();
    const std::string saved = ReadAll(File());

    // 4096 characters cannot fit under the 1024-byte limit below, so the write is sure to fail
    // partway. The block ends the limit before anything else is written.
    Settings::SetString("name", std::string(4096, 'n'));
    {
        const FileSizeLimit diskFull(1024);
        Settings::Flush();
    }
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(File().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("not saved"), std::string::npos) << warnings_[0];
    EXPECT_EQ(ReadAll(File()), saved);
    EXPECT_EQ(Names(File().parent_path()), std::vector<std::string>{"settings.json"}) << "no temporary file left";

    Settings::Flush();  // room again: the change was still pending
    Reload();
    EXPECT_EQ(Settings::GetString("name").size(), 4096u);
}

TEST(UserFolders, DefaultsFollowXdgThenHome) {
    struct Case {
        std::optional<std::string> xdgConfig, xdgData, home;
        fs::path config, data;
    };
    const fs::path root = fs::temp_directory_path() / ("voltisle-folders-" + std::to_string(getpid()));
    // Both XDG variables set, both unset, both empty, both relative. The last three give the same
    // folders under HOME, so an empty or relative value counts as unset.
    const Case cases[] = {
        {(root / "cfg").string(), (root / "dat").string(), (root / "home").string(), root / "cfg" / "voltisle",
         root / "dat" / "voltisle"},
        {std::nullopt, std::nullopt, (root / "home").string(), root / "home" / ".config" / "voltisle",
         root / "home" / ".local" / "share" / "voltisle"},
        {"", "", (root / "home").string(), root / "home" / ".config" / "voltisle",
         root / "home" / ".local" / "share" / "voltisle"},
        {"relative", "relative", (root / "home").string(), root / "home" / ".config" / "voltisle",
         root / "home" / ".local" / "share" / "voltisle"},
    };
    Settings::SetFolder({});
    DataFolder::SetPath({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.string());
        // The variables change in each round with no SetFolder or SetPath in between, so the
        // default folders must be worked out from the environment at each call and not remembered.
        ScopedEnv xdgConfig("XDG_CONFIG_HOME", c.xdgConfig), xdgData("XDG_DATA_HOME", c.xdgData),
            home("HOME", c.home);
        EXPECT_EQ(Settings::Folder(), c.config);
        EXPECT_EQ(DataFolder::Path(), c.data);
        EXPECT_TRUE(fs::is_directory(c.data)) << "the data folder is created on first use";
    }

    // A chosen path is used as it stands, with no "voltisle" added, and its missing parents are
    // created too.
    DataFolder::SetPath(root / "chosen" / "data");
    EXPECT_EQ(DataFolder::Path(), root / "chosen" / "data");
    EXPECT_TRUE(fs::is_directory(root / "chosen" / "data"));
    DataFolder::SetPath({});
    fs::remove_all(root);
}

using DataFolderTest = SettingsTest;

TEST_F(DataFolderTest, AWriteReplacesTheFileAndLeavesNothingElse) {
    const fs::path file = dir_ / "savegame.data";
    // Zero bytes in the middle and at the end show that the length comes from the vector and not
    // from a terminator.
    const std::vector<uint8_t> bytes = {4, 0, 0, 0, 1, 2, 3, 0};
    DataFolder::WriteFileAtomically(file, bytes);
    EXPECT_EQ(ReadAll(file), std::string(bytes.begin(), bytes.end()));
    // 7 bytes over the earlier 8: writing in place without truncating would leave the last old
    // byte behind.
    DataFolder::WriteFileAtomically(file, std::string_view("shorter"));
    EXPECT_EQ(ReadAll(file), "shorter");
    DataFolder::WriteFileAtomically(file, std::string_view());
    EXPECT_EQ(ReadAll(file), "") << "an empty content is a content";
    // Also proves that the empty file exists, which reading it back cannot tell.
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"savegame.data"});
}

TEST_F(DataFolderTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const std::string old = "the old save, complete";
    const std::string big(4096, 'x');
    struct Case {
        const char* what;
        bool diskFull;
        fs::path target;
        int error;
        const char* step;
    };
    // Each case stops the write at a different step: 4096 bytes against a limit of 1024, a rename
    // onto a folder, and a temporary file whose parent folder does not exist. The message must
    // name both the target and the step.
    const Case cases[] = {
        {"the disk fills up", true, dir_ / "savegame.data", EFBIG, "writing the temporary file"},
        {"the name is taken by a folder", false, dir_ / "folder", EISDIR, "renaming the temporary file"},
        {"the folder is missing", false, dir_ / "gone" / "savegame.data", ENOENT, "creating the temporary file"},
    };
    fs::create_directories(dir_ / "folder");
    WriteAll(dir_ / "folder" / "inside", old);
    WriteAll(dir_ / "savegame.data", old);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Held in an optional so that only the full-disk case is limited. The exception
            // destroys it on the way out of the try block, so the checks in the handler run with
            // the normal limit.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(1024);
            DataFolder::WriteFileAtomically(c.target, big);
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << e.what();
            const std::string message = e.what();
            EXPECT_NE(message.find(c.target.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.step), std::string::npos) << message;
        }
        // Checked after each case, including those aimed at another target: no failure may touch a
        // neighbouring file or what is inside the folder.
        EXPECT_EQ(ReadAll(dir_ / "savegame.data"), old);
        EXPECT_EQ(ReadAll(dir_ / "folder" / "inside"), old);
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "savegame.data"})) << "no temporary file left";
    }
}

}  // namespace
