#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"

namespace fs = std::filesystem;
using engine::Resources::ContentRootBeside;

namespace {

// An installed game finds its content from its own folder, wherever it is started from; a build folder
// finds the assets beside or above it.
TEST(Resources, ContentIsFoundBesideTheExecutable) {
    const fs::path root = fs::temp_directory_path() / ("voltisle-content-" + std::to_string(getpid()));
    struct Case {
        std::vector<std::string> folders;  // made under root
        std::string executable;
        std::optional<std::string> content;
    };
    const Case cases[] = {
        {{"usr/bin", "usr/share/voltisle"}, "usr/bin/voltisle", "usr/share/voltisle"},
        {{"opt/game/bin", "opt/game/share/voltisle", "opt/game/assets"}, "opt/game/bin/voltisle",
         "opt/game/share/voltisle"},
        {{"build/release", "build/assets"}, "build/release/voltisle", "build/assets"},
        {{"portable/assets"}, "portable/voltisle", "portable/assets"},
        // A share folder of another program is not the game's content.
        {{"usr/bin", "usr/share/other"}, "usr/bin/voltisle", std::nullopt},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        for (const std::string& folder : c.folders) fs::create_directories(root / folder);
        const std::optional<std::string> got = ContentRootBeside((root / c.executable).string());
        const std::optional<std::string> expected =
            c.content ? std::optional<std::string>((root / *c.content).string()) : std::nullopt;
        EXPECT_EQ(got, expected) << c.executable;
    }
    fs::remove_all(root);
}

// The tests run from the build folder, which has no content of its own: the source tree's assets.
TEST(Resources, BuildFolderRunReadsTheSourceAssets) {
    const ScopedEnv noOverride("VOLTISLE_ASSETS", std::nullopt);
    engine::Resources::SetRoot("");
    EXPECT_EQ(engine::Resources::Root(), VOLTISLE_SOURCE_DIR "/assets");
    EXPECT_TRUE(engine::Resources::ResolvePath("Scenes/scenes", {".json"}, false).has_value());
}

}  // namespace
