#include "world/DayManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/GameManager.h"
#include "energy/SolarTechnology.h"
#include "persistence/SaveContext.h"
#include "persistence/SaveFields.h"
#include "settings/Localisation.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "world/Chuva.h"
#include "world/CicloDiaNoite.h"
#include "world/WorldRandom.h"

void DayManager::OnEnable() { engine::SceneService<DayManager>::Enter(this); }
void DayManager::OnDisable() { engine::SceneService<DayManager>::Leave(this); }

void DayManager::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("_dia", _dia);
    v("sprite_sol", sprite_sol);
    v("sprite_chuva", sprite_chuva);
    v("sprite_tempestade", sprite_tempestade);
    v("Icone_Tempo", Icone_Tempo);
    v("dia", dia);
    v("horario", horario);
    v("_DisplayDias", _DisplayDias);
    v("_DisplayHorario", _DisplayHorario);
    v("_DisplayPrevisaoTempo", _DisplayPrevisaoTempo);
    v("noite", noite);
    v("neblina", neblina);
    v("ObjChuva", ObjChuva);
}

// Fractions are cut off, not rounded: 389.7 is hour 6, minute 29.
int DayManager::CurrentHour() const { return static_cast<int>(horario) / 60; }
int DayManager::CurrentMinute() const { return static_cast<int>(horario) % 60; }

// 545.8 becomes "09:05".
std::string DayManager::HourLabel(float t) {
    const int m = static_cast<int>(t);
    return fmt::format("{:02}:{:02}", m / 60, m % 60);
}

// Minutes since the start of day 1, so day 3 at 01:30 is 2970. At midnight dia rises by one as
// horario falls by 1440, so the count runs on smoothly and the rain routines can compare moments
// across days.
double DayManager::AbsoluteMinutes() const { return static_cast<double>(dia - 1) * 1440.0 + horario; }

// Fills empty references only and passes on to the presentation. Loading, SetTime and ForceWeather
// call it too, so they do not depend on Start having run.
void DayManager::Link() {
    if (!chuva)
        if (engine::GameObject* obj = ObjChuva.Get()) chuva = obj->GetComponent<Chuva>();
    if (!diaNoite) diaNoite = GetComponent<CicloDiaNoite>();
    if (CicloDiaNoite* show = diaNoite.Get()) show->Link();
}

void DayManager::Start() {
    engine::Device::SetKeepAwake(true);
    Link();
    if (!chuva) engine::Log::Warning("Objeto chuva faltando");
    // Weather forced before the clock started holds until the next forecast.
    if (!forced_) forecast_ = StartRoutine(PrevisaoTempo());
    DayMan();
}

void DayManager::Update() { Advance(engine::Time::deltaTime() * kMinutesPerSecond); }

void DayManager::Advance(float minutes) {
    // A long frame is taken in steps, each with its events, so that every window is seen.
    while (minutes > kMaxStepMinutes) {
        horario += kMaxStepMinutes;
        minutes -= kMaxStepMinutes;
        DayMan();
    }
    horario += minutes;
    DayMan();
}

