/*
 * Derives the look and sound of the day from the clock, the rain and the fog. ApplyLook rebuilds
 * sky, lights, fog colour and stars each frame, while slower routines move the values it reads:
 * the sun's angle, the ambient intensity, the haze and the star system's time. Dusk, dawn and fog
 * calls start those routines, and the ambient sound is one looping player whose clip is swapped in
 * silence. The scene's own day colours must be captured in Awake, before the first ApplyLook
 * overwrites them. SnapToClock drops the running fades and sets their end states directly.
 */
#include "world/CicloDiaNoite.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "maps/LoadGame.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "world/Chuva.h"
#include "world/DayManager.h"

// Shared by all instances and read again at each wait, so a change takes effect after the wait in
// progress.
float CicloDiaNoite::sunUpdateRateInSec = 2.0f;

namespace {

using engine::RenderSettings;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 0.0f};
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 0.0f};
// The middle of the random fog range, used where the fog is set at once instead of drawn and faded
// in.
constexpr float kFogMid = (CicloDiaNoite::kFogLow + CicloDiaNoite::kFogHigh) * 0.5f;

// Eases from 0 at e0 to 1 at e1 and holds outside them. The edges may be given in falling order,
// but must differ, or the division fails.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The sky through the day: colours at key times (in-game minutes), the day's own taken from the scene.
struct SkyKey {
    float minute;
    int palette;  // 0 night, 1 dawn, 2 day, 3 dusk
};
// Must stay sorted and span 0 to 1440, as ApplyLook looks for the pair around the minute.
// Neighbours with the same palette hold it, such as day from 460 to 1050; minute 427.5 is half
// dawn and half day.
constexpr std::array<SkyKey, 8> kSkyKeys{{
    {0, 0}, {330, 0}, {395, 1}, {460, 2}, {1050, 2}, {1115, 3}, {1175, 0}, {1440, 0},
}};
struct Sky {
    glm::vec3 top, horizon, bottom;
};
constexpr Sky kNight{{0.015f, 0.025f, 0.07f}, {0.06f, 0.08f, 0.16f}, {0.03f, 0.04f, 0.08f}};
constexpr Sky kDawn{{0.28f, 0.38f, 0.62f}, {0.96f, 0.66f, 0.46f}, {0.45f, 0.40f, 0.45f}};
constexpr Sky kDusk{{0.20f, 0.24f, 0.50f}, {0.98f, 0.56f, 0.32f}, {0.36f, 0.30f, 0.36f}};

Sky Mix(const Sky& a, const Sky& b, float t) {
    return {glm::mix(a.top, b.top, t), glm::mix(a.horizon, b.horizon, t), glm::mix(a.bottom, b.bottom, t)};
}

// The weights add up to 1, so a grey keeps its own value.
float Luma(glm::vec3 c) { return glm::dot(c, glm::vec3(0.30f, 0.59f, 0.11f)); }

}  // namespace

void CicloDiaNoite::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("estrelas", estrelas);
    v("renderCameraColor", renderCameraColor);
    v("birdsDayTime", birdsDayTime);
    v("cricketsNightTime", cricketsNightTime);
    v("moon", moon);
    v("sunIntensity", sunIntensity);
    v("moonIntensity", moonIntensity);
    v("sunYaw", sunYaw);
    v("fogDensityScale", fogDensityScale);
    v("nightAmbient", nightAmbient);
}

// A quarter degree a minute makes a full turn in 1440 minutes. The angle is 0 at minute 400, 90 at
// 760 and 180 at 1120.
float CicloDiaNoite::SunAngle(float horario) { return horario * 0.25f - 100.0f; }

bool CicloDiaNoite::RainAround() const {
    const Chuva* rain = chuva.Get();
    // Counts a rain that is requested but has no drops yet, as well as one still fading after its
    // request ended.
    return rain && (rain->iniciaChuva || rain->IsRaining());
}

// The star system's own time serves as the brightness curve: it rises until 30, then falls to 0 at
// 59. At 15 the stars are half shown, and a system paused at 30 holds them at full.
float CicloDiaNoite::StarVisibility() const {
    const engine::ParticleSystem* stars = estrelas.Get();
    if (!stars || stars->isStopped()) return 0.0f;
    const float t = stars->time();
    return t <= 30.0f ? t / 30.0f : std::clamp((59.0f - t) / 29.0f, 0.0f, 1.0f);
}

