/*
 * Carries a rain request through dimming, build-up, hold and fade, and runs storms beside it.
 * Update takes up the request and starts a chain of routines: the ambient light sinks first, then
 * sound and drops grow together, and a last routine waits for the request to be withdrawn, fades
 * both and re-arms the controller. A storm counts its own two timers and stops when the end of
 * that fade clears TempestadeON. The routines span many frames, so they look their objects up
 * again after a wait and carry on or end when one is gone.
 */
#include "world/Chuva.h"

#include <algorithm>
#include <cmath>

#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "world/RiverController.h"
#include "world/WorldRandom.h"

namespace {

constexpr float kBoltSeconds = 0.1f;

}  // namespace

void Chuva::OnEnable() { engine::SceneService<Chuva>::Enter(this); }
void Chuva::OnDisable() { engine::SceneService<Chuva>::Leave(this); }

void Chuva::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("iniciaChuva", iniciaChuva);
    v("forte", forte);
    v("_Chuva", _Chuva);
    v("Light_Trovao", Light_Trovao);
    v("Chuva_Audio", Chuva_Audio);
    v("Relampagos", Relampagos);
    v("Raios", Raios);
    v("followHeight", followHeight);
    v("followAhead", followAhead);
}

bool Chuva::IsRaining() const {
    const engine::ParticleSystem* drops = _Chuva.Get();
    return drops && drops->isPlaying();
}

float Chuva::Intensity() const {
    const engine::ParticleSystem* drops = _Chuva.Get();
    // A rate left on a system that is not playing reads as 0, so callers need no separate
    // IsRaining test.
    return drops && drops->isPlaying() ? drops->emission.rateOverTime : 0.0f;
}

bool Chuva::LightningShown() const {
    const engine::GameObject* light = Light_Trovao.Get();
    return light && light->activeSelf();
}

// Subtracted in double and narrowed afterwards, so short gaps stay precise even when the clock has
// grown large.
float Chuva::SinceFlash() const { return static_cast<float>(engine::Time::time() - lastFlash_); }

void Chuva::Start() {
    if (engine::GameObject* light = Light_Trovao.Get()) light->SetActive(false);
    // Places the emitter once up front, because Update moves it only while the drops play.
    FollowCamera();
}

void Chuva::Update() {
    // iniciou keeps one request from starting the chain again on each frame. A rain that is
    // already playing is just marked as taken up, without a second ramp.
    if (iniciaChuva && !iniciou) {
        if (!IsRaining()) StartRoutine(chuva());
        iniciou = true;
    }
    if (IsRaining()) FollowCamera();
    // The valley's weather is this rain too: its river rises and falls while another map is shown.
    RiverController::FlowWhileAway(engine::Time::deltaTime(), IsRaining(), IsRaining() && forte);
}

// The ambient intensity is a global setting that chuva() lowers, so it is put back to full on the
// way out.
void Chuva::OnApplicationQuit() { engine::RenderSettings::ambientIntensity = 1.0f; }

// The rain falls where the player looks: the emitter hangs over the ground the camera looks at, turned
// with the view, its size and height following how far the camera is from there, so that the same drops
// fill the view at every zoom.
void Chuva::FollowCamera() {
    engine::ParticleSystem* drops = _Chuva.Get();
    const engine::Camera* cam = engine::Camera::main();
    if (!drops || !cam) return;
    const engine::Transform& eye = cam->transform();
    const glm::vec3 from = eye.position();
    const glm::vec3 view = eye.forward();
    // Where the view meets the ground (taken as level at height 0); far ahead when it looks up.
    const float distance = view.y < -0.05f ? std::min(-from.y / view.y, followAhead * 3.0f) : followAhead;
    // An eye 60 up with view.y at -0.5 gives a distance of 120. The -0.05 limit keeps the division
    // away from zero, and a shallow view is cut at three times followAhead, 450 by default.
    const glm::vec3 look = from + view * distance;
    // The floor of 20 keeps the box, drops and speed from shrinking to nothing when the camera is
    // close to the ground.
    const float reach = std::max(distance, 20.0f);
    // A reach of 120 hangs the emitter at 40; with the default followHeight the cap of 70 takes
    // over from a reach of 220.
    drops->transform().SetPosition({look.x, std::min(followHeight, reach * 0.3f + 4.0f), look.z});
    const float yaw = glm::degrees(std::atan2(view.x, view.z));
    drops->transform().SetEulerAngles({90.0f, yaw, 0.0f});
    drops->shape.boxSize = {reach * 1.3f, reach * 0.9f, 1.0f};
    // Drops look the same at every zoom: their size and speed (so their streaks) follow the distance.
    const float size = reach * 0.0022f;
    // At a reach of 120 the middle size is 0.264 and the middle speed below is 40, spread by 20
    // and 10 percent.
    drops->startSize = engine::ParticleRange(size * 0.8f, size * 1.2f);
    const float speed = reach * 0.25f + 10.0f;
    drops->startSpeed = engine::ParticleRange(speed * 0.9f, speed * 1.1f);
}

