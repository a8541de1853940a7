// Languages and the choice of a text's variant. Every player-facing text exists in Portuguese, English
// and Spanish; GameManager::language says which one is shown.
#pragma once

#include <string>
#include <string_view>

#include "platform/Device.h"

class Localisation {
public:
    // Language codes; the stored setting `Language` keeps these numbers.
    static constexpr int English = engine::Language::English;        // 10
    static constexpr int Portuguese = engine::Language::Portuguese;  // 28
    static constexpr int Spanish = engine::Language::Spanish;        // 34

    // Portuguese text for Portuguese, Spanish text for Spanish, English for every other language.
    static std::string Choose(std::string_view pt, std::string_view en, std::string_view es);
    static std::string Choose(int language, std::string_view pt, std::string_view en, std::string_view es);
    // Labels with one text shared by Portuguese and Spanish ("Aplicar") and another for the rest ("Apply").
    static std::string Choose(std::string_view ptEs, std::string_view en);

    // Position of a language in the language selector: 0 English (and any other code), 1 Portuguese,
    // 2 Spanish.
    static int SelectorIndex(int language);
    // Code of a selector position: 0 English, 1 Portuguese, anything else Spanish.
    static int LanguageOfSelector(int index);

    // Makes `language` the game's language and stores it (the store is flushed later).
    static void SetLanguage(int language);
    // The language at start: the stored `Language`, or the device's language when none is stored, made
    // one of the three codes (anything else becomes English) and stored back. Returns its selector
    // position.
    static int LoadLanguage();
};
