// The world's frame cost headless: the day clock, the forecast, the rain controller with its drops at full
// strength (750 a second, about 900 falling), a storm's thunder, the wind and the day-and-night
// presentation, against an engine frame with nothing in it.
//
//   BM_EmptyFrame     an engine frame of an empty scene
//   BM_WeatherFrame   the same with the world's objects in a storm at full strength
//   BM_DryFrame       the world's objects on a dry day
// The world's share of a frame is its frame time minus the empty frame's.
#include <benchmark/benchmark.h>

#include "maps/LoadGame.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "world/Chuva.h"
#include "world/CicloDiaNoite.h"
#include "world/DayManager.h"
#include "world/WindControl.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

// The game scene's weather objects, as the scene sets them up.
DayManager* BuildWorld() {
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition({125.5f, 180.5f, 26.5f});
    eye->transform().SetEulerAngles({37.0f, 28.0f, 0.0f});
    eye->AddComponent<Camera>();
    GameObject* weather = GameObject::Create("Weather");
    auto* rain = weather->AddComponent<Chuva>();
    GameObject* dropsGo = GameObject::Create("Rain", &weather->transform());
    dropsGo->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto* drops = dropsGo->AddComponent<ParticleSystem>();
    drops->Stop();
    drops->playOnAwake = false;
    drops->duration = 5.0f;
    drops->startLifetime = ParticleRange(1.15f, 1.3f);
    drops->startSpeed = ParticleRange(58.0f, 66.0f);
    drops->simulationSpace = ParticleSimulationSpace::World;
    drops->maxParticles = 3000;
    drops->emission.rateOverTime = 0.0f;
    drops->shape.shapeType = ParticleShapeType::Box;
    drops->shape.boxSize = {230.0f, 180.0f, 1.0f};
    rain->_Chuva = drops;
    GameObject* lightning = GameObject::Create("Lightning", &weather->transform());
    lightning->AddComponent<Light>();
    lightning->AddComponent<LineRenderer>();
    rain->Light_Trovao = lightning;
    rain->Relampagos = {"SFX/Trovao/1"};
    rain->Raios = {"SFX/Raio/1"};
    weather->AddComponent<WindControl>();
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>()->type = LightType::Directional;
    auto* clock = sun->AddComponent<DayManager>();
    clock->ObjChuva = weather;
    auto* show = sun->AddComponent<CicloDiaNoite>();
    auto* stars = GameObject::Create("Stars", &sun->transform())->AddComponent<ParticleSystem>();
    stars->Stop();
    stars->playOnAwake = false;
    stars->duration = 60.0f;
    stars->loop = false;
    stars->emission.rateOverTime = 0.0f;
    show->estrelas = stars;
    GameObject* moon = GameObject::Create("Moon");
    moon->AddComponent<Light>()->type = LightType::Directional;
    show->moon = moon->GetComponent<Light>();
    return clock;
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine::Reset();
    for (int i = 0; i < 60; ++i) Engine::Frame(kStep);
    for (auto _ : state) Engine::Frame(kStep);
    Engine::Reset();
}

void WorldFrames(benchmark::State& state, bool storm) {
    Engine::Reset();
    LoadGame::LoadingGame = false;
    DayManager* clock = BuildWorld();
    Engine::Frame(kStep);
    clock->SetTime(13 * 60);
    clock->ForceWeather(storm ? DayManager::Weather::Storm : DayManager::Weather::Dry);
    for (int i = 0; i < 60 * 40; ++i) Engine::Frame(kStep);  // the drops at their full strength
    const Chuva* rain = engine::SceneService<Chuva>::Get();
    if (storm && (!rain || rain->Intensity() < 500.0f)) state.SkipWithError("the rain did not reach its strength");
    // The clock is held in the early afternoon, so that the storm lasts however long the measurement runs.
    uint32_t n = 0;
    for (auto _ : state) {
        if ((++n & 1023u) == 0) clock->horario = 13 * 60;
        Engine::Frame(kStep);
    }
    state.counters["drops"] = rain && rain->_Chuva ? rain->_Chuva->particleCount() : 0;
    Engine::Reset();
}

void BM_WeatherFrame(benchmark::State& state) { WorldFrames(state, true); }
void BM_DryFrame(benchmark::State& state) { WorldFrames(state, false); }

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
