/*
 * Answers questions about the local clock and the user's language, and keeps a keep-awake flag.
 * Overrides for the time and the language sit in one State behind a mutex; each query looks there
 * first and turns to the system clock or the environment when none is set. Ticks() and FromTicks()
 * convert between calendar fields and 100-ns ticks counted from 0001-01-01, in whatever local time
 * the fields express.
 */
#include "platform/Device.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace engine::Device {
namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

struct State {
    std::mutex mutex;
    // Empty means the real clock; a set value stands still until it is replaced.
    std::optional<LocalDateTime> now;
    std::optional<int> language;
    bool keepAwake = false;
};

State& TheState() {
    static State state;
    return state;
}

// Days from 0001-01-01 to the date.
int64_t DaysSinceYearOne(int year, int month, int day) {
    using namespace std::chrono;
    constexpr sys_days kYearOne = std::chrono::year{1} / January / 1;
    // The month must be 1 to 12. A day past the month's end rolls over: 30 February of a common
    // year counts as 2 March.
    const sys_days date = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                          std::chrono::day{static_cast<unsigned>(day)};
    return (date - kYearOne).count();
}

// The real local time, plus the 100-ns ticks below the second.
LocalDateTime RealNow(int64_t& subSecondTicks) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t seconds = ts.tv_sec;
    tm local{};
    tzset();  // picks up a time zone change while the game runs
    localtime_r(&seconds, &local);
    subSecondTicks = ts.tv_nsec / 100;
    // The tm fields count years from 1900 and months from 0; tm_gmtoff is in seconds east of UTC,
    // hence the division to minutes.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            static_cast<int>(ts.tv_nsec / 1'000'000), static_cast<int>(local.tm_gmtoff / 60)};
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Code {
    std::string_view iso;
    int language;
};
// Codes must be lower case, because the lookup compares them exactly with a lower-cased part.
// Several codes may share a language, such as the older "iw" beside "he". Chinese is absent since
// LanguageFromLocale decides it by script or region.
constexpr Code kCodes[] = {
    {"af", Language::Afrikaans}, {"ar", Language::Arabic},     {"eu", Language::Basque},
    {"be", Language::Belarusian}, {"bg", Language::Bulgarian}, {"ca", Language::Catalan},
    {"cs", Language::Czech},     {"da", Language::Danish},     {"nl", Language::Dutch},
    {"en", Language::English},   {"et", Language::Estonian},   {"fo", Language::Faroese},
    {"fi", Language::Finnish},   {"fr", Language::French},     {"de", Language::German},
    {"el", Language::Greek},     {"he", Language::Hebrew},     {"iw", Language::Hebrew},
    {"hu", Language::Hungarian}, {"is", Language::Icelandic},  {"id", Language::Indonesian},
    {"in", Language::Indonesian}, {"it", Language::Italian},   {"ja", Language::Japanese},
    {"ko", Language::Korean},    {"lv", Language::Latvian},    {"lt", Language::Lithuanian},
    {"nb", Language::Norwegian}, {"nn", Language::Norwegian},  {"no", Language::Norwegian},
    {"pl", Language::Polish},    {"pt", Language::Portuguese}, {"ro", Language::Romanian},
    {"ru", Language::Russian},   {"sr", Language::SerboCroatian}, {"hr", Language::SerboCroatian},
    {"bs", Language::SerboCroatian}, {"sh", Language::SerboCroatian}, {"sk", Language::Slovak},
    {"sl", Language::Slovenian}, {"es", Language::Spanish},    {"sv", Language::Swedish},
    {"th", Language::Thai},      {"tr", Language::Turkish},    {"uk", Language::Ukrainian},
    {"vi", Language::Vietnamese}, {"hi", Language::Hindi},
};

