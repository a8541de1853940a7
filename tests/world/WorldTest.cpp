// The world: the day clock and its fixed events, the forecast's rain and storm, the wind's draws, the
// solar panels and wind turbines under them, the day and night presentation, the save record and the
// console's testing aids.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/GameState.h"
#include "energy/EolicTechnology.h"
#include "energy/SolarTechnology.h"
#include "platform/Audio.h"
#include "platform/Console.h"
#include "platform/Device.h"
#include "platform/Particles.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/ConsoleCapture.h"
#include "support/EnergyTestUtil.h"
#include "world/Chuva.h"
#include "world/RiverController.h"
#include "world/CicloDiaNoite.h"
#include "world/DayManager.h"
#include "world/Lanterna.h"
#include "world/Waves.h"
#include "world/WindControl.h"

namespace {

using engine::Device::LocalDateTime;

// The game scene's weather objects, built in code: the sun with the clock and the presentation (and its
// stars), the weather object with the rain (drops, lightning) and the wind.
struct World {
    DayManager* clock = nullptr;
    CicloDiaNoite* show = nullptr;
    Chuva* rain = nullptr;
    WindControl* wind = nullptr;
    engine::ParticleSystem* drops = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::Image* icon = nullptr;
};

engine::ParticleSystem* Timeline(const char* name, engine::Transform* parent, float duration, bool loop) {
    auto* ps = engine::GameObject::Create(name, parent)->AddComponent<engine::ParticleSystem>();
    ps->Stop();
    ps->playOnAwake = false;
    ps->duration = duration;
    ps->loop = loop;
    ps->emission.rateOverTime = 0.0f;
    ps->startLifetime = 1.2f;
    return ps;
}

World BuildWorld(bool withClock = true) {
    World w;
    engine::GameObject* weather = engine::GameObject::Create("Weather");
    w.rain = weather->AddComponent<Chuva>();
    w.drops = Timeline("Rain", &weather->transform(), 5.0f, true);
    w.rain->_Chuva = w.drops;
    engine::GameObject* lightning = engine::GameObject::Create("Lightning", &weather->transform());
    lightning->AddComponent<engine::Light>();
    w.rain->Light_Trovao = lightning;
    w.rain->Relampagos = {"SFX/Trovao/1"};
    w.rain->Raios = {"SFX/Raio/1"};
    w.wind = weather->AddComponent<WindControl>();
    if (!withClock) return w;
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    w.clock = sun->AddComponent<DayManager>();
    w.clock->ObjChuva = weather;
    w.icon = engine::GameObject::Create("Icon")->AddComponent<engine::Image>();
    w.clock->Icone_Tempo = w.icon;
    w.show = sun->AddComponent<CicloDiaNoite>();
    w.stars = Timeline("Stars", &sun->transform(), 60.0f, false);
    w.show->estrelas = w.stars;
    return w;
}

// The wall clock's millisecond: fixed, so every reseeded draw is the first draw of that seed.
void FixMillisecond(int ms) {
    LocalDateTime t;
    t.year = 2026;
    t.millisecond = ms;
    engine::Device::OverrideNow(t);
}

class WorldTest : public energytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        FixMillisecond(500);
    }
    void TearDown() override {
        engine::Device::OverrideNow(std::nullopt);
        EconomyTest::TearDown();
    }
    // Frames of dt seconds until the clock has run `minutes` in-game minutes.
    static void RunMinutes(const DayManager* clock, double minutes, double dt = 1.0 / 30.0) {
        const double until = clock->AbsoluteMinutes() + minutes;
        while (clock->AbsoluteMinutes() < until) engine::Engine::Frame(dt);
    }
    static void RunSeconds(double seconds, double dt = 1.0 / 30.0) {
        for (double t = 0; t < seconds; t += dt) engine::Engine::Frame(dt);
    }
    static void RunUntilClock(const DayManager* clock, int hour, int minute = 0, double dt = 1.0 / 30.0) {
        const double target = hour * 60.0 + minute;
        double now = clock->horario;
        RunMinutes(clock, std::fmod(target - now + 1440.0, 1440.0), dt);
    }
};

