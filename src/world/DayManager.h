// The day clock: the time of day (5 in-game minutes a real second), the day counter, the day's fixed
// events (fog at 03:00, dawn at 06:00, end of fog at 08:00, dusk at 18:00, a new day at 24:00), the hour
// label and the daily weather forecast, which schedules the day's rain or storm and hands it to the
// rain controller. Solar panels read `noite`: at night they produce nothing.
//
// Without a clock in the scene (tests that build buildings alone) it is always day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneServices.h"
#include "persistence/SaveChecks.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class Chuva;
class CicloDiaNoite;
struct SaveContext;

class DayManager : public engine::Component {
    VI_COMPONENT(DayManager)
public:
    static constexpr float kMinutesPerSecond = 5.0f;
    static constexpr int kRecordSize = 46;  // bytes of the save record
    static constexpr int kHeavyRainHours = 5;  // a rain longer than this is heavy (strong wind)
    // A frame advances the clock in steps of at most this many in-game minutes, so that no fixed event's
    // hour-long window is jumped over, however long the frame.
    static constexpr float kMaxStepMinutes = 30.0f;

    bool _dia = true;  // daytime: always the opposite of noite
    // The weather icons (sprite paths) and the image that shows the current one.
    std::string sprite_sol = "World/Weather/Sun";
    std::string sprite_chuva = "World/Weather/Rain";
    std::string sprite_tempestade = "World/Weather/Storm";
    engine::Ref<engine::Image> Icone_Tempo;
    int32_t dia = 1;         // day counter, one more at each midnight
    float horario = 360.0f;  // in-game minutes after midnight (360 = 06:00), 0 … 1440
    engine::Ref<engine::Text> _DisplayDias;           // "Day N"
    engine::Ref<engine::Text> _DisplayHorario;        // "HH:MM"
    engine::Ref<engine::Text> _DisplayPrevisaoTempo;  // the day's chance of rain, "N%"
    std::string zero = "0";  // the hour label's prefix: "0" before 10:00
    bool noite = false;      // night: from 18:00 to 06:00
    bool neblina = true;     // morning fog: from 03:00 to 08:00 (a fresh game starts flagged)
    int32_t duracaoChuva = 0;    // hours of the scheduled or running rain; -1 once it has ended
    int32_t horarioInicio = 0;   // its start hour; -1 once it has ended
    int32_t relampagosHora = 0;  // the day's storm: flashes a minute, 1 … 14
    int32_t raios2Horas = 0;     // the day's storm: strikes a minute, 0 or 1
    engine::Ref<engine::GameObject> ObjChuva;  // carries the rain controller
    engine::Ref<Chuva> chuva;                  // taken from ObjChuva when the clock starts
    engine::Ref<CicloDiaNoite> diaNoite;       // the presentation on the same object

    // The day's forecast (not saved): the displayed chance and the drawn start hour (-1: no rain today).
    int32_t chanceChuva = 0;
    int32_t qualHorario = -1;
    bool jaIniciou = false;  // the day's storm has been announced
    // How often each fixed event has fired since the clock was made (diagnostics).
    struct Fired {
        int fog = 0, dawn = 0, fogEnd = 0, dusk = 0, newDay = 0;
    };
    Fired fired;

    // The current hour (0 … 23) and minute of horario, truncated.
    int CurrentHour() const;
    int CurrentMinute() const;
    // The hour label for a time of day: "07:05", "18:30".
    static std::string HourLabel(float horario);
    // Minutes since the clock's day 1 began (day counter and time of day together): the routines wait
    // for moments on it, so that a long frame cannot step over them.
    double AbsoluteMinutes() const;

    void Reflect(engine::FieldVisitor& v) override;
    // The scene's clock (engine::SceneService<DayManager>) while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // The fixed events of the current time and the hour label.
    void DayMan();
    // The forecast routine, one run a day; the rain routine from its start hour to its end hour.
    engine::Routine PrevisaoTempo();
    engine::Routine IniciaChuva(int duracao, int inicio);

