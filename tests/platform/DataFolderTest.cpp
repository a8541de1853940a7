// Replacing a file in one step: the old content survives every failure and no temporary file is left.
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileSizeLimit.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Reads in binary mode, so bytes come back unchanged. A file that cannot be opened also gives an
// empty string, so emptiness alone does not prove that the file exists.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because directory iteration has no fixed order. Subfolders are listed by name but not
// entered.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that overlap apart. The folder is cleared first in case
        // an earlier process with the same id left one behind.
        dir_ = fs::temp_directory_path() / ("voltisle-atomic-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DataFolderTest, AWriteReplacesTheFileAndLeavesNothingElse) {
    const fs::path file = dir_ / "savegame.data";
    // Contains zero bytes, so treating the content as a C string would cut it short.
    const std::vector<uint8_t> bytes = {4, 0, 0, 0, 1, 2, 3, 0};
    DataFolder::WriteFileAtomically(file, bytes);
    EXPECT_EQ(ReadAll(file), std::string(bytes.begin(), bytes.end()));
    // 7 bytes after 8: a leftover tail of the old content would show.
    DataFolder::WriteFileAtomically(file, std::string_view("shorter"));
    EXPECT_EQ(ReadAll(file), "shorter");
    DataFolder::WriteFileAtomically(file, std::string_view());
    EXPECT_EQ(ReadAll(file), "") << "an empty content is a content";
    // Also proves that the empty file exists, which ReadAll cannot tell.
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
    // Each case stops the write at a different step: creating, writing or renaming the temporary
    // file. The size limit takes the place of a full disk, hence EFBIG: 4096 bytes are written
    // under a limit of 1024.
    const Case cases[] = {
        {"the disk fills up", true, dir_ / "savegame.data", EFBIG, "writing the temporary file"},
        {"the name is taken by a folder", false, dir_ / "folder", EISDIR, "renaming the temporary file"},
        {"the folder is missing", false, dir_ / "gone" / "savegame.data", ENOENT, "creating the temporary file"},
    };
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "folder" / "inside") << old;
    std::ofstream(dir_ / "savegame.data") << old;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Declared inside the try block, so the limit has ended before the handler runs and
            // the files are read again.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(1024);
            DataFolder::WriteFileAtomically(c.target, big);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << e.what();
            const std::string message = e.what();
            EXPECT_NE(message.find(c.target.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.step), std::string::npos) << message;
        }
        // Both old files are checked after every case, not just the one that was the target.
        EXPECT_EQ(ReadAll(dir_ / "savegame.data"), old);
        EXPECT_EQ(ReadAll(dir_ / "folder" / "inside"), old);
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "savegame.data"})) << "no temporary file left";
    }
}

}  // namespace