TEST_F(WorldTest, TheHourLabelHasItsLeadingZeroBefore10AndFromMidnight) {
    World w = BuildWorld();
    engine::Text* label = engine::GameObject::Create("Hour")->AddComponent<engine::Text>();
    w.clock->_DisplayHorario = label;
    Step();
    struct Case {
        float from;
        const char* shown;
    };
    // From a moment, a little over one in-game minute on (13 frames at 1/60 s).
    const Case cases[] = {{599.0f, "10:00"}, {539.5f, "09:00"}, {1439.5f, "00:00"}, {1079.5f, "18:00"}};
    for (const Case& c : cases) {
        w.clock->horario = c.from;
        Step(13);
        EXPECT_EQ(label->text, c.shown) << c.from;
    }
}

// The clock on screen and the state's clock read the same hour and minute as the clock itself, minute by
// minute through a whole day (midnight and the hours before 10 among them), also with frames of an
// in-game minute (0.2 s) and of an hour.
TEST_F(WorldTest, TheShownHourAndTheStatesClockFollowTheClockThroughADay) {
    World w = BuildWorld();
    engine::Text* label = engine::GameObject::Create("Hour")->AddComponent<engine::Text>();
    w.clock->_DisplayHorario = label;
    Step();
    const auto minutes = [](const std::string& shown) {
        const size_t colon = shown.find(':');
        if (colon == std::string::npos || shown.size() - colon != 3) return -1;
        return std::stoi(shown.substr(0, colon)) * 60 + std::stoi(shown.substr(colon + 1));
    };
    struct Case {
        double dt;
        int atLeast;  // minutes seen change
    };
    for (const auto [dt, atLeast] : {Case{1.0 / 30.0, 1400}, Case{0.2, 1300}, Case{12.0, 20}}) {
        SCOPED_TRACE(dt);
        int checked = 0, last = -1;
        const double until = w.clock->AbsoluteMinutes() + 1440.0;
        while (w.clock->AbsoluteMinutes() < until) {
            engine::Engine::Frame(dt);
            const int now = w.clock->CurrentHour() * 60 + w.clock->CurrentMinute();
            if (now == last) continue;
            last = now;
            ++checked;
            ASSERT_EQ(minutes(label->text), now) << label->text;
            ASSERT_EQ(label->text.size(), 5u) << label->text << ": two digits for the hour";
            ASSERT_EQ(GameState::Build()["clock"], label->text);
        }
        EXPECT_GE(checked, atLeast);
    }
}

TEST_F(WorldTest, FixedEventsFireOnceADayAlsoAcrossLongFrames) {
    // 14-second frames run 70 minutes each, more than an event's window.
    for (const double dt : {1.0 / 10.0, 14.0}) {
        SCOPED_TRACE(dt);
        engine::Engine::Reset();
        LoadGame::LoadingGame = false;
        World w = BuildWorld();
        Step();
        ASSERT_EQ(w.clock->CurrentHour(), 6);
        // Three days and an hour (or a little more): from 06:00 of day 1 to 07:00 … 07:59 of day 4.
        RunMinutes(w.clock, 3 * 1440 + 60, dt);
        EXPECT_EQ(w.clock->dia, 4);
        EXPECT_EQ(w.clock->CurrentHour(), 7);
        EXPECT_EQ(w.clock->fired.newDay, 3);
        EXPECT_EQ(w.clock->fired.dusk, 3);
        EXPECT_EQ(w.clock->fired.dawn, 3);
        EXPECT_EQ(w.clock->fired.fog, 3);
        EXPECT_EQ(w.clock->fired.fogEnd, 3);  // the first 08:00 ends the fog a fresh game starts flagged with
        EXPECT_FALSE(w.clock->noite);
        EXPECT_TRUE(w.clock->neblina);
        EXPECT_GE(w.clock->horario, 0.0f);
        EXPECT_LT(w.clock->horario, 1440.0f);
    }
}

