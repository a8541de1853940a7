// The cache behind sounds, sprites and templates: one entry per resource, one report per failure.
#include "platform/ResourceCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {

using namespace engine;

class ResourceCacheTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::Reset(); }

    // A loader that knows only "Icons/solar" and notes every path it is asked for.
    std::shared_ptr<const int> Load(const std::string& path) {
        asked.push_back(path);
        // Each successful call makes a new int, so two handles compare equal here only when they
        // came from one load. The null result stands for a missing file.
        return path == "Icons/solar" ? std::make_shared<const int>(7) : nullptr;
    }
    std::shared_ptr<const int> Get(std::string_view path) {
        return cache.Get(path, [this](const std::string& p) { return Load(p); });
    }

    ResourceCache<std::shared_ptr<const int>> cache;
    std::vector<std::string> asked;
};

TEST_F(ResourceCacheTest, SpellingsOfOnePathShareOneEntry) {
    const auto first = Get("Icons/solar");
    ASSERT_NE(first, nullptr);
    // The doubled slash, the leading dot, the folder undone by ".." and the trailing slash must
    // each reduce to "Icons/solar". Without that, asked would gain a second path.
    for (const char* same : {"Icons//solar", "./Icons/solar", "Icons/x/../solar", "Icons/solar/"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(Get(same), first);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"Icons/solar"}) << "loaded once, under the normalised path";
}

TEST_F(ResourceCacheTest, AFailureIsRememberedUntilReplacedOrReset) {
    EXPECT_EQ(Get("Icons/none"), nullptr);
    // The other spelling shares the remembered null, so the loader is not asked again.
    EXPECT_EQ(Get("Icons//none"), nullptr);
    EXPECT_EQ(asked.size(), 1u) << "a missing file is looked for (and reported) once";

    const auto made = std::make_shared<const int>(3);
    cache.Put("Icons/none", made);
    EXPECT_EQ(Get("Icons/none"), made) << "a value put in place wins over the failure";
    EXPECT_EQ(cache.LiveCount(), 1u);

    Get("Icons/solar");
    // The cache object outlives the reset, so its entries must be dropped in place, the one added
    // by Put included: "Icons/none" goes back to the loader and is null again.
    Engine::Reset();
    EXPECT_EQ(cache.LiveCount(), 0u);
    asked.clear();
    EXPECT_EQ(Get("Icons/none"), nullptr);
    EXPECT_NE(Get("Icons/solar"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Icons/none", "Icons/solar"})) << "a new run loads everything again";
}

TEST(ResourceCacheRefTest, AHandleThatWentNullIsLoadedAgain) {
    ResourceCache<Ref<GameObject>> cache;
    int loads = 0;
    const auto load = [&](const std::string& path) -> Ref<GameObject> {
        ++loads;
        return GameObject::Create(path);
    };
    GameObject* first = cache.Get("Templates/Crate", load).Get();
    EXPECT_EQ(cache.Get("Templates/Crate", load).Get(), first);
    DestroyImmediate(first);
    EXPECT_EQ(cache.LiveCount(), 0u);
    // Checked for non-null and by the load count, not against first: the new object may get the
    // freed one's address.
    GameObject* second = cache.Get("Templates/Crate", load).Get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(loads, 2);
    // This test has no fixture, so it clears the engine itself.
    Engine::Reset();
}

}  // namespace
