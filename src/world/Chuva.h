// The rain controller: turns the clock's rain request into rain. It dims the ambient light, fades a
// looping rain sound in, ramps the rain particles up to a random intensity (500 … 750 drops a second),
// holds them while the request stands, then ramps particles and sound down again. While a storm is on it
// fires thunder flashes and lightning strikes at fixed intervals.
//
// The rain particles' playing state is what "it is raining" means to the rest of the game (the wind's
// range, the river, the ambient birds and crickets).
#pragma once

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/SceneServices.h"

namespace engine {
class AudioSource;
class LineRenderer;
class ParticleSystem;
}  // namespace engine

class Chuva : public engine::Component {
    VI_COMPONENT(Chuva)
public:
    static constexpr float kAmbientTarget = 0.5f;   // the ambient light under rain
    static constexpr float kSoundVolume = 0.4f;     // the rain loop once faded in
    static constexpr float kLoadedIntensity = 750;  // a rain resumed from a save

    bool iniciaChuva = false;  // the request: it should rain
    bool iniciou = false;      // the current request has been taken up
    bool forte = false;        // heavy rain
    engine::Ref<engine::ParticleSystem> _Chuva;     // the rain; its emission rate is the intensity
    engine::Ref<engine::GameObject> Light_Trovao;   // the lightning light; where rain and thunder sound
    std::string Chuva_Audio = "SFX/Ambient/rain";
    std::vector<std::string> Relampagos;            // thunder after a flash
    std::vector<std::string> Raios;                 // the crack of a strike
    bool TempestadeON = false;                      // a storm is running
    engine::Ref<engine::AudioSource> rainSrc;       // the rain loop once faded in
    // The rain follows the camera: its emitter hangs at most this high over the ground the camera looks
    // at, and this far ahead when the camera looks above the horizon.
    float followHeight = 70.0f;
    float followAhead = 150.0f;

    // Playing rain particles.
    bool IsRaining() const;
    // Its current emission rate (0 when dry).
    float Intensity() const;
    // A strike's light is shown (for the presentation's flash).
    bool LightningShown() const;
    // Seconds since the last flash or strike began (large when none yet).
    float SinceFlash() const;

    void Reflect(engine::FieldVisitor& v) override;
    // The scene's rain controller (engine::SceneService<Chuva>) while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    engine::Routine chuva();
    engine::Routine FimDaChuva(engine::Ref<engine::AudioSource> source, float intensidadeChuva);
    engine::Routine somChuva(bool start, engine::Ref<engine::AudioSource> src);
    void IniciaTempestade(int relampagosHora, int raios2Horas);
    engine::Routine Tempestade(int relampagosHora, int raiosHora);
    engine::Routine Raio(bool relampago);

    // Where lightning may strike: the bounds of the map's terrain (the island's 512 × 512 without one).
    static engine::Bounds MapExtent();
    static constexpr float kDefaultMapSize = 512.0f;

    // The "Rain SFX" player at the lightning light, volume 0 … 0.4, looping, playing.
    engine::AudioSource* CreateRainSound(float volume);

private:
    void FollowCamera();
    void DrawBolt(glm::vec3 top, glm::vec3 ground);
    double lastFlash_ = -1e9;
};