TEST_F(WorldTest, ASolarChainEarnsByDayAndNothingAtNightAcrossDuskAndDawn) {
    World w = BuildWorld();
    auto* solar = energytest::Bought<SolarTechnology>("Solar_Small");
    auto* central = energytest::Bought<ElectricCentral>("ElectricCentral", {20, 0, 0});
    ASSERT_NE(solar, nullptr);
    for (int port = 0; port < solar->GetMaxOutputConnections(); ++port) energytest::Link(solar, central);
    Step();
    w.clock->SetTime(17 * 60 + 50);
    auto earned = [&] {
        const float before = GameManager::Money;
        energytest::RunTick();
        return GameManager::Money - before;
    };
    EXPECT_FLOAT_EQ(earned(), 50.0f);  // 17:50
    // Dusk wakes the sleeping solar panel: one update more in the next pass than in any quiet frame.
    size_t quiet = SIZE_MAX;
    for (int i = 0; i < 40; ++i) {
        Step();
        quiet = std::min(quiet, engine::UpdatedInLastPass());
    }
    ASSERT_TRUE(StepUntil([&] { return w.clock->noite; }, 60 * 60));
    Step();
    EXPECT_GE(engine::UpdatedInLastPass(), quiet + 1);
    RunUntilClock(w.clock, 18, 5);
    EXPECT_TRUE(w.clock->noite);
    EXPECT_FLOAT_EQ(earned(), 0.0f);
    EXPECT_FLOAT_EQ(solar->capacity, 0.0f);
    RunUntilClock(w.clock, 5, 55);
    EXPECT_FLOAT_EQ(earned(), 0.0f);
    RunUntilClock(w.clock, 6, 5);
    EXPECT_FALSE(w.clock->noite);
    EXPECT_FLOAT_EQ(earned(), 50.0f);
}

// The forecast's draws for a wall-clock millisecond: one reseed, then the roll, the start hour, the
// duration, the flash rate and the strike rate in turn.
struct Forecast {
    int roll, start, duration, flashes, strikes;
};
Forecast DrawsOf(int ms, int hour) {
    engine::Random::InitState(ms);
    Forecast f{};
    f.roll = engine::Random::Range(0, 100);
    f.start = engine::Random::Range(hour, 23);
    f.duration = engine::Random::Range(3, 12);
    f.flashes = engine::Random::Range(1, 15);
    f.strikes = engine::Random::Range(0, 2);
    return f;
}
// A millisecond whose forecast starts its rain at least two hours after `hour` (the roll itself is made to
// succeed: the shown chance is set to 99 %).
int RainyMillisecond(int hour) {
    for (int ms = 0; ms < 1000; ++ms)
        if (DrawsOf(ms, hour).start >= hour + 2) return ms;
    return -1;
}

TEST_F(WorldTest, TheForecastAnnouncesTheStormTwoHoursAheadRainsAtItsHourAndStopsAtItsEnd) {
    const int ms = RainyMillisecond(6);
    ASSERT_GE(ms, 0);
    const Forecast drawn = DrawsOf(ms, 6);
    const int start = drawn.start, duration = drawn.duration, flashes = drawn.flashes;
    FixMillisecond(ms);
    World w = BuildWorld();
    Step();
    w.clock->chanceChuva = 99;  // it rains 99 + 1 days in a hundred
    RunSeconds(1.5);            // the roll, a second after the forecast is shown
    ASSERT_EQ(w.clock->qualHorario, start);
    EXPECT_EQ(w.clock->raios2Horas, drawn.strikes);

    RunUntilClock(w.clock, start - 3, 58);
    EXPECT_FALSE(w.rain->TempestadeON) << "not before its hour";
    RunMinutes(w.clock, 3);
    EXPECT_TRUE(w.rain->TempestadeON);
    EXPECT_EQ(w.icon->spritePath(), flashes < 5 ? w.clock->sprite_chuva : w.clock->sprite_tempestade);
    EXPECT_FALSE(w.rain->iniciaChuva);
    // Thunder comes every 60 / flashes seconds from then on.
    const float every = static_cast<float>(60 / flashes);
    if (every < 23.0f) {
        RunSeconds(every + 0.5);
        EXPECT_LT(w.rain->SinceFlash(), 1.0f);
    }

    RunUntilClock(w.clock, start);
    RunMinutes(w.clock, 1);
    EXPECT_TRUE(w.rain->iniciaChuva);
    EXPECT_EQ(w.rain->forte, duration > 5);
    EXPECT_EQ(w.clock->horarioInicio, start);
    EXPECT_EQ(w.clock->duracaoChuva, duration);
    RunSeconds(30);  // dimming (10 s by day), then the drops ramp up
    EXPECT_TRUE(w.rain->IsRaining());
    EXPECT_GT(w.drops->particleCount(), 300);
    EXPECT_LE(engine::RenderSettings::ambientIntensity, Chuva::kAmbientTarget + 0.01f);

    const int end = (start + duration) % 24;
    RunUntilClock(w.clock, end);
    RunMinutes(w.clock, 1);
    EXPECT_FALSE(w.rain->iniciaChuva);
    EXPECT_EQ(w.clock->duracaoChuva, -1);
    EXPECT_EQ(w.clock->horarioInicio, -1);
    EXPECT_EQ(w.icon->spritePath(), w.clock->sprite_sol);
    RunSeconds(20);  // the drops fade out (intensity / 50 s)
    EXPECT_FALSE(w.rain->IsRaining());
    EXPECT_FALSE(w.rain->TempestadeON) << "the storm ends with the rain";
    EXPECT_FALSE(w.rain->rainSrc) << "the rain sound is fading out";
}