// Fires what the current minute calls for and refreshes the labels. The flags, not the exact
// minute, decide whether an event is due: a clock that lands on 370 with noite still set gets its
// dawn there, and the following frames in that window find the flag cleared.
void DayManager::DayMan() {
    CicloDiaNoite* show = diaNoite.Get();
    const int m = static_cast<int>(horario);
    // 1445 becomes minute 5 of the next day. Only one day is taken off per call, which the small
    // steps of Advance allow for.
    if (m >= 1440) {
        ++dia;
        ++fired.newDay;
        horario -= 1440.0f;  // what a long step ran past midnight counts for the new day
        forecast_ = StartRoutine(PrevisaoTempo());
        // The new day's label is "00:…" from its first frame (not "0:00").
        SetZero(true);
    } else if (m >= 360 && m < 420) {
        if (noite) {
            _dia = true;
            noite = false;
            ++fired.dawn;
            // Called after noite has changed, so the woken panels see the new state; dusk keeps
            // the same order.
            WakeSolarPanels();
            if (show) show->Amanhecer();
        }
        SetZero(true);
    } else if (m >= 480 && m < 540) {
        if (neblina) {
            ++fired.fogEnd;
            if (show) show->FimNeblina();
            neblina = false;
        }
        SetZero(true);
    } else if (m >= 1080 && m < 1140) {
        if (!noite) {
            _dia = false;
            noite = true;
            ++fired.dusk;
            WakeSolarPanels();
            if (show) show->Anoitecer();
        }
        SetZero(false);
    } else if (m >= 180 && m < 240) {
        if (!neblina) {
            ++fired.fog;
            if (show) show->IniciaNeblina();
            neblina = true;
        }
        SetZero(true);
    } else {
        // Up to 09:59 the hour has one digit and needs the zero; from minute 600 it does not.
        SetZero(m < 600);
    }
    // The day label follows the day counter and the language.
    if (engine::Text* t = _DisplayDias.Get(); t && (dia != shownDay_ || GameManager::language != shownLanguage_)) {
        shownDay_ = dia;
        shownLanguage_ = GameManager::language;
        t->SetText(fmt::format("{} {}", Localisation::Choose("Dia", "Day", "Día"), dia));
    }
    if (engine::Text* t = _DisplayHorario.Get()) {
        // Read again because the midnight branch may have lowered horario since m was taken.
        const int mm = static_cast<int>(horario);
        std::string label = fmt::format("{}{}:{:02}", zero, mm / 60, mm % 60);
        if (t->text != label) t->SetText(std::move(label));
    }
}

// Sleeping solar panels do their frame work again when the day turns to night or back.
void DayManager::WakeSolarPanels() { engine::WakeAll<SolarTechnology>(); }

void DayManager::SetZero(bool on) {
    // zero holds either nothing or a single "0", so whether it is empty tells if it is already
    // right.
    if (on == !zero.empty()) return;
    zero.clear();
    if (on) zero.push_back('0');
}

void DayManager::SetIcon(const std::string& sprite) {
    if (engine::Image* icon = Icone_Tempo.Get()) icon->SetSprite(sprite);
}

// Both strike numbers have to be set before this. Fewer than 5 flashes shows the plain rain icon,
// 5 or more the storm icon, but the flashes are handed to the rain controller in either case.
void DayManager::StartStorm() {
    SetIcon(relampagosHora < 5 ? sprite_chuva : sprite_tempestade);
    if (Chuva* rain = chuva.Get()) rain->IniciaTempestade(relampagosHora, raios2Horas);
}