    // The day record: 46 bytes (flags, clock, rain schedule, and the presentation's light, fog, stars and
    // rain). Its fresh values are the clock's first ones: what is written while no clock stands in the scene.
    struct SaveState {
        bool noite = false;
        bool _dia = true;
        float horario = 360.0f;
        int32_t duracaoChuva = 0, horarioInicio = 0, relampagosHora = 0, raios2Horas = 0;
        float ambientIntensity = 1.0f;
        bool fog = false;
        float fogDensity = 0.0f;
        float skyFogAlpha = 0.0f;
        bool cameraLight = true;
        bool starsPlaying = false;
        float starsTime = 0.0f;
        bool rainPlaying = false;
        float rainTime = 0.0f;

        template <class V>
        static void SaveRecord(V& v) {
            v.Bool("noite", &SaveState::noite);
            v.Bool("_dia", &SaveState::_dia);
            v.Float("horario", &SaveState::horario, {nullptr, SaveChecks::DayMinutes});
            v.Int32("duracaoChuva", &SaveState::duracaoChuva, {SaveChecks::RainHours});
            v.Int32("horarioInicio", &SaveState::horarioInicio, {SaveChecks::RainHour});
            v.Int32("relampagosHora", &SaveState::relampagosHora, {SaveChecks::Lightning});
            v.Int32("raios2Horas", &SaveState::raios2Horas, {SaveChecks::Strikes});
            v.Float("ambientIntensity", &SaveState::ambientIntensity, {nullptr, SaveChecks::Intensity});
            v.Bool("fog", &SaveState::fog);
            v.Float("fogDensity", &SaveState::fogDensity, {nullptr, SaveChecks::Unit});
            v.Float("skyFogAlpha", &SaveState::skyFogAlpha, {nullptr, SaveChecks::Unit});
            v.Bool("cameraLight", &SaveState::cameraLight);
            v.Bool("starsPlaying", &SaveState::starsPlaying);
            v.Float("starsTime", &SaveState::starsTime, {nullptr, SaveChecks::PlaybackSeconds});
            v.Bool("rainPlaying", &SaveState::rainPlaying);
            v.Float("rainTime", &SaveState::rainTime, {nullptr, SaveChecks::PlaybackSeconds});
        }
        // The scene's clock's record (fresh without one); read into the scene's clock, if any.
        static SaveState Take(const SaveContext& c);
        void Give(const SaveContext& c) const;
    };
    SaveState TakeSaveState() const;
    // Puts the clock and the scene's presentation in the state read.
    void GiveSaveState(const SaveState& s);
    // The record as bytes, and read back from a payload: LoadSavedData returns the index just past the
    // record; a record cut short throws std::out_of_range before anything is changed.
    std::vector<uint8_t> GetDataToSave() const;
    int LoadSavedData(const std::vector<uint8_t>& data, int index);

    // The day counter has no place in the save file: it is kept in the stored settings beside a fingerprint
    // of the save it goes with (the whole payload), for the latest save and the one before (the backup).
    // Called with the payload once a save has been written. A load (data: the payload read) restores the
    // day only when the file is one of those two; any other file (older, or from elsewhere) keeps the
    // counter it starts with.
    void StoreDayWithSave(const std::vector<uint8_t>& payload) const;
    // The day stored with this very payload, when it was the last save or the one before it.
    void RestoreDayOfSave(const std::vector<uint8_t>& payload);
    static constexpr const char* kDaySetting = "DayCounter";
    static constexpr const char* kDaySaveSetting = "DayCounterSave";

    // Testing aids (console). SetTime moves the clock to a time of day and puts night, fog, light, stars
    // and the ambient sound in the state they have at that hour, without rolling a new forecast.
    void SetTime(float minutes);
    // Forces the weather: stops the day's scheduled rain; rain and storm start now. A rain lasts until
    // midnight but at most 5 hours (a light rain's length), a storm until midnight but at least 6 hours.
    enum class Weather { Dry, Rain, Storm };
    void ForceWeather(Weather weather);

    // Takes the rain controller and the presentation when they are not taken yet (at start, or when a
    // testing aid comes first).
    void Link();

private:
    void Advance(float minutes);
    void SetIcon(const std::string& sprite);
    void SetZero(bool on);
    static void WakeSolarPanels();
    void StartStorm();
    engine::RoutineHandle forecast_;
    engine::RoutineHandle rain_;
    bool forced_ = false;
    int32_t shownDay_ = -1;
    int shownLanguage_ = -1;
};
