#include "world/DayManager.h"

#include "persistence/SaveBytes.h"

std::vector<uint8_t> DayManager::GetDataToSave() const {
    std::vector<uint8_t> out;
    SaveBytes::PutBool(out, noite);
    SaveBytes::PutBool(out, _dia);
    SaveBytes::Put<float>(out, horario);
    for (int i = 0; i < 4; ++i) SaveBytes::Put<int32_t>(out, 0);  // no rain scheduled, no storm
    SaveBytes::Put<float>(out, 1.0f);   // ambient intensity
    SaveBytes::PutBool(out, false);     // fog
    SaveBytes::Put<float>(out, 0.0f);   // fog density
    SaveBytes::Put<float>(out, 0.0f);   // sky-fog overlay alpha
    SaveBytes::PutBool(out, !noite);    // light sky-mask background
    SaveBytes::PutBool(out, false);     // stars
    SaveBytes::Put<float>(out, 0.0f);
    SaveBytes::PutBool(out, false);     // rain
    SaveBytes::Put<float>(out, 0.0f);
    return out;
}

int DayManager::LoadSavedData(const std::vector<uint8_t>& data, int index) {
    noite = SaveBytes::TakeBool(data, index);
    _dia = SaveBytes::TakeBool(data, index);
    horario = SaveBytes::Take<float>(data, index);
    SaveBytes::detail::Need(data, index, 46 - 6, "day record");
    return index + 46 - 6;
}

void DayManager::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("_dia", _dia);
    v("dia", dia);
    v("horario", horario);
    v("noite", noite);
}
