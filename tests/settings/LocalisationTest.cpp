/*
 * Checks the language from its choice at start to the texts on screen. LoadLanguage takes the
 * stored value or else the device's, puts the result in GM::language and returns the selector
 * index; Choose and the Translations component then pick texts by that global. Codes 10, 28 and 34
 * stand for English, Portuguese and Spanish, and other codes fall back to English. Since the
 * global is shared, each case sets it before checking.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "settings/Translations.h"
#include "support/GameTest.h"

using GM = GameManager;

namespace {

class LocalisationTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The test's name is part of the folder, so tests running side by side don't share stored
        // values.
        dir_ = std::filesystem::temp_directory_path() /
               ("voltisle-localisation-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder is switched first, so that DeleteAll clears this one and not the one in use
        // before.
        engine::Settings::SetFolder(dir_);
        engine::Settings::DeleteAll();
    }
    void TearDown() override {
        engine::Device::OverrideSystemLanguage(std::nullopt);
        engine::Settings::SetFolder({});
        std::filesystem::remove_all(dir_);
        GameTest::TearDown();
    }
    std::filesystem::path dir_;
};

struct LoadCase {
    int device;
    std::optional<int> stored;
    int language;
    int selector;
};

TEST_F(LocalisationTest, LoadLanguageFromStoreOrDevice) {
    // A supported stored value beats the device, as in the fifth case. The last case stores 14,
    // which is not supported: it gives 10, not the device's Spanish.
    const LoadCase cases[] = {
        {engine::Language::Portuguese, std::nullopt, 28, 1},
        {engine::Language::French, std::nullopt, 10, 0},
        {engine::Language::Spanish, std::nullopt, 34, 2},
        {engine::Language::Unknown, std::nullopt, 10, 0},
        {engine::Language::Portuguese, 34, 34, 2},
        {engine::Language::Spanish, 14, 10, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " stored " << c.stored.value_or(-1));
        // The previous case left its language stored, and that would win over this case's device.
        engine::Settings::DeleteAll();
        if (c.stored) engine::Settings::SetInt("Language", *c.stored);
        engine::Device::OverrideSystemLanguage(c.device);
        GM::language = 10;

        EXPECT_EQ(Localisation::LoadLanguage(), c.selector);
        EXPECT_EQ(GM::language, c.language);
        // The result is written back even when it replaces a bad stored value; -1 would show a
        // missing key.
        EXPECT_EQ(engine::Settings::GetInt("Language", -1), c.language);
    }
}

TEST_F(LocalisationTest, ChooseByLanguage) {
    const std::pair<int, const char*> three[] = {{10, "en"}, {28, "pt"}, {34, "es"}, {14, "en"}, {0, "en"}};
    for (auto [language, text] : three) {
        GM::language = language;
        EXPECT_EQ(Localisation::Choose("pt", "en", "es"), text) << language;
    }
    // Without a Spanish text, 34 takes the Portuguese one.
    const std::pair<int, const char*> two[] = {{10, "Apply"}, {28, "Aplicar"}, {34, "Aplicar"}, {14, "Apply"}};
    for (auto [language, text] : two) {
        GM::language = language;
        EXPECT_EQ(Localisation::Choose("Aplicar", "Apply"), text) << language;
    }
}

TEST_F(LocalisationTest, TranslationsFollowTheLanguageNextFrame) {
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    auto* title = engine::GameObject::Create("Title", &panel->transform())->AddComponent<engine::Text>();
    auto* translations = panel->AddComponent<Translations>();
    // After the target come the Portuguese, English and Spanish texts; the exclamation mark tells
    // Spanish from Portuguese.
    translations->data.push_back({title, "Construir", "Build", "Construir!"});

    GM::language = 34;
    Step();
    EXPECT_EQ(title->text, "Construir!");
    EXPECT_EQ(translations->current, 34);

    GM::language = 10;
    Step();
    EXPECT_EQ(title->text, "Build");
    GM::language = 28;
    Step();
    EXPECT_EQ(title->text, "Construir");
}

}  // namespace
