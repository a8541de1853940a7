#include "world/DayManager.h"

void DayManager::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("_dia", _dia);
    v("dia", dia);
    v("horario", horario);
    v("noite", noite);
}
