// The day and night presentation: turns the clock into light and sound. The sun turns with the time of
// day (a moon takes over its light at night), the sky's colours follow the hour, the ambient light goes
// down at dusk and up at dawn, the stars come out at night, morning fog rolls in with a sky haze, and
// birds sing by day and crickets by night, cross-faded, silent while it rains.
//
// It sits on the clock's object with the sun light; the clock calls its dawn, dusk and fog operations.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "platform/GameObject.h"

namespace engine {
class AudioSource;
class Camera;
class Light;
class ParticleSystem;
}  // namespace engine
class Chuva;
class DayManager;

class CicloDiaNoite : public engine::Component {
    VI_COMPONENT(CicloDiaNoite)
public:
    static constexpr float kFogRate = 1.0f / 4000.0f;  // density a second, before fogDensityScale
    static constexpr float kFogLow = 0.004f, kFogHigh = 0.015f;

    engine::Ref<engine::Light> sol;       // the sun, on the same object
    engine::Ref<DayManager> dayManager;   // on the same object
    engine::Ref<Chuva> chuva;             // found in the scene
    // The stars' timeline: playback 0 … 30 they come out, after 30 they fade, at 59 they are gone. The sky
    // draws them with the visibility this gives.
    engine::Ref<engine::ParticleSystem> estrelas;
    // The sky haze of the fog: 0 clear … 1 white (the save keeps it as the sky-fog overlay's alpha).
    float skyFogImage = 0.0f;
    // The sky mask's background: white by day and in fog, black at night. A camera, when one is set,
    // shows it; the save keeps whether it is bright.
    engine::Ref<engine::Camera> renderCameraColor;
    glm::vec4 renderCameraBackground{1.0f, 1.0f, 1.0f, 0.0f};
    std::string birdsDayTime = "SFX/Ambient/birds";
    std::string cricketsNightTime = "SFX/Ambient/crickets";
    engine::Ref<engine::AudioSource> audioSource;  // the ambient player, made on demand
    static float sunUpdateRateInSec;               // seconds between sun updates
    float starStartTime = 0.0f;                    // the dusk pause of the stars

    // Look (scene-set).
    engine::Ref<engine::Light> moon;  // lights the night; opposite the sun
    float sunIntensity = 1.25f;       // the sun's light high in the sky
    float moonIntensity = 0.32f;
    float sunYaw = 0.0f;               // the sun's path: its heading about the vertical
    // Fog densities are the drawn ones times this (the island is seen from far above).
    float fogDensityScale = 1.0f;
    glm::vec3 nightAmbient{0.09f, 0.12f, 0.22f};  // the light left when the ambient is down at night

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void Amanhecer();
    void Anoitecer();
    void IniciaNeblina();
    void FimNeblina();
    void AtivaEstrelas(bool ativa);
    void SkyFog(bool on);
    void AudioFadeIn(engine::Ref<engine::AudioSource> player);
    void AudioFadeOut(engine::Ref<engine::AudioSource> player);
    void AudioChange(engine::Ref<engine::AudioSource> player, std::string clip);
    void StopAudio();
    void StartUpAudio(bool dayTime);
    void ButtonSkipTime();

    // The sun's world angles at a time of day: x = horario × 0.25 − 100.
    static float SunAngle(float horario);
    void UpdateSun();
    // Puts light, fog, stars, background and ambient sound in the state they have at the clock's time
    // (the console's `time`): running fades are dropped.
    void SnapToClock();
    // Takes the clock, the sun and the rain controller when they are not taken yet.
    void Link();
    // How much the stars show now, 0 … 1.
    float StarVisibility() const;
    // Whether a rain is requested or falling.
    bool RainAround() const;

private:
    engine::Routine SunRoutine();
    engine::Routine LoadCheck();
    engine::Routine AmbientDown();
    engine::Routine AmbientUp(float target);
    engine::Routine Stars(bool ativa);
    engine::Routine FogIn(float target);
    engine::Routine FogOut();
    engine::Routine SkyFogRoutine(bool on);
    engine::Routine FadeIn(engine::Ref<engine::AudioSource> player);
    engine::Routine FadeOut(engine::Ref<engine::AudioSource> player);
    engine::Routine Change(engine::Ref<engine::AudioSource> player, std::string clip);
    engine::AudioSource* Player();
    void ApplyLook();

    // The scene's daytime sky (taken when the presentation starts).
    glm::vec3 dayTop_{0.30f, 0.55f, 0.86f}, dayHorizon_{0.80f, 0.88f, 0.95f}, dayBottom_{0.55f, 0.70f, 0.80f};
    glm::vec3 sunColor_{1.0f, 0.95f, 0.86f};
    glm::vec3 dayAmbient_{0.66f, 0.74f, 0.86f};
    float sunShadowStrength_ = 0.75f;
    float moonShadowStrength_ = 0.55f;
    engine::RoutineHandle skyFog_;
    bool routinesStarted_ = false;
};
