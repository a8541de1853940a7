/*
 * Instantiates a template beneath its own transform on waking, then adjusts the copy if it is a
 * building.
 */
#include "maps/TemplateSpawner.h"

#include "catalog/PlaceableObject.h"
#include "energy/PObject_Base.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Resources.h"


void TemplateSpawner::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("template", templatePath);
    v("builtMapIndex", builtMapIndex);
}

void TemplateSpawner::Awake() {
    // Waking again while the copy exists must not create a second one.
    if (instance_) return;
    const engine::GameObject* model = engine::Resources::LoadTemplate(templatePath);
    if (!model) {
        engine::Log::Error("{}: TemplateSpawner: no template \"{}\"", transform().Path(), templatePath);
        return;
    }
    engine::GameObject* copy = engine::Instantiate(model, &transform(), false);
    instance_ = copy;
    if (auto* building = copy->GetComponent<PObject_Base>()) {
        if (builtMapIndex != 0) building->builtMapIndex = builtMapIndex;
        // The placement component is looked up just for buildings; a copy without PObject_Base on
        // its root keeps its own settings.
        if (auto* placement = copy->GetComponent<PlaceableObject>()) {
            placement->Placed = true;
            placement->SetEnabled(false);
        }
    }
}
