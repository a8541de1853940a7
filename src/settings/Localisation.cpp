/*
 * Picks a text by language code and converts between codes and selector positions.
 * GameManager::language is the shared state: the Choose overloads without a code read it, and
 * SetLanguage changes it together with the stored value.
 */
#include "settings/Localisation.h"

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Settings.h"

namespace {
constexpr std::string_view kLanguageKey = "Language";
}

std::string Localisation::Choose(int language, std::string_view pt, std::string_view en, std::string_view es) {
    if (language == Portuguese) return std::string(pt);
    if (language == Spanish) return std::string(es);
    return std::string(en);
}

std::string Localisation::Choose(std::string_view pt, std::string_view en, std::string_view es) {
    return Choose(GameManager::language, pt, en, es);
}

std::string Localisation::Choose(std::string_view ptEs, std::string_view en) {
    // The shared text fills both the Portuguese and the Spanish place, so the three-way choice
    // needs no special case.
    return Choose(GameManager::language, ptEs, en, ptEs);
}

int Localisation::SelectorIndex(int language) {
    if (language == Portuguese) return 1;
    if (language == Spanish) return 2;
    return 0;
}

int Localisation::LanguageOfSelector(int index) {
    if (index == 0) return English;
    if (index == 1) return Portuguese;
    return Spanish;
}

void Localisation::SetLanguage(int language) {
    GameManager::language = language;
    engine::Settings::SetInt(kLanguageKey, language);
}

int Localisation::LoadLanguage() {
    GameManager::language = engine::Settings::GetInt(kLanguageKey, engine::Device::SystemLanguage());
    const int index = SelectorIndex(GameManager::language);
    // The trip through the selector position cleans the code: 34 gives 2 and then 34 again, while
    // an unsupported code gives 0 and then English, 10.
    SetLanguage(LanguageOfSelector(index));
    return index;
}