// The next part of a locale string: up to a separator, lower-cased.
std::string NextPart(std::string_view s, size_t& pos) {
    // Leaves pos on the separator, or at the end, so the caller can see which separator it was and
    // must step over it. "pt_BR.UTF-8" from 0 gives "pt" with pos at 2.
    std::string part;
    while (pos < s.size() && s[pos] != '_' && s[pos] != '-' && s[pos] != '.' && s[pos] != '@')
        part += Lower(s[pos++]);
    return part;
}

}  // namespace

LocalDateTime Now() {
    {
        State& s = TheState();
        std::scoped_lock lock(s.mutex);
        if (s.now) return *s.now;
    }
    int64_t subSecond = 0;
    return RealNow(subSecond);
}

int64_t NowBinary() {
    {
        State& s = TheState();
        std::scoped_lock lock(s.mutex);
        if (s.now) return Ticks(*s.now);
    }
    int64_t subSecond = 0;
    LocalDateTime t = RealNow(subSecond);
    // The sub-second ticks already contain the milliseconds. At .1234567 s they are 1,234,567, and
    // keeping the 123 ms as well would add 1,230,000 ticks twice. An overridden time has no such
    // remainder and is exact to the millisecond.
    t.millisecond = 0;
    return Ticks(t) + subSecond;
}

int64_t Ticks(const LocalDateTime& t) {
    // The UTC offset plays no part. 0001-01-02 00:00:01.005 gives 864,000,000,000 + 10,000,000 +
    // 50,000 = 864,010,050,000. The LL factors keep the sum in 64 bits.
    return DaysSinceYearOne(t.year, t.month, t.day) * kTicksPerDay +
           ((t.hour * 60LL + t.minute) * 60LL + t.second) * kTicksPerSecond + t.millisecond * kTicksPerMillisecond;
}

LocalDateTime FromTicks(int64_t ticks, int utcOffsetMinutes) {
    using namespace std::chrono;
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    // Division truncates towards zero, so a negative count needs moving to the day before. For -1
    // tick, day 0 and rest -1 become day -1 and rest 863,999,999,999, the last millisecond before
    // year 1. The offset passed in is stored in the result, not applied.
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    constexpr sys_days kYearOne = std::chrono::year{1} / January / 1;
    const year_month_day date{kYearOne + std::chrono::days{days}};
    const int64_t ms = rest / kTicksPerMillisecond;
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(ms / 3'600'000),
            static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000),
            utcOffsetMinutes};
}

int LanguageFromLocale(std::string_view locale) {
    size_t pos = 0;
    const std::string language = NextPart(locale, pos);
    if (language == "zh") {
        std::string region;
        // Walks the parts after "zh" and the first known one wins, so "zh_Hans_HK" is simplified
        // despite its region, while "zh-yue-HK" skips "yue" and is traditional. A '.' or '@' ends
        // the walk, which keeps the encoding out of it; plain "zh" stays general Chinese.
        while (pos < locale.size() && (locale[pos] == '_' || locale[pos] == '-')) {
            ++pos;
            region = NextPart(locale, pos);
            if (region == "hant" || region == "tw" || region == "hk" || region == "mo")
                return Language::ChineseTraditional;
            if (region == "hans" || region == "cn" || region == "sg") return Language::ChineseSimplified;
        }
        return Language::Chinese;
    }
    for (const Code& c : kCodes)
        if (c.iso == language) return c.language;
    return Language::Unknown;
}

int SystemLanguage() {
    {
        State& s = TheState();
        std::scoped_lock lock(s.mutex);
        if (s.language) return *s.language;
    }
    // The first variable that is not empty decides, even when it names no known language: LC_ALL=C
    // gives Unknown although LANG may be de_DE.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return LanguageFromLocale(value);
    return Language::Unknown;
}

void SetKeepAwake(bool keepAwake) {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    s.keepAwake = keepAwake;
}

bool KeepAwake() {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    return s.keepAwake;
}

void OverrideNow(std::optional<LocalDateTime> now) {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    s.now = now;
}

void OverrideSystemLanguage(std::optional<int> language) {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    s.language = language;
}

}  // namespace engine::Device
