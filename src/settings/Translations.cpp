/*
 * Rewrites the texts of all entries at Start and whenever GameManager::language differs from
 * current. Apply records the language as it writes, so later frames cost one comparison until it
 * changes again.
 */
#include "settings/Translations.h"

#include "core/GameManager.h"
#include "settings/Localisation.h"

void Translations::Data::UpdateText() {
    if (engine::Text* t = text.Get()) t->SetText(Localisation::Choose(pt, en, es));
}

void Translations::Data::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("pt", pt);
    v("en", en);
    v("es", es);
}

void Translations::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("data", data);
}

void Translations::Start() { Apply(); }

void Translations::Update() {
    if (GameManager::language != current) Apply();
}

void Translations::Apply() {
    current = GameManager::language;
    for (Data& entry : data) entry.UpdateText();
}