TEST_F(WorldTest, WindRedrawsEvery40SecondsInItsRangeAndJumpsToTheRainRange) {
    World w = BuildWorld(false);
    int frame = 0;
    auto frameAt = [&](double dt) {
        FixMillisecond(++frame % 1000);  // a new wall-clock millisecond each frame: new draws
        engine::Engine::Frame(dt);
    };
    frameAt(0.1);
    std::vector<float> speeds{WindControl::windSpeed};
    std::vector<double> changedAt;
    for (int i = 0; i < 1700; ++i) {  // 170 s
        frameAt(0.1);
        if (WindControl::windSpeed != speeds.back()) {
            speeds.push_back(WindControl::windSpeed);
            changedAt.push_back(engine::Time::time());
        }
    }
    ASSERT_EQ(changedAt.size(), 4u);
    // Each draw comes in the frame after the timer reached 40 s, and the timer starts again from 0.
    for (size_t i = 0; i < changedAt.size(); ++i)
        EXPECT_NEAR(changedAt[i], 40.1 * static_cast<double>(i + 1), 0.15) << i;
    for (float s : speeds) {
        EXPECT_GE(s, 5.0f);
        EXPECT_LE(s, 100.0f);
    }

    struct RainCase {
        bool heavy;
        float lo, hi;
    };
    for (const RainCase c : {RainCase{true, 90, 130}, RainCase{false, 20, 100}}) {
        SCOPED_TRACE(c.heavy);
        w.rain->forte = c.heavy;
        w.drops->Play();
        frameAt(0.1);
        const float raining = WindControl::windSpeed;
        EXPECT_GE(raining, c.lo);
        EXPECT_LE(raining, c.hi);
        for (int i = 0; i < 600; ++i) frameAt(0.1);  // a minute of rain holds it
        EXPECT_EQ(WindControl::windSpeed, raining);
        w.drops->Stop();
        frameAt(0.1);  // the 40-second timer ran on: a dry draw at once
        EXPECT_NE(WindControl::windSpeed, raining);
        EXPECT_GE(WindControl::windSpeed, 5.0f);
        EXPECT_LE(WindControl::windSpeed, 100.0f);
    }
}

TEST_F(WorldTest, ATurbinesOutputFollowsTheWind) {
    BuildWorld(false);
    auto* turbine = energytest::Bought<EolicTechnology>("Eolic_Big");
    auto* central = energytest::Bought<ElectricCentral>("ElectricCentral", {20, 0, 0});
    for (int port = 0; port < turbine->GetMaxOutputConnections(); ++port) energytest::Link(turbine, central);
    Step();
    ConsoleCapture console;
    auto run = [&](const std::string& line) { console.Run(line); };
    struct Case {
        const char* line;
        float perTick;
    };
    for (const Case c : {Case{"wind 25 90", 300.0f}, Case{"wind 0", 0.0f}, Case{"wind 100", 1200.0f}}) {
        run(c.line);
        Step(30);  // held: the 40-second draws do not touch it
        energytest::RunTick();
        EXPECT_FLOAT_EQ(turbine->GetProductionPerSecond(), c.perTick) << c.line;
    }
    run("wind auto");
    Step();
    energytest::RunTick();
    EXPECT_FLOAT_EQ(turbine->GetProductionPerSecond(), 600.0f / 50.0f * WindControl::windSpeed);
    EXPECT_FALSE(WindControl::held);
}

