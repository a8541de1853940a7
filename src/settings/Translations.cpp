#include "settings/Translations.h"

#include "core/GameManager.h"
#include "settings/Localisation.h"

#if __has_include("platform/Content.h")
#include "platform/Content.h"
#endif
#ifndef VI_REGISTER_COMPONENT
// Until the content loader's registry exists, registering a component does nothing.
#define VI_REGISTER_COMPONENT(Class) static_assert(true)
#endif

VI_REGISTER_COMPONENT(Translations);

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
