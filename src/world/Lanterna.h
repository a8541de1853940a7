// A lantern: a button toggles its light, and an object (the lit glass) shows exactly while it is on.
#pragma once

#include "platform/GameObject.h"
#include "platform/Render.h"

class Lanterna : public engine::Component {
    VI_COMPONENT(Lanterna)
public:
    engine::Ref<engine::Light> luz;
    engine::Ref<engine::GameObject> activeObject;

    void Reflect(engine::FieldVisitor& v) override {
        Component::Reflect(v);
        v("luz", luz);
        v("activeObject", activeObject);
    }
    void Start() override { Show(); }
    // Wired to an interface button.
    void ActionButton() {
        if (engine::Light* l = luz.Get()) l->SetEnabled(!l->enabled());
        Show();
    }

private:
    void Show() {
        const engine::Light* l = luz.Get();
        if (engine::GameObject* o = activeObject.Get()) o->SetActive(l && l->enabled());
    }
};