TEST_F(WorldTest, DuskAndDawnTurnTheLightTheStarsAndTheAmbientSound) {
    World w = BuildWorld();
    Step();
    ASSERT_NE(w.show->audioSource.Get(), nullptr);
    EXPECT_EQ(w.show->audioSource->clip, w.show->birdsDayTime);
    RunUntilClock(w.clock, 17, 59);
    EXPECT_GT(engine::RenderSettings::ambientIntensity, 0.9f);
    RunUntilClock(w.clock, 18, 0);
    RunSeconds(12);
    EXPECT_EQ(engine::RenderSettings::ambientIntensity, 0.0f);
    RunSeconds(30);  // the stars' pause and their coming out; the birds fade out, the crickets in
    EXPECT_GT(w.show->StarVisibility(), 0.95f);
    EXPECT_TRUE(w.stars->isPaused()) << "they stay shown through the night";
    EXPECT_EQ(w.show->audioSource->clip, w.show->cricketsNightTime);
    EXPECT_GT(w.show->audioSource->volume, 0.5f);
    RunUntilClock(w.clock, 6, 0);
    RunSeconds(45);
    EXPECT_GE(engine::RenderSettings::ambientIntensity, 0.99f);
    EXPECT_EQ(w.show->StarVisibility(), 0.0f);
    EXPECT_EQ(w.show->audioSource->clip, w.show->birdsDayTime);
    // The sun turns with the hour, in steps: 80 degrees up at noon.
    RunUntilClock(w.clock, 12, 0);
    RunSeconds(2.1);
    EXPECT_NEAR(w.show->sol->direction().y, -std::sin(glm::radians(CicloDiaNoite::SunAngle(w.clock->horario))), 0.05f);
    EXPECT_LT(w.show->sol->direction().y, -0.9f);
}

TEST_F(WorldTest, ADuskDuringRainKeepsTheBirdsPlayerSilent) {
    World w = BuildWorld();
    Step();
    w.clock->SetTime(16 * 60);
    w.clock->ForceWeather(DayManager::Weather::Rain);
    RunSeconds(25);
    ASSERT_TRUE(w.rain->IsRaining());
    EXPECT_EQ(w.show->audioSource->volume, 0.0f) << "the forecast faded the birds out";
    RunUntilClock(w.clock, 18, 30);
    EXPECT_TRUE(w.clock->noite);
    EXPECT_EQ(w.show->audioSource->clip, w.show->birdsDayTime);
    EXPECT_EQ(w.show->audioSource->volume, 0.0f);
}

// Fades go on from the volume the ambient sound has: a sound silenced before its fade out stays silent (no
// burst back to full), and a fade in starts where the sound is.
TEST_F(WorldTest, AmbientFadesStartFromTheCurrentVolume) {
    World w = BuildWorld();
    Step();
    engine::AudioSource* player = w.show->audioSource.Get();
    ASSERT_NE(player, nullptr);
    struct Case {
        bool fadeIn;
        float from;
    };
    for (const Case& c : {Case{false, 0.0f}, Case{false, 0.4f}, Case{true, 0.6f}, Case{true, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << (c.fadeIn ? "in from " : "out from ") << c.from);
        player->volume = c.from;
        if (c.fadeIn)
            w.show->AudioFadeIn(w.show->audioSource);
        else
            w.show->AudioFadeOut(w.show->audioSource);
        float last = c.from;
        for (int frame = 0; frame < 30; ++frame) {
            Step();
            if (c.fadeIn) EXPECT_GE(player->volume, last - 1e-6f);
            else EXPECT_LE(player->volume, last + 1e-6f);
            EXPECT_LE(std::fabs(player->volume - last), 0.01f) << "no jump at frame " << frame;
            last = player->volume;
        }
        RunSeconds(25.0);  // the fade ends
    }
}

TEST_F(WorldTest, TheDayRecordIs46BytesAndReadsBackWhatWasSaved) {
    std::vector<uint8_t> saved;
    {
        World w = BuildWorld();
        Step();
        w.clock->SetTime(21 * 60);
        w.clock->ForceWeather(DayManager::Weather::Storm);
        RunSeconds(25);  // at night the drops start at once
        ASSERT_TRUE(w.rain->IsRaining());
        saved = w.clock->GetDataToSave();
    }
    ASSERT_EQ(saved.size(), static_cast<size_t>(DayManager::kRecordSize));
    engine::Engine::Reset();
    LoadGame::LoadingGame = false;
    World w = BuildWorld();
    Step();
    std::vector<uint8_t> file(3 + saved.size(), 9);  // the record after three bytes of something else
    std::copy(saved.begin(), saved.end(), file.begin() + 3);
    EXPECT_EQ(w.clock->LoadSavedData(file, 3), 3 + DayManager::kRecordSize);
    std::vector<uint8_t> again = w.clock->GetDataToSave();
    // The stars were paused at the saved moment: they play for half a second to stand still again.
    EXPECT_EQ(again[36], 1);
    again[36] = saved[36];
    EXPECT_EQ(again, saved);
    EXPECT_TRUE(w.clock->noite);
    EXPECT_TRUE(w.rain->IsRaining());
    EXPECT_FLOAT_EQ(w.drops->emission.rateOverTime, Chuva::kLoadedIntensity);
    EXPECT_TRUE(w.rain->TempestadeON);
    const engine::GameObject* sound = engine::FindGameObject("Rain SFX");
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetComponent<engine::AudioSource>()->volume, Chuva::kSoundVolume);
    RunSeconds(1);
    EXPECT_TRUE(w.stars->isPaused());

    // A record cut short is refused whole.
    const float before = w.clock->horario;
    const std::vector<uint8_t> cut(saved.begin(), saved.end() - 1);
    EXPECT_THROW(w.clock->LoadSavedData(cut, 0), std::out_of_range);
    EXPECT_EQ(w.clock->horario, before);
}