// Returns a source that is already playing on an object of its own; somChuva(false, ...) later
// destroys that whole object.
engine::AudioSource* Chuva::CreateRainSound(float volume) {
    engine::GameObject* go = engine::GameObject::Create("Rain SFX");
    if (const engine::GameObject* light = Light_Trovao.Get())
        go->transform().SetPosition(light->transform().position());
    auto* src = go->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    src->volume = volume;
    src->clip = Chuva_Audio;
    src->loop = true;
    src->Play();
    return src;
}

engine::Routine Chuva::chuva() {
    using engine::RenderSettings;
    // From full light the dimming to 0.5 takes 10 seconds. At night, with the light already at or
    // below 0.5, the loop is skipped and the rain starts at once.
    float x = RenderSettings::ambientIntensity;
    while (x > kAmbientTarget) {
        RenderSettings::ambientIntensity = x;
        co_await engine::NextFrame();
        x -= engine::Time::deltaTime() / 20.0f;
    }
    const engine::Ref<engine::AudioSource> sound(CreateRainSound(0.0f));
    rainSrc = sound;
    // Runs beside the particle ramp below: the sound needs 16 seconds to reach 0.4, the drops 10
    // to 15 to reach their rate.
    StartRoutine(somChuva(true, sound));
    engine::ParticleSystem* drops = _Chuva.Get();
    if (!drops) co_return;
    // Zeroed before Play, so the new rain does not open with the rate left over from an earlier
    // setting.
    drops->emission.rateOverTime = 0.0f;
    drops->Play();
    WorldRandom::Reseed();
    const float intensidadeChuva = engine::Random::Range(500.0f, 750.0f);
    engine::Log::Debug("Intencidade da chuva: {}", intensidadeChuva);
    float rate = 0.0f;
    while (rate < intensidadeChuva) {
        if (engine::ParticleSystem* d = _Chuva.Get()) d->emission.rateOverTime = rate;
        co_await engine::NextFrame();
        rate += engine::Time::deltaTime() * 50.0f;
    }
    // Hands over the sound and the peak rate, from which the fade will count down.
    StartRoutine(FimDaChuva(sound, intensidadeChuva));
}

// Polls the request and holds the rain as it is until iniciaChuva turns false. A peak of 600 then
// takes 12 seconds to fall to 0.
engine::Routine Chuva::FimDaChuva(engine::Ref<engine::AudioSource> source, float intensidadeChuva) {
    while (iniciaChuva) co_await engine::NextFrame();
    StartRoutine(somChuva(false, source));
    float x = intensidadeChuva;
    while (x > 0.0f) {
        if (engine::ParticleSystem* d = _Chuva.Get()) d->emission.rateOverTime = x;
        co_await engine::NextFrame();
        x -= engine::Time::deltaTime() * 50.0f;
    }
    // Ends the storm's loop too, so lightning can go on through the fade but not beyond it.
    TempestadeON = false;
    if (engine::ParticleSystem* d = _Chuva.Get()) {
        d->emission.rateOverTime = 0.0f;
        d->Stop();
    }
    // Cleared at the very end: a request that comes back during the fade is left waiting until
    // Update sees this flag down.
    iniciou = false;
}

// One routine for both directions; it ends early if the source has gone.
engine::Routine Chuva::somChuva(bool start, engine::Ref<engine::AudioSource> src) {
    if (start) {
        if (engine::AudioSource* s = src.Get()) s->volume = 0.0f;
        float x = 0.0f;
        while (x < kSoundVolume) {
            engine::AudioSource* s = src.Get();
            if (!s) co_return;
            s->volume = x;
            co_await engine::NextFrame();
            x += engine::Time::deltaTime() / 40.0f;
        }
        rainSrc = src;
        co_return;
    }
    // Dropped before the fade out, so rainSrc does not hold a source that is about to be
    // destroyed.
    rainSrc.Reset();
    engine::AudioSource* s = src.Get();
    if (!s) co_return;
    float x = s->volume;
    while (true) {
        s = src.Get();
        if (!s) co_return;
        // Tests the volume really set, so the source is silent for a frame before it is stopped.
        if (s->volume <= 0.0f) break;
        s->volume = std::max(x, 0.0f);
        co_await engine::NextFrame();
        x -= engine::Time::deltaTime() / 40.0f;
    }
    s->Stop();
    engine::Destroy(s->gameObject());
}

void Chuva::IniciaTempestade(int relampagosHora, int raios2Horas) {
    // Set before the routine starts, because the routine's loop tests it first.
    TempestadeON = true;
    StartRoutine(Tempestade(relampagosHora, raios2Horas));
}

