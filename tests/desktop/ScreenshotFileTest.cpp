// A screenshot that cannot be written fails the run with the system's reason; one that can is a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/DesktopRun.h"
#include "support/Display.h"

namespace {

TEST(ScreenshotFile, AFailedWriteNamesItsCauseAndFailsTheRun) {
    if (!HasDisplay()) GTEST_SKIP() << kNoDisplay;
    // Kept in the temporary folder because this case really writes a file, which the end of the
    // test removes.
    const std::filesystem::path good = std::filesystem::temp_directory_path() / "voltisle-screenshot-file-test.png";
    struct Case {
        std::string path;
        int code;
        std::string log;  // part of standard error
    };
    // On Linux /dev/full opens normally and fails when data is written, while the missing folder
    // fails on opening. The two rows cover both ways a write can go wrong.
    const Case cases[] = {
        {"/dev/full", 1, "screenshot: cannot write /dev/full: No space left on device"},
        {"/nonexistent-folder/x.png", 1, "screenshot: cannot write /nonexistent-folder/x.png: No such file or directory"},
        {good.string(), 0, "screenshot: " + good.string()},
    };
    for (const Case& c : cases) {
        engine::desktop::RunOptions options;
        options.showcase = true;
        options.screenshot = c.path;
        options.screenshotAfter = 0.0;
        options.width = 320;
        options.height = 240;
        // Capturing has to start before the run and is ended by fetching the text, so each case
        // sees only its own messages.
        testing::internal::CaptureStderr();
        const int code = engine::desktop::Run(options, [] { return true; });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.path << "\n" << err;
        EXPECT_NE(err.find(c.log), std::string::npos) << err;
    }
    // The good one is a PNG.
    std::ifstream png(good, std::ios::binary);
    // The first byte of a PNG is not a letter; the name follows in the next three. If the file is
    // missing the zeros remain and the comparison fails.
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(good);
}

}  // namespace
