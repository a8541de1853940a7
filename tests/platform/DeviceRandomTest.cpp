/*
 * Checks the device queries for language, time and keep-awake, and the seeded random numbers,
 * against fixed values. Device and Random keep state between calls, so the tests clear the
 * overrides of language and time after use, and seed the generator before drawing. Results that
 * depend on the system are steered through environment variables, which ScopedEnv sets for one
 * case at a time.
 */
#include "platform/Device.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"

using namespace engine;

namespace {

TEST(Device, LanguageFromLocale) {
    struct Case {
        const char* locale;
        int language;
    };
    // Case, the separator ("_" or "-"), the encoding and an "@" suffix make no difference. The
    // language code must match whole, so "english" is unknown although it starts with "en". For
    // "zh" the rest decides: CN is simplified, TW or Hant is traditional, and nothing gives plain
    // Chinese.
    const Case cases[] = {
        {"pt_BR.UTF-8", Language::Portuguese}, {"pt_PT", Language::Portuguese}, {"PT_br", Language::Portuguese},
        {"es_ES", Language::Spanish},          {"es", Language::Spanish},       {"es-419", Language::Spanish},
        {"fr_FR", Language::French},           {"de_DE.UTF-8", Language::German},
        {"it_IT@euro", Language::Italian},     {"en_US.UTF-8", Language::English},
        {"en", Language::English},             {"nb_NO.UTF-8", Language::Norwegian},
        {"zh_CN.UTF-8", Language::ChineseSimplified}, {"zh_TW", Language::ChineseTraditional},
        {"zh-Hant-HK", Language::ChineseTraditional}, {"zh", Language::Chinese},
        {"C", Language::Unknown},              {"C.UTF-8", Language::Unknown}, {"POSIX", Language::Unknown},
        {"", Language::Unknown},               {"xx_YY", Language::Unknown},   {"english", Language::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(Device, SystemLanguageReadsTheLocaleVariablesInOrder) {
    struct Case {
        std::optional<std::string> lcAll, lcMessages, lang;
        int language;
    };
    // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty variable is passed over, but
    // "C" counts as an answer: the fourth case is Unknown although LANG names Portuguese.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE", "es_ES", Language::French},
        {"", "de_DE", "es_ES", Language::German},
        {std::nullopt, std::nullopt, "es_ES", Language::Spanish},
        {"C", std::nullopt, "pt_BR", Language::Unknown},
        {std::nullopt, std::nullopt, std::nullopt, Language::Unknown},
    };
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(Device::SystemLanguage(), c.language) << c.lcAll.value_or("-") << " "
                                                        << c.lcMessages.value_or("-") << " " << c.lang.value_or("-");
        // The override wins over the variables and must be cleared again, or the next case would
        // read it instead of its own locale.
        Device::OverrideSystemLanguage(Language::Portuguese);
        EXPECT_EQ(Device::SystemLanguage(), Language::Portuguese);
        Device::OverrideSystemLanguage(std::nullopt);
    }
}

TEST(Device, TicksCountFromYearOne) {
    struct Case {
        Device::LocalDateTime t;
        int64_t ticks;
    };
    // A tick is 100 nanoseconds, so a millisecond is 10000 ticks. For 1970: 719162 days *
    // 864000000000 ticks a day = 621355968000000000. Each row is converted both ways, and the last
    // one is the final millisecond of year 9999.
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, 621355968000000000},
        {{2000, 1, 1, 0, 0, 0, 0}, 630822816000000000},
        {{2024, 2, 29, 13, 45, 30, 250}, 638448111302500000},
        {{9999, 12, 31, 23, 59, 59, 999}, 3155378975999990000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Device::Ticks(c.t), c.ticks) << c.t.year;
        EXPECT_EQ(Device::FromTicks(c.ticks), c.t) << c.t.year;
    }
}

TEST(Device, OverriddenNowIsWhatTheGameSees) {
    const Device::LocalDateTime t{2023, 7, 14, 21, 5, 9, 42, -180};
    Device::OverrideNow(t);
    EXPECT_EQ(Device::Now(), t);
    EXPECT_EQ(Device::NowBinary(), Device::Ticks(t));
    Device::OverrideNow(std::nullopt);
    // With the override gone the real clock answers again, and it cannot match a moment in the
    // past.
    EXPECT_NE(Device::Now(), t);
}