TEST_F(WorldTest, ConsoleSetsTheClockTheWeatherAndTheWindAndRefusesBadInput) {
    World w = BuildWorld();
    Step();
    ConsoleCapture console;
    auto run = [&](const std::string& line) { console.Run(line); };
    run("time 18:30");
    EXPECT_FLOAT_EQ(w.clock->horario, 18 * 60 + 30);
    nlohmann::json state = GameState::Build();
    EXPECT_EQ(state["clock"], "18:30");
    EXPECT_EQ(state["night"], true);
    EXPECT_EQ(state["day"], 1);
    EXPECT_EQ(engine::RenderSettings::ambientIntensity, 0.0f);
    EXPECT_TRUE(w.stars->isPaused());
    run("time 05:00");
    EXPECT_FLOAT_EQ(w.clock->horario, 5 * 60);
    EXPECT_TRUE(w.clock->noite) << "05:00 is still night";
    EXPECT_TRUE(engine::RenderSettings::fog) << "05:00 has its morning fog";
    run("time 12:00");
    EXPECT_FLOAT_EQ(w.clock->horario, 12 * 60);
    EXPECT_FALSE(w.clock->noite);
    EXPECT_FALSE(engine::RenderSettings::fog);
    EXPECT_EQ(engine::RenderSettings::ambientIntensity, 1.0f);

    run("weather storm");
    EXPECT_TRUE(w.rain->forte);
    EXPECT_TRUE(w.rain->TempestadeON) << "the thunder starts with the command";
    EXPECT_EQ(w.icon->spritePath(), w.clock->sprite_tempestade);
    RunSeconds(30);
    state = GameState::Build();
    EXPECT_EQ(state["raining"], true);
    EXPECT_EQ(state["storm"], true);
    run("weather dry");
    EXPECT_EQ(w.clock->duracaoChuva, -1);
    EXPECT_EQ(w.icon->spritePath(), w.clock->sprite_sol);
    RunSeconds(20);
    state = GameState::Build();
    EXPECT_EQ(state["raining"], false);
    EXPECT_EQ(state["storm"], false);

    run("wind 30 90");
    EXPECT_TRUE(WindControl::held) << "the 40-second draws leave a set wind alone";
    state = GameState::Build();
    EXPECT_FLOAT_EQ(state["wind"]["speed"].get<float>(), 30.0f);
    EXPECT_FLOAT_EQ(state["wind"]["direction"].get<float>(), 90.0f);

    const char* bad[] = {"time 24:00", "time 7", "time 12:60", "time ab:cd", "weather hail", "wind -5",
                         "wind fast", "wind 10 north", "wind auto 3"};
    const float speed = WindControl::windSpeed;
    const float clock = w.clock->horario;
    for (const char* line : bad) EXPECT_NE(console.Error(line), "") << line;
    EXPECT_EQ(WindControl::windSpeed, speed) << "bad input changes nothing";
    EXPECT_EQ(w.clock->horario, clock);
}