// Fills just the links that are unset. The rain controller may be absent, so its readers test for
// null.
void CicloDiaNoite::Link() {
    if (!dayManager) dayManager = GetComponent<DayManager>();
    if (!sol) sol = GetComponent<engine::Light>();
    if (!chuva) chuva = engine::SceneService<Chuva>::Get();
}

// The scene's daytime sky, ambient colour and sunlight, as the scene's atmosphere set them when it woke.
void CicloDiaNoite::Awake() {
    // ApplyLook writes to these same settings, so reading them later would blend the day colours
    // with its own results.
    dayTop_ = RenderSettings::skyTopColor;
    dayHorizon_ = RenderSettings::skyHorizonColor;
    dayBottom_ = RenderSettings::skyBottomColor;
    dayAmbient_ = RenderSettings::ambientLight;
    // Looked up directly, because sol is not linked until Start.
    if (const engine::Light* sun = GetComponent<engine::Light>()) {
        sunColor_ = sun->color;
        sunShadowStrength_ = sun->shadowStrength;
    }
}

void CicloDiaNoite::Start() {
    Link();
    if (const engine::Light* m = moon.Get()) moonShadowStrength_ = m->shadowStrength;
    RenderSettings::nightAmbient = nightAmbient;
    // SnapToClock may have started these already; a second set would run beside the first.
    if (!routinesStarted_) {
        StartRoutine(SunRoutine());
        StartRoutine(LoadCheck());
        routinesStarted_ = true;
    }
    ApplyLook();
}

void CicloDiaNoite::Update() { ApplyLook(); }

// Runs until StopAllRoutines ends it, which is why SnapToClock has to start it again.
engine::Routine CicloDiaNoite::SunRoutine() {
    while (true) {
        UpdateSun();
        co_await engine::WaitSeconds(sunUpdateRateInSec);
    }
}

void CicloDiaNoite::UpdateSun() {
    const DayManager* clock = dayManager.Get();
    // Without a clock the sun stands at minute 720, an angle of 80. The moon is kept half a turn
    // away from it.
    const float angle = SunAngle(clock ? clock->horario : 720.0f);
    if (engine::Light* sun = sol.Get()) sun->transform().SetEulerAngles({angle, sunYaw, 0.0f});
    if (engine::Light* m = moon.Get()) m->transform().SetEulerAngles({angle + 180.0f, sunYaw, 0.0f});
}

engine::Routine CicloDiaNoite::LoadCheck() {
    while (LoadGame::LoadingGame) co_await engine::NextFrame();
    // A sound call made during loading may already have created the player through Player().
    if (!audioSource) StartUpAudio(true);
}