// One day's forecast, started by Start and again at each midnight. It shows the chance, rolls
// against it, and on a rainy day waits on the clock for the announcement and then the start.
engine::Routine DayManager::PrevisaoTempo() {
    chanceChuva = engine::Random::Range(0, 100);
    // -1 means no rain is planned; it stays so on a dry day.
    qualHorario = -1;
    if (engine::Text* t = _DisplayPrevisaoTempo.Get()) t->SetText(fmt::format("{}%", chanceChuva));
    co_await engine::WaitSeconds(1.0);
    // One reseed from the wall clock's millisecond, then the draws in turn. (Reseeding before each draw
    // within the same millisecond would make every draw the first of one seed: the roll, the start hour,
    // the duration and the storm would all follow one number, and a rain on a day of small chance would
    // always start at once, unannounced.)
    WorldRandom::Reseed();
    // A roll equal to the chance still rains: with a chance of 30, 30 is wet and 31 is dry.
    if (engine::Random::Range(0, 100) > chanceChuva) co_return;
    const int rolledHour = CurrentHour();
    const int start = engine::Random::Range(rolledHour, 23);
    const int duracao = engine::Random::Range(3, 12);
    relampagosHora = engine::Random::Range(1, 15);
    raios2Horas = engine::Random::Range(0, 2);
    qualHorario = start;
    engine::Log::Debug("Vai Chover HJ!! Horario: {} Duração: {}", start, duracao);
    // The birds or crickets start fading as soon as the rain is settled, not when it begins.
    if (CicloDiaNoite* show = diaNoite.Get()) show->AudioFadeOut(show->audioSource);
    jaIniciou = false;
    // The moments on the running minute count: the start hour today, its announcement two hours before
    // (only when that hour has not passed when the forecast is rolled).
    const double dayBegin = static_cast<double>(dia - 1) * 1440.0;
    // On day 2 a start hour of 14 gives minute 2280, with the announcement at 2160 (12:00). Rolled
    // at 13:00, that announcement hour is already past and is dropped.
    const double startAt = dayBegin + start * 60.0;
    const bool announce = start - 2 >= rolledHour;
    const double announceAt = startAt - 120.0;
    while (true) {
        const double now = AbsoluteMinutes();
        // Tested before the announcement, so a clock that jumps past both moments goes straight to
        // rain. A start in the hour of the roll is already due and begins at once.
        if (now >= startAt) {
            rain_ = StartRoutine(IniciaChuva(duracao, start));
            co_return;
        }
        if (announce && !jaIniciou && now >= announceAt) {
            StartStorm();
            jaIniciou = true;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine DayManager::IniciaChuva(int duracao, int inicio) {
    horarioInicio = inicio;
    duracaoChuva = duracao;
    if (Chuva* rain = chuva.Get(); rain && !rain->iniciaChuva) {
        rain->forte = duracao > kHeavyRainHours;
        rain->iniciaChuva = true;
    }
    // The rain ends when its hours since the start hour have passed: at once for a reloaded rain whose time
    // is up, a whole day on for one forced at midnight to last until the next.
    const double now = AbsoluteMinutes();
    const int hour = CurrentHour();
    const double hourBegin = now - (horario - static_cast<float>(hour * 60));
    const int elapsed = (hour - horarioInicio + 24) % 24;
    const double endAt = hourBegin + std::max(duracaoChuva - elapsed, 0) * 60.0;
    while (AbsoluteMinutes() < endAt) co_await engine::NextFrame();
    SetIcon(sprite_sol);
    if (Chuva* rain = chuva.Get()) rain->iniciaChuva = false;
    duracaoChuva = -1;
    horarioInicio = -1;
}

// ---------------------------------------------------------------------------------------------------
// Save record

DayManager::SaveState DayManager::TakeSaveState() const {
    SaveState s;
    const CicloDiaNoite* show = diaNoite.Get();
    const Chuva* rain = chuva.Get();
    s.noite = noite;
    s._dia = _dia;
    s.horario = horario;
    s.duracaoChuva = duracaoChuva;
    s.horarioInicio = horarioInicio;
    s.relampagosHora = relampagosHora;
    s.raios2Horas = raios2Horas;
    s.ambientIntensity = engine::RenderSettings::ambientIntensity;
    s.fog = engine::RenderSettings::fog;
    s.fogDensity = engine::RenderSettings::fogDensity;
    s.skyFogAlpha = show ? show->skyFogImage : 0.0f;
    s.cameraLight = show ? show->renderCameraBackground.x >= 0.6f : true;
    const engine::ParticleSystem* stars = show ? show->estrelas.Get() : nullptr;
    s.starsPlaying = stars && stars->isPlaying();
    s.starsTime = stars ? stars->time() : 0.0f;
    const engine::ParticleSystem* drops = rain ? rain->_Chuva.Get() : nullptr;
    s.rainPlaying = drops && drops->isPlaying();
    s.rainTime = drops ? drops->time() : 0.0f;
    return s;
}

DayManager::SaveState DayManager::SaveState::Take(const SaveContext& c) { return c.day ? c.day->TakeSaveState() : SaveState{}; }

void DayManager::SaveState::Give(const SaveContext& c) const {
    if (c.day) c.day->GiveSaveState(*this);
}

std::vector<uint8_t> DayManager::GetDataToSave() const { return SaveFields::Write(TakeSaveState()); }

int DayManager::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    SaveState s;
    index = SaveFields::Read(s, data, index);
    GiveSaveState(s);
    return index;
}

namespace {

// A fingerprint of a save's payload (64-bit FNV-1a), as text.
std::string Fingerprint(const std::vector<uint8_t>& payload) {
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t byte : payload) h = (h ^ byte) * 1099511628211ull;
    return fmt::format("{:016x}", h);
}

std::string Previous(const char* key) { return std::string(key) + ".previous"; }

}  // namespace

void DayManager::StoreDayWithSave(const std::vector<uint8_t>& payload) const {
    namespace Settings = engine::Settings;
    const std::string saved = Fingerprint(payload);
    const std::string latest = Settings::GetString(kDaySaveSetting);
    if (latest == saved && Settings::GetInt(kDaySetting, -1) == dia) return;
    if (!latest.empty() && latest != saved) {
        Settings::SetString(Previous(kDaySaveSetting), latest);
        Settings::SetInt(Previous(kDaySetting), Settings::GetInt(kDaySetting, 1));
    }
    Settings::SetString(kDaySaveSetting, saved);
    Settings::SetInt(kDaySetting, dia);
    Settings::Flush();
}

void DayManager::RestoreDayOfSave(const std::vector<uint8_t>& payload) {
    namespace Settings = engine::Settings;
    const std::string loaded = Fingerprint(payload);
    for (const std::string& key : {std::string(kDaySetting), Previous(kDaySetting)}) {
        const std::string saveKey = key == kDaySetting ? std::string(kDaySaveSetting) : Previous(kDaySaveSetting);
        if (Settings::GetString(saveKey) != loaded) continue;
        if (const int day = Settings::GetInt(key, 0); day >= 1) dia = day;
        break;
    }
}

namespace {

// Pauses the stars half a second after they were played (they stand still at the saved moment).
engine::Routine PauseStarsSoon(engine::Ref<engine::ParticleSystem> stars) {
    co_await engine::WaitSeconds(0.5);
    if (engine::ParticleSystem* s = stars.Get()) s->Pause();
}

}  // namespace

void DayManager::GiveSaveState(const SaveState& s) {
    const bool wasNight = noite;
    noite = s.noite;
    if (noite != wasNight) WakeSolarPanels();
    _dia = s._dia;
    horario = s.horario;
    duracaoChuva = s.duracaoChuva;
    horarioInicio = s.horarioInicio;
    relampagosHora = s.relampagosHora;
    raios2Horas = s.raios2Horas;
    const float ambient = s.ambientIntensity, fogDensity = s.fogDensity, skyFog = s.skyFogAlpha;
    const bool fogOn = s.fog, bright = s.cameraLight, starsPlaying = s.starsPlaying, rainPlaying = s.rainPlaying;
    const float starsTime = s.starsTime, rainTime = s.rainTime;
    // A clock read from a damaged file stays on the dial.
    if (!std::isfinite(horario)) horario = 360.0f;
    horario = std::clamp(horario, 0.0f, 1439.99f);

    using engine::RenderSettings;
    RenderSettings::ambientIntensity = std::isfinite(ambient) ? ambient : 1.0f;
    RenderSettings::fog = fogOn;
    RenderSettings::fogColor = glm::vec3(1.0f);
    RenderSettings::fogMode = engine::FogMode::ExponentialSquared;
    RenderSettings::fogDensity = std::isfinite(fogDensity) ? std::max(fogDensity, 0.0f) : 0.0f;
    Link();
    CicloDiaNoite* show = diaNoite.Get();
    if (show) {
        show->skyFogImage = std::isfinite(skyFog) ? std::clamp(skyFog, 0.0f, 1.0f) : 0.0f;
        show->renderCameraBackground = bright ? glm::vec4(1, 1, 1, 0) : glm::vec4(0, 0, 0, 0);
        if (engine::Camera* cam = show->renderCameraColor.Get()) cam->backgroundColor = show->renderCameraBackground;
        if (engine::ParticleSystem* stars = show->estrelas.Get()) {
            stars->SetTime(std::isfinite(starsTime) ? starsTime : 0.0f);
            if (starsPlaying && starsTime >= 31.0f) {
                show->AtivaEstrelas(false);
            } else if (!starsPlaying && starsTime <= 30.0f) {
                stars->Play();
                StartRoutine(PauseStarsSoon(stars));
            }
        }
    }
    if (Chuva* rain = chuva.Get()) {
        // Heavy rain is not in the record: it follows from the rain's length, as when the rain began.
        if (duracaoChuva > 0) rain->forte = duracaoChuva > kHeavyRainHours;
        if (engine::ParticleSystem* drops = rain->_Chuva.Get()) {
            drops->SetTime(std::isfinite(rainTime) ? rainTime : 0.0f);
            if (rainPlaying) {
                drops->emission.rateOverTime = Chuva::kLoadedIntensity;
                drops->Play();
                engine::AudioSource* sound = rain->CreateRainSound(Chuva::kSoundVolume);
                rain->iniciaChuva = true;
                rain->StartRoutine(rain->FimDaChuva(sound, Chuva::kLoadedIntensity));
            }
        }
    }
    if (duracaoChuva > 0) {
        StartStorm();
        rain_ = StartRoutine(IniciaChuva(duracaoChuva, horarioInicio));
    }
    if (show) show->StartUpAudio(!noite);
    DayMan();
}

// ---------------------------------------------------------------------------------------------------
// Testing aids

void DayManager::SetTime(float minutes) {
    Link();
    horario = std::clamp(minutes, 0.0f, 1439.99f);
    const int hour = CurrentHour();
    const bool wasNight = noite;
    // Night is 18:00 to 05:59 and fog 03:00 to 07:59, the same limits at which DayMan changes the
    // flags.
    noite = hour < 6 || hour >= 18;
    if (noite != wasNight) WakeSolarPanels();
    _dia = !noite;
    neblina = hour >= 3 && hour < 8;
    // After the flags, which SnapToClock reads, and before any fade could start from the old
    // state.
    if (CicloDiaNoite* show = diaNoite.Get()) show->SnapToClock();
    DayMan();
}

void DayManager::ForceWeather(Weather weather) {
    Link();
    forced_ = true;
    forecast_.Stop();
    rain_.Stop();
    qualHorario = -1;
    Chuva* rain = chuva.Get();
    if (weather == Weather::Dry) {
        SetIcon(sprite_sol);
        duracaoChuva = -1;
        horarioInicio = -1;
        if (rain) {
            rain->iniciaChuva = false;
            if (!rain->IsRaining()) rain->TempestadeON = false;
        }
        return;
    }
    const bool storm = weather == Weather::Storm;
    relampagosHora = storm ? 14 : 1;
    raios2Horas = storm ? 1 : 0;
    SetIcon(storm ? sprite_tempestade : sprite_chuva);
    if (rain) {
        rain->forte = storm;
        rain->iniciaChuva = true;
        if (storm && !rain->TempestadeON) rain->IniciaTempestade(relampagosHora, raios2Horas);
    }
    if (CicloDiaNoite* show = diaNoite.Get()) show->AudioFadeOut(show->audioSource);
    // A light rain lasts at most the hours of a light rain, a storm those of a heavy one at least: how
    // heavy a rain is follows from its length when a save is read back.
    const int hour = CurrentHour();
    const int hours = storm ? std::max(24 - hour, kHeavyRainHours + 1) : std::min(24 - hour, kHeavyRainHours);
    rain_ = StartRoutine(IniciaChuva(hours, hour));
}