TEST_F(WorldTest, WavesMoveTheWaterUpAndDownOnlyAndALanternTogglesWithItsGlass) {
    engine::GameObject* water = engine::GameObject::Create("Water");
    water->AddComponent<engine::MeshFilter>()->SetMesh(engine::Meshes::PlaneGrid({10, 10}, 4, 4));
    water->AddComponent<engine::MeshRenderer>();
    auto* waves = water->AddComponent<Waves>();
    const std::vector<glm::vec3> rest = water->GetComponent<engine::MeshFilter>()->mesh->positions;
    Step(20);
    const auto& moved = water->GetComponent<engine::MeshFilter>()->mesh->positions;
    ASSERT_EQ(moved.size(), rest.size());
    float most = 0.0f;
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(moved[i].x, rest[i].x);
        EXPECT_EQ(moved[i].z, rest[i].z);
        EXPECT_NEAR(moved[i].y, waves->HeightAt(rest[i], static_cast<float>(engine::Time::time())), 1e-4f);
        most = std::max(most, std::abs(moved[i].y - rest[i].y));
    }
    EXPECT_GT(most, 0.05f);
    EXPECT_LE(most, waves->waveHeight + 1.0f);
    EXPECT_NE(water->GetComponent<engine::MeshFilter>()->mesh->normals.size(), 0u);

    engine::GameObject* lamp = engine::GameObject::Create("Lamp");
    auto* light = lamp->AddComponent<engine::Light>();
    engine::GameObject* glass = engine::GameObject::Create("Glass", &lamp->transform());
    auto* lantern = lamp->AddComponent<Lanterna>();
    lantern->luz = light;
    lantern->activeObject = glass;
    Step();
    EXPECT_TRUE(glass->activeSelf());
    for (const bool on : {false, true, false}) {
        lantern->ActionButton();
        EXPECT_EQ(light->enabled(), on);
        EXPECT_EQ(glass->activeSelf(), on);
    }
}

}  // namespace

// The river record as the game takes it from a file: an earlier build wrote an outflow and a time scale of 0
// (the level model would divide by zero); values that are not positive or not numbers become the river's
// first ones, and the fills are kept in their ranges.
TEST(RiverRecordTest, BadValuesFromAFileBecomeTheFirstOnesAndFillsStayInRange) {
    using S = RiverController::SaveState;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        S read, taken;
    };
    const Case cases[] = {
        {"zeros of an earlier build", {0.0f, 0.0f, 0.0f, 0.0f, -1, false}, {1.0f, 50.0f, 0.0f, 0.0f, -1, false}},
        {"negative", {-0.5f, -3.0f, -1.0f, -2.0f, 0, false}, {1.0f, 50.0f, 0.0f, 0.0f, 0, false}},
        {"not numbers", {nan, inf, nan, inf, 0, false}, {1.0f, 50.0f, 0.0f, 0.0f, 0, false}},
        {"past their ranges", {5.0f, 80.0f, 1.5f, 3.0f, 1, true}, {1.0f, 80.0f, 1.0f, 1.1f, 1, true}},
        {"an outflow below the least", {0.02f, 50.0f, 0.4f, 0.7f, 0, false}, {0.1f, 50.0f, 0.4f, 0.7f, 0, false}},
        {"in range", {0.5f, 25.0f, 0.3f, 1.05f, 0, false}, {0.5f, 25.0f, 0.3f, 1.05f, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const S m = c.read.Mended();
        EXPECT_EQ(m.vazaoBarragem, c.taken.vazaoBarragem);
        EXPECT_EQ(m.fillController, c.taken.fillController);
        EXPECT_EQ(m.currentFill, c.taken.currentFill);
        EXPECT_FLOAT_EQ(m.currentBFill, c.taken.currentBFill);
        EXPECT_EQ(m.lvlBarragem, c.taken.lvlBarragem);
        EXPECT_EQ(m.lockFill, c.taken.lockFill);
    }
}