// The frame's light and sky from the clock, the rain and the fog.
void CicloDiaNoite::ApplyLook() {
    const DayManager* clock = dayManager.Get();
    const float minute = clock ? clock->horario : 720.0f;
    const Chuva* rain = chuva.Get();
    // A rate of 375 counts as half wet; 750 and above as fully wet.
    const float wet = rain ? std::clamp(rain->Intensity() / Chuva::kLoadedIntensity, 0.0f, 1.0f) : 0.0f;

    const Sky day{dayTop_, dayHorizon_, dayBottom_};
    auto palette = [&](int p) -> const Sky& { return p == 0 ? kNight : p == 1 ? kDawn : p == 2 ? day : kDusk; };
    // Stays in use if the minute lies outside the key table.
    Sky sky = kNight;
    for (size_t i = 0; i + 1 < kSkyKeys.size(); ++i) {
        const SkyKey& a = kSkyKeys[i];
        const SkyKey& b = kSkyKeys[i + 1];
        // Both ends are included and the first match wins. At a shared key such as 395 both
        // segments give the same colour, so there is no jump.
        if (minute >= a.minute && minute <= b.minute) {
            sky = Mix(palette(a.palette), palette(b.palette), Smooth(a.minute, b.minute, minute));
            break;
        }
    }
    // Rain clouds: the sky greys over as the rain thickens; a flash lights it for a moment.
    if (wet > 0.0f) {
        // At full rain each colour moves 80 percent of the way to a grey of 72 percent of its
        // brightness.
        auto grey = [&](glm::vec3 c) { return glm::mix(c, glm::vec3(Luma(c) * 0.72f), 0.8f * wet); };
        sky = {grey(sky.top), grey(sky.horizon), grey(sky.bottom)};
    }
    if (rain && rain->TempestadeON) {
        // The lift dies out over a quarter second: 0.1 seconds after a flash, 0.6 of it is left,
        // adding 0.21 to each channel.
        const float flash = std::max(0.0f, 1.0f - rain->SinceFlash() / 0.25f);
        if (flash > 0.0f) {
            const glm::vec3 lift(0.35f * flash);
            sky = {sky.top + lift, sky.horizon + lift, sky.bottom + lift};
        }
    }
    // The ambient light takes on some of the sky's colour (warm at dawn and dusk).
    RenderSettings::ambientLight = glm::mix(dayAmbient_, sky.horizon, 0.3f);
    RenderSettings::skyTopColor = sky.top;
    RenderSettings::skyHorizonColor = sky.horizon;
    RenderSettings::skyBottomColor = sky.bottom;

    // Sun and moon: their light fades as they reach the horizon and under rain; the brighter one casts.
    const engine::Light* sunLight = sol.Get();
    // Read from the light's real direction, which moves in steps of sunUpdateRateInSec. Without a
    // sun light the value 1 gives full day.
    const float elevation = sunLight ? -sunLight->direction().y : 1.0f;  // sine of the angle above the horizon
    // Light begins just below the horizon, at about -2 degrees, and is full at about 8.
    const float daylight = Smooth(-0.04f, 0.14f, elevation);
    float sunLevel = 0.0f;
    if (engine::Light* sun = sol.Get()) {
        // Full rain leaves 15 percent of the sunlight.
        sunLevel = sunIntensity * daylight * (1.0f - 0.85f * wet);
        sun->intensity = sunLevel;
        // Shadows of a sun at the horizon would streak across the whole island: they soften away.
        sun->shadowStrength = sunShadowStrength_ * Smooth(0.04f, 0.22f, elevation) * (1.0f - 0.5f * wet);
        // Orange at the horizon, reaching the scene's own sun colour at about 20 degrees up.
        sun->color = glm::mix(glm::vec3(1.0f, 0.56f, 0.32f), sunColor_, Smooth(0.0f, 0.35f, elevation));
    }
    float moonLevel = 0.0f;
    if (engine::Light* m = moon.Get()) {
        // The moon stands opposite the sun, so the negated elevation is its own.
        moonLevel = moonIntensity * Smooth(-0.04f, 0.14f, -elevation) * (1.0f - 0.75f * wet);
        m->intensity = moonLevel;
        // The moon is dim: its shadows only show once it stands well up.
        m->shadowStrength = moonShadowStrength_ * Smooth(0.15f, 0.45f, -elevation);
    }
    // On a tie the sun is kept. If the moon is not brighter and there is no sun light, the setting
    // is left as it was.
    if (moon && moonLevel > sunLevel) RenderSettings::sun = moon;
    else if (sol) RenderSettings::sun = sol;

    // Fog takes the colour of the sky's light (white by day, grey-blue at night).
    const float sky01 = std::clamp(Luma(sky.horizon) * 1.4f, 0.0f, 1.0f);
    const glm::vec3 mist = glm::min(sky.horizon * 1.6f + glm::vec3(0.08f), glm::vec3(1.0f));
    // ...and no brighter than the light on the ground, or it glows in the dark before dawn.
    const float lit = std::max(daylight, std::clamp(RenderSettings::ambientIntensity, 0.0f, 1.0f));
    // A brighter sky pulls the fog up to 55 percent towards white; with no light at all it keeps
    // 40 percent of its brightness.
    RenderSettings::fogColor = glm::mix(mist, glm::vec3(1.0f), 0.55f * sky01) * (0.4f + 0.6f * lit);
    RenderSettings::skyHaze = skyFogImage;
    RenderSettings::nightAmbient = nightAmbient;
    // Stars only once the sun is well down.
    const float dark = Smooth(0.05f, -0.10f, elevation);
    // The factors multiply, so full rain, full haze or a sun that is up hides the stars, whatever
    // their own time says.
    RenderSettings::starVisibility = StarVisibility() * (1.0f - wet) * (1.0f - skyFogImage) * dark;
    if (engine::Camera* cam = renderCameraColor.Get()) cam->backgroundColor = renderCameraBackground;
}

