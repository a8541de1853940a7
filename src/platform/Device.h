// Facts about the device the game runs on: local date and time, the player's language, keep-awake.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

namespace Language {
// Engine language codes (the numbering the game's data uses).
enum SystemLanguage : int {
    Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
    Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14,
    German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21,
    Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28,
    Romanian = 29, Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35,
    Thai = 36, Turkish = 37, Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41,
    Unknown = 42, Hindi = 43,
};
}  // namespace Language

namespace Device {

struct LocalDateTime {
    int year = 1, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int utcOffsetMinutes = 0;  // local time minus UTC
    bool operator==(const LocalDateTime&) const = default;
};

// The local date and time (or the override).
LocalDateTime Now();
// Now() as 100-ns ticks of local time since 0001-01-01 00:00 (the save file's date form).
int64_t NowBinary();
// Ticks of a local date and time (utcOffsetMinutes is not part of it), and back.
int64_t Ticks(const LocalDateTime& t);
LocalDateTime FromTicks(int64_t ticks, int utcOffsetMinutes = 0);

// The player's language from the locale: the first non-empty of LC_ALL, LC_MESSAGES, LANG
// (or the override). "C", "POSIX", unset and unknown languages give Language::Unknown.
int SystemLanguage();
// The language code of one locale string such as "pt_BR.UTF-8", "es", "zh-Hant-TW".
int LanguageFromLocale(std::string_view locale);

// Whether the screen should stay on while the game runs; the desktop backend applies it.
void SetKeepAwake(bool keepAwake);
bool KeepAwake();

// Fixed answers for tests and the console; std::nullopt returns to the real device.
void OverrideNow(std::optional<LocalDateTime> now);
void OverrideSystemLanguage(std::optional<int> language);

}  // namespace Device
}  // namespace engine
