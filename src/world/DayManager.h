// The day clock: the time of day, the day counter, the day's weather forecast and the night flag that
// the solar panels read. Until the clock runs, it stands at 06:00 of day 1 and it is always daytime.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"

class DayManager : public engine::Component {
    VI_COMPONENT(DayManager)
public:
    bool _dia = true;       // daytime: the opposite of noite
    int32_t dia = 1;        // day counter
    float horario = 360.0f; // in-game minutes after midnight (360 = 06:00)
    bool noite = false;     // night: solar panels produce nothing

    // The day record (46 bytes): night and day flags, the hour, the day's rain schedule, and the scene's
    // light, fog, sky and effects. Until the clock runs it holds the clock's flags and hour and the
    // daytime scene: no rain, no fog, no stars. LoadSavedData returns the index just past the record.
    std::vector<uint8_t> GetDataToSave() const;
    int LoadSavedData(const std::vector<uint8_t>& data, int index);

    void Reflect(engine::FieldVisitor& v) override;
};