// ---------------------------------------------------------------------------------------------------
// Dusk and dawn

void CicloDiaNoite::Anoitecer() {
    // With fog on, the background keeps its colour instead of turning black behind the mist.
    if (!RenderSettings::fog) renderCameraBackground = kBlack;
    AtivaEstrelas(true);
    StartRoutine(AmbientDown());
    const Chuva* rain = chuva.Get();
    // While drops fall the player is left alone, so crickets do not start over the rain.
    if (!(rain && rain->IsRaining())) AudioChange(audioSource, cricketsNightTime);
}

void CicloDiaNoite::Amanhecer() {
    renderCameraBackground = kWhite;
    AtivaEstrelas(false);
    const Chuva* rain = chuva.Get();
    // A heavy rain that is requested holds the morning at 0.55 instead of full light.
    StartRoutine(AmbientUp(rain && rain->iniciaChuva && rain->forte ? 0.55f : 1.0f));
    if (!(rain && rain->IsRaining())) AudioChange(audioSource, birdsDayTime);
}

// Goes down from the present value, taking 10 seconds from full, and clamps so that the last write
// is exactly 0.
engine::Routine CicloDiaNoite::AmbientDown() {
    float x = RenderSettings::ambientIntensity;
    while (x > 0.0f) {
        x -= engine::Time::deltaTime() / 10.0f;
        RenderSettings::ambientIntensity = std::max(x, 0.0f);
        co_await engine::NextFrame();
    }
}

// Only raises the light: if it is already at the target or above, nothing changes.
engine::Routine CicloDiaNoite::AmbientUp(float target) {
    float x = RenderSettings::ambientIntensity;
    while (x < target) {
        RenderSettings::ambientIntensity = x;
        co_await engine::NextFrame();
        x += engine::Time::deltaTime() / 10.0f;
    }
}

// ---------------------------------------------------------------------------------------------------
// Stars

void CicloDiaNoite::AtivaEstrelas(bool ativa) { StartRoutine(Stars(ativa)); }

