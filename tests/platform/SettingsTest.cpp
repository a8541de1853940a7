#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSizeLimit.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("voltisle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Settings::SetFolder(dir_ / "config");
        DataFolder::SetPath(dir_ / "data");
        Log::SetSink([this](LogLevel level, std::string_view m) {
            if (level == LogLevel::Warning) warnings_.emplace_back(m);
        });
    }
    void TearDown() override {
        Log::SetSink(nullptr);
        Settings::SetFolder({});
        DataFolder::SetPath({});
        fs::remove_all(dir_);
    }
    // Drops the in-memory store, so the next use reads the file again.
    void Reload() { Settings::SetFolder(Settings::Folder()); }
    fs::path File() const { return dir_ / "config" / "settings.json"; }

    fs::path dir_;
    std::vector<std::string> warnings_;
};

TEST_F(SettingsTest, ValuesSurviveFlushAndAFreshLoad) {
    Settings::SetInt("quality", 3);
    Settings::SetInt("negative", -7);
    Settings::SetFloat("volume", 0.1f);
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
    EXPECT_EQ(Settings::GetInt("whole", -1), -1) << "a float stays a float through the file";
    EXPECT_EQ(Settings::GetString("name"), "Ilha São Jorge");
    EXPECT_FALSE(Settings::HasKey("gone"));

    Settings::SetFolder(dir_ / "elsewhere");
    EXPECT_FALSE(Settings::HasKey("quality")) << "another folder has its own file";

    Settings::SetFolder(dir_ / "config");
    Settings::DeleteAll();
    Settings::Flush();
    Reload();
    EXPECT_FALSE(Settings::HasKey("quality"));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    Settings::SetInt("int", 5);
    Settings::SetFloat("float", 0.5f);
    Settings::SetString("string", "x");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    const Case cases[] = {
        {"missing", -1, -1.0f, "def"},
        {"int", 5, -1.0f, "def"},
        {"float", -1, 0.5f, "def"},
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

    // Hand-edited values the getters cannot represent.
    fs::create_directories(File().parent_path());
    WriteAll(File(), R"({"big": 4294967296, "list": [1], "nothing": null, "yes": true})");
    Reload();
    for (const char* key : {"big", "list", "nothing", "yes"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Settings::HasKey(key));
        EXPECT_EQ(Settings::GetInt(key, -1), -1);
        EXPECT_EQ(Settings::GetFloat(key, -1.0f), -1.0f);
        EXPECT_EQ(Settings::GetString(key, "def"), "def");
    }
}

TEST_F(SettingsTest, ADamagedFileStartsWithDefaultsAndIsKept) {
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
        EXPECT_EQ(ReadAll(dir_ / "config" / "settings.json.bad"), text);

        Settings::SetInt("quality", 2);
        Settings::Flush();
        Reload();
        EXPECT_EQ(Settings::GetInt("quality"), 2) << "the next Flush writes a good file";
        EXPECT_EQ(warnings_.size(), 1u);
    }
}

TEST_F(SettingsTest, AFailedFlushKeepsTheFileAndTheChanges) {
    Settings::SetString("name", "old");
    Settings::Flush();
    const std::string saved = ReadAll(File());

    Settings::SetString("name", std::string(4096, 'n'));
    {
        const FileSizeLimit diskFull(1024);
        Settings::Flush();
    }
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(File().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("not saved"), std::string::npos) << warnings_[0];
    EXPECT_EQ(ReadAll(File()), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(File().parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left";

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
        ScopedEnv xdgConfig("XDG_CONFIG_HOME", c.xdgConfig), xdgData("XDG_DATA_HOME", c.xdgData),
            home("HOME", c.home);
        EXPECT_EQ(Settings::Folder(), c.config);
        EXPECT_EQ(DataFolder::Path(), c.data);
        EXPECT_TRUE(fs::is_directory(c.data)) << "the data folder is created on first use";
    }

    DataFolder::SetPath(root / "chosen" / "data");
    EXPECT_EQ(DataFolder::Path(), root / "chosen" / "data");
    EXPECT_TRUE(fs::is_directory(root / "chosen" / "data"));
    DataFolder::SetPath({});
    fs::remove_all(root);
}

}  // namespace