TEST(Device, NowCarriesTheTimeZoneOffset) {
    struct Case {
        const char* tz;
        int offsetMinutes;
    };
    // The TZ format counts hours west of Greenwich as positive, the reverse of the offset expected
    // here: "-5:30" means 5 * 60 + 30 = 330 minutes ahead, and "3" means 180 behind.
    const Case cases[] = {{"UTC0", 0}, {"<+0530>-5:30", 330}, {"<-03>3", -180}};
    for (const Case& c : cases) {
        ScopedEnv tz("TZ", c.tz);
        const Device::LocalDateTime now = Device::Now();
        EXPECT_EQ(now.utcOffsetMinutes, c.offsetMinutes) << c.tz;
        EXPECT_GE(now.year, 2000);
        EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
        // Second 60 is allowed because a clock may report a leap second.
        EXPECT_TRUE(now.hour < 24 && now.minute < 60 && now.second <= 60 && now.millisecond < 1000);
    }
}

TEST(Device, KeepAwakeIsRemembered) {
    for (bool on : {true, false}) {
        Device::SetKeepAwake(on);
        EXPECT_EQ(Device::KeepAwake(), on);
    }
}

// Seeds before drawing, so the result depends on the arguments alone and not on earlier tests.
std::vector<int> Draws(int seed, int count) {
    Random::InitState(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::Range(0, 1000));
    return out;
}

TEST(Random, ASeedGivesTheSameDrawsEverywhere) {
    // Pinned (checked against an independent implementation of the algorithm): these draws must not
    // change between compilers, library versions or platforms.
    EXPECT_EQ(Draws(12345, 8), (std::vector<int>{82, 733, 824, 569, 97, 334, 571, 298}));
    EXPECT_EQ(Draws(7, 100), Draws(7, 100));
    EXPECT_NE(Draws(7, 100), Draws(8, 100));
}

TEST(Random, IntegerDrawsExcludeTheUpperBound) {
    struct Case {
        int min, max;
        std::set<int> values;  // every value a draw may give
    };
    // The first bound is included and the second is not, even when they are reversed: 5, 2 gives
    // 5, 4 and 3. Equal bounds give that one value.
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {-2, 1, {-2, -1, 0}},
        {3, 3, {3}},
        {5, 2, {3, 4, 5}},
        {0, 1, {0}},
    };
    Random::InitState(1);
    for (const Case& c : cases) {
        std::set<int> seen;
        // With at most four possible values, 1000 draws leave practically no chance of missing
        // one, and the fixed seed makes the outcome repeatable.
        for (int i = 0; i < 1000; ++i) seen.insert(Random::Range(c.min, c.max));
        EXPECT_EQ(seen, c.values) << c.min << ", " << c.max;
    }
    for (int i = 0; i < 1000; ++i) {
        // The distance between these bounds is 4294967295, too large for an int, so this covers
        // overflow in the range calculation.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
    }
}

TEST(Random, FloatDrawsStayWithinBothBounds) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-2.5f, 3.0f}, {10.0f, 10.0f}, {4.0f, -4.0f}, {1e-3f, 2e-3f}};
    Random::InitState(2);
    for (const Case& c : cases) {
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        // Both start at the opposite end, so the first draw replaces them.
        float least = hi, most = lo;
        for (int i = 0; i < 10000; ++i) {
            const float v = Random::Range(c.min, c.max);
            ASSERT_TRUE(v >= lo && v <= hi) << v;
            least = std::min(least, v);
            most = std::max(most, v);
        }
        // The draws must come within 1% of each end: for -2.5 to 3 that is 0.055. With equal
        // bounds the margin is zero and the value must match exactly.
        EXPECT_LE(least, lo + (hi - lo) * 0.01f);
        EXPECT_GE(most, hi - (hi - lo) * 0.01f);
    }
}

// The draw after `skip` others from `seed`.
float ValueAt(int seed, int skip) {
    Random::InitState(seed);
    for (int i = 0; i < skip; ++i) Random::value();
    return Random::value();
}

TEST(Random, BothFloatBoundsAreReachable) {
    // These seeds and counts are positions where the generator gives exactly 1 and exactly 0, ends
    // that ordinary sampling would hardly ever hit.
    EXPECT_EQ(ValueAt(12196, 450), 1.0f);
    EXPECT_EQ(ValueAt(56248, 98), 0.0f);
    Random::InitState(12196);
    for (int i = 0; i < 450; ++i) Random::value();
    // The same position as above, now drawn through Range: a value of 1 must give the upper bound
    // itself, without rounding past it or falling short.
    EXPECT_EQ(Random::Range(-2.5f, 3.0f), 3.0f);
    Random::InitState(56248);
    for (int i = 0; i < 98; ++i) Random::value();
    EXPECT_EQ(Random::Range(-2.5f, 3.0f), -2.5f);
}

}  // namespace