// Drives the star system along its timeline. Dawn jumps to 30 and lets it run through the fading
// half; dusk starts it, holds it nearly invisible, then lets it run to 30 and pauses it there for
// the night.
engine::Routine CicloDiaNoite::Stars(bool ativa) {
    const engine::Ref<engine::ParticleSystem> ref = estrelas;
    if (!ativa) {
        if (engine::ParticleSystem* s = ref.Get()) {
            s->SetTime(30.0f);
            s->Play();
        }
        co_return;
    }
    if (engine::ParticleSystem* s = ref.Get()) s->Play();
    co_await engine::WaitSeconds(0.5);
    if (engine::ParticleSystem* s = ref.Get()) s->Pause();
    starStartTime = 0.0f;
    // ButtonSkipTime can end this hold early by setting starStartTime to 10.
    while (starStartTime < 10.0f) {
        starStartTime += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    if (engine::ParticleSystem* s = ref.Get()) s->Play();
    while (true) {
        const engine::ParticleSystem* s = ref.Get();
        if (!s || s->time() >= 30.0f || s->isStopped()) break;
        co_await engine::NextFrame();
    }
    const DayManager* clock = dayManager.Get();
    // If day has come in the meantime the system is not paused, so it runs on into its fade.
    if (engine::ParticleSystem* s = ref.Get(); s && clock && clock->noite) s->Pause();
}

// ---------------------------------------------------------------------------------------------------
// Fog

void CicloDiaNoite::IniciaNeblina() {
    renderCameraBackground = kWhite;
    // Lasts until the next ApplyLook, which works out the fog colour afresh.
    RenderSettings::fogColor = glm::vec3(1.0f);
    RenderSettings::fog = true;
    RenderSettings::fogMode = engine::FogMode::ExponentialSquared;
    SkyFog(true);
    const float target = engine::Random::Range(kFogLow, kFogHigh);
    engine::Log::Debug("Densidade da Neblina: {}", target);
    StartRoutine(FogIn(target * fogDensityScale));
}

void CicloDiaNoite::FimNeblina() {
    renderCameraBackground = kWhite;
    StartRoutine(FogOut());
}

// Starts from the present density, so fog returning while some is left builds on it. Target and
// rate both carry fogDensityScale, so the scale changes the thickness but not the time taken.
engine::Routine CicloDiaNoite::FogIn(float target) {
    float density = RenderSettings::fogDensity;
    while (density < target) {
        RenderSettings::fogDensity = density;
        co_await engine::NextFrame();
        density += engine::Time::deltaTime() * kFogRate * fogDensityScale;
    }
    RenderSettings::fogDensity = target;
}

engine::Routine CicloDiaNoite::FogOut() {
    float density = RenderSettings::fogDensity;
    while (density > 0.0f) {
        RenderSettings::fogDensity = density;
        co_await engine::NextFrame();
        density -= engine::Time::deltaTime() * kFogRate * fogDensityScale;
    }
    // The sky's haze starts to clear once the density has run out, and needs up to 5 seconds more.
    SkyFog(false);
    RenderSettings::fogDensity = 0.0f;
    // Switched off after the density reaches 0; sooner, the remaining fog would vanish in one
    // frame.
    RenderSettings::fog = false;
}

void CicloDiaNoite::SkyFog(bool on) {
    // Stops the earlier haze routine first. One raising and one lowering skyFogImage by the same
    // step would cancel out, and neither would finish.
    skyFog_.Stop();
    skyFog_ = StartRoutine(SkyFogRoutine(on));
}

engine::Routine CicloDiaNoite::SkyFogRoutine(bool on) {
    while (on ? skyFogImage < 1.0f : skyFogImage > 0.0f) {
        const float step = engine::Time::deltaTime() / 5.0f;
        skyFogImage = std::clamp(skyFogImage + (on ? step : -step), 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------------------------------------------
// Ambient sound

engine::AudioSource* CicloDiaNoite::Player() {
    // Creates the player on first need, so the fades also work before LoadCheck has made one.
    if (engine::AudioSource* p = audioSource.Get()) return p;
    StartUpAudio(true);
    return audioSource.Get();
}

void CicloDiaNoite::StartUpAudio(bool dayTime) {
    // The new source goes on the same object, so the old component is removed to avoid two loops
    // at once.
    if (engine::AudioSource* old = audioSource.Get()) engine::Destroy(old);
    auto* player = gameObject()->AddComponent<engine::AudioSource>();
    player->playOnAwake = false;
    player->loop = true;
    player->volume = 1.0f;
    if (RainAround()) {
        // Under rain the player exists but is silent and without a clip. A later Change finds the
        // volume at 0 and can swap straight away.
        player->volume = 0.0f;
        player->clip.clear();
    } else {
        player->clip = dayTime ? birdsDayTime : cricketsNightTime;
    }
    player->Play();
    audioSource = player;
}

void CicloDiaNoite::AudioFadeIn(engine::Ref<engine::AudioSource> player) {
    if (!player) player = Player();
    StartRoutine(FadeIn(player));
}

void CicloDiaNoite::AudioFadeOut(engine::Ref<engine::AudioSource> player) {
    if (!player) player = Player();
    StartRoutine(FadeOut(player));
}

void CicloDiaNoite::StopAudio() { AudioFadeOut(audioSource); }

// The clip is passed by value because the routine outlives this call; a reference could dangle.
void CicloDiaNoite::AudioChange(engine::Ref<engine::AudioSource> player, std::string clip) {
    if (!player) player = Player();
    StartRoutine(Change(player, std::move(clip)));
}

// Both fades go on from the volume the player has (a sound silenced by a rain forecast stays silent
// when its fade out comes, and fades in from silence), at a twentieth of the full range a second.
engine::Routine CicloDiaNoite::FadeIn(engine::Ref<engine::AudioSource> player) {
    float v = player ? player->volume : 0.0f;
    // Ends by itself if the player is destroyed during the fade.
    while (engine::AudioSource* p = player.Get()) {
        p->volume = std::min(v, 1.0f);
        if (v >= 1.0f) break;
        co_await engine::NextFrame();
        v += engine::Time::deltaTime() / 20.0f;
    }
}

engine::Routine CicloDiaNoite::FadeOut(engine::Ref<engine::AudioSource> player) {
    float v = player ? player->volume : 0.0f;
    while (engine::AudioSource* p = player.Get()) {
        p->volume = std::max(v, 0.0f);
        if (v <= 0.0f) break;
        co_await engine::NextFrame();
        v -= engine::Time::deltaTime() / 20.0f;
    }
}

// Swaps the clip at silence: from full volume, 20 seconds out and 20 back in. The wait watches the
// volume itself, so it ends as soon as the player is silent, whoever silenced it.
engine::Routine CicloDiaNoite::Change(engine::Ref<engine::AudioSource> player, std::string clip) {
    StartRoutine(FadeOut(player));
    while (true) {
        const engine::AudioSource* p = player.Get();
        if (!p) co_return;
        if (p->volume <= 0.0f) break;
        co_await engine::NextFrame();
    }
    engine::AudioSource* p = player.Get();
    if (!p) co_return;
    p->Stop();
    p->clip = clip;
    p->Play();
    StartRoutine(FadeIn(player));
}

// ---------------------------------------------------------------------------------------------------
// The skip button and the console's clock changes

void CicloDiaNoite::ButtonSkipTime() {
    DayManager* clock = dayManager.Get();
    if (clock) clock->horario += 3.0f;
    // Ends the hold in Stars if it is under way; 0 means no hold has been counted.
    if (starStartTime > 0.0f) starStartTime = 10.0f;
    engine::ParticleSystem* stars = estrelas.Get();
    if (!stars || !clock) return;
    // At night the stars move ahead but not past 30, where Stars pauses them: 24 becomes 30, not
    // 34.
    if (stars->time() >= 1.0f && clock->noite) stars->SetTime(std::min(stars->time() + 10.0f, 30.0f));
    // By day the fade is moved on instead: 52 becomes 59, where the stars are invisible and the
    // system is stopped.
    if (stars->time() > 29.0f && !clock->noite) {
        const float t = std::min(stars->time() + 10.0f, 59.0f);
        stars->SetTime(t);
        if (t >= 59.0f) stars->Stop();
    }
}

void CicloDiaNoite::SnapToClock() {
    const DayManager* clock = dayManager.Get();
    if (!clock) return;
    // Fades still running would go on writing their old values over the state set below. This also
    // ends the sun and loading routines, so they are started again.
    StopAllRoutines();
    skyFog_ = {};
    starStartTime = 0.0f;
    StartRoutine(SunRoutine());
    if (!audioSource) StartRoutine(LoadCheck());
    // Keeps a later Start from adding a second set.
    routinesStarted_ = true;

    const bool night = clock->noite;
    const Chuva* rain = chuva.Get();
    const bool wet = rain && (rain->iniciaChuva || rain->IsRaining());
    // The end values of the fades: 0 at night, 1 by day, and the rain's 0.5 on a wet day.
    float ambient = night ? 0.0f : 1.0f;
    if (!night && wet) ambient = Chuva::kAmbientTarget;
    RenderSettings::ambientIntensity = ambient;

    if (engine::ParticleSystem* stars = estrelas.Get()) {
        if (night) {
            // Time 30 is full brightness. The system is played before it is paused, since
            // StarVisibility takes a stopped one as no stars.
            stars->SetTime(30.0f);
            stars->Play();
            stars->Pause();
        } else {
            stars->Stop();
        }
    }
    const int hour = clock->CurrentHour();
    // Fog stands from hour 3 through hour 7; at 8 it is gone even if neblina is still set.
    const bool fog = clock->neblina && hour >= 3 && hour < 8;
    RenderSettings::fog = fog;
    RenderSettings::fogMode = engine::FogMode::ExponentialSquared;
    RenderSettings::fogDensity = fog ? kFogMid * fogDensityScale : 0.0f;
    skyFogImage = fog ? 1.0f : 0.0f;
    renderCameraBackground = night && !fog ? kBlack : kWhite;
    // Has to come before ApplyLook, which reads the elevation from the light's direction.
    UpdateSun();

    if (engine::AudioSource* p = Player()) {
        p->Stop();
        p->clip = night ? cricketsNightTime : birdsDayTime;
        // In rain the right clip runs silently, so a later fade in brings up the sound for this
        // time of day.
        p->volume = wet ? 0.0f : 1.0f;
        p->Play();
    }
    ApplyLook();
}