engine::Routine Chuva::Tempestade(int relampagosHora, int raiosHora) {
    // Turns a count into whole seconds between events: 7 gives 60 / 7 = 8. A count of zero or
    // less, or above 60, gives 0, which the loop reads as none.
    const int flashEvery = relampagosHora > 0 ? 60 / relampagosHora : 0;
    const int strikeEvery = raiosHora > 0 ? 60 / raiosHora : 0;
    float flashTimer = 0.0f, strikeTimer = 0.0f;
    while (TempestadeON) {
        if (flashEvery != 0 && flashTimer >= static_cast<float>(flashEvery)) {
            StartRoutine(Raio(true));
            flashTimer = 0.0f;
        }
        if (strikeEvery != 0 && strikeTimer >= static_cast<float>(strikeEvery)) {
            StartRoutine(Raio(false));
            strikeTimer = 0.0f;
        }
        flashTimer += engine::Time::deltaTime();
        strikeTimer += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
}

void Chuva::DrawBolt(glm::vec3 top, glm::vec3 ground) {
    engine::GameObject* light = Light_Trovao.Get();
    if (!light) return;
    engine::LineRenderer* bolt = light->GetComponent<engine::LineRenderer>();
    if (!bolt) return;
    // A jagged line from the cloud to the ground, new at each strike.
    constexpr int kSegments = 9;
    std::vector<glm::vec3> points;
    points.reserve(kSegments + 1);
    for (int i = 0; i <= kSegments; ++i) {
        const float t = static_cast<float>(i) / kSegments;
        glm::vec3 p = glm::mix(top, ground, t);
        // The two ends stay exact, so the bolt meets the light and the ground; the eight points
        // between shift sideways by up to 9.
        if (i > 0 && i < kSegments) {
            p.x += engine::Random::Range(-9.0f, 9.0f);
            p.z += engine::Random::Range(-9.0f, 9.0f);
        }
        points.push_back(p);
    }
    bolt->useWorldSpace = true;
    bolt->SetPositions(std::move(points));
}

engine::Bounds Chuva::MapExtent() {
    if (engine::Bounds terrain; engine::ColliderBoundsOfTagged("Terrain", terrain)) return terrain;
    engine::Bounds fallback;  // no terrain (a bare scene): the island's size
    fallback.Encapsulate(glm::vec3(0.0f));
    fallback.Encapsulate(glm::vec3(kDefaultMapSize, 0.0f, kDefaultMapSize));
    return fallback;
}

// Both kinds share one path: a sound object is made, the light effect runs if it is a strike, then
// the sound plays and the object is removed. The object takes the light's position before a strike
// moves the light.
engine::Routine Chuva::Raio(bool relampago) {
    engine::GameObject* go = engine::GameObject::Create("Audio");
    if (const engine::GameObject* light = Light_Trovao.Get())
        go->transform().SetPosition(light->transform().position());
    auto* player = go->AddComponent<engine::AudioSource>();
    player->playOnAwake = false;
    player->loop = false;
    player->minDistance = 800.0f;
    player->maxDistance = 10000.0f;
    engine::Ref<engine::AudioSource> src(player);
    engine::Ref<engine::GameObject> holder(go);
    if (!Relampagos.empty())
        player->clip = Relampagos[static_cast<size_t>(WorldRandom::Range(0, static_cast<int>(Relampagos.size())))];
    // Recorded for flashes and strikes alike; the sky's brief lift is timed from this.
    lastFlash_ = engine::Time::time();
    if (relampago) {
        co_await engine::WaitSeconds(kBoltSeconds);
    } else {
        if (engine::GameObject* light = Light_Trovao.Get()) {
            glm::vec3 p = light->transform().position();
            // Anywhere over the map's terrain (the island is 512 wide, the valley another size).
            const engine::Bounds map = MapExtent();
            WorldRandom::Reseed();
            p.x = engine::Random::Range(map.min.x, map.max.x);
            p.z = engine::Random::Range(map.min.z, map.max.z);
            // The light is not moved back, so later thunder and rain sounds start from the latest
            // strike's position. Its height is kept.
            light->transform().SetPosition(p);
            glm::vec3 ground(p.x, 0.0f, p.z);
            // Cast from 1000 above the light, so terrain higher than the light is still hit. Other
            // colliders are passed over, and without terrain the bolt ends at height 0.
            for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray({p.x, p.y + 1000.0f, p.z}, {0.0f, -1.0f, 0.0f})))
                if (hit.gameObject() && hit.gameObject()->CompareTag("Terrain")) {
                    ground.y = hit.point.y;
                    break;
                }
            DrawBolt(p, ground);
            light->SetActive(true);
        }
        co_await engine::WaitSeconds(kBoltSeconds);
        if (engine::GameObject* light = Light_Trovao.Get()) light->SetActive(false);
        // Replaces the thunder clip chosen above; with no strike sounds set, that clip stays.
        if (engine::AudioSource* s = src.Get(); s && !Raios.empty())
            s->clip = Raios[static_cast<size_t>(WorldRandom::Range(0, static_cast<int>(Raios.size())))];
        co_await engine::WaitSeconds(kBoltSeconds);
    }
    if (engine::AudioSource* s = src.Get()) s->Play();
    // Holds the routine until the sound has finished, since destroying its object sooner would cut
    // it off.
    while (true) {
        const engine::AudioSource* s = src.Get();
        if (!s || !s->isPlaying()) break;
        co_await engine::NextFrame();
    }
    if (engine::GameObject* h = holder.Get()) engine::Destroy(h);
}
