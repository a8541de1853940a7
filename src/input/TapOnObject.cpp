#include "input/TapOnObject.h"

#include "energy/PObject_Base.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "ui/UIPanelItem.h"

namespace {

engine::GameObject* CopyOf(const std::string& path, engine::Transform* parent) {
    if (path.empty()) return nullptr;
    const engine::GameObject* model = engine::Resources::LoadTemplate(path);
    return model ? engine::Instantiate(model, parent) : nullptr;
}

engine::Transform* ParentOf(const engine::Ref<engine::GameObject>& parent) {
    engine::GameObject* go = parent.Get();
    return go ? &go->transform() : nullptr;
}

}  // namespace

const engine::GameObject* TapOnObject::DefaultPlugTemplate() { return engine::Resources::LoadTemplate(kDefaultPlug); }

std::shared_ptr<engine::Material> TapOnObject::DefaultCableMaterial() {
    // One material for every cable: equal materials batch.
    static const std::shared_ptr<engine::Material> material =
        engine::Material::Make({0.10f, 0.10f, 0.12f, 1.0f}, "Cable");
    return material;
}

const engine::GameObject* TapOnObject::PlugTemplate() const {
    const engine::GameObject* plug = cableTemplate.empty() ? nullptr : engine::Resources::LoadTemplate(cableTemplate);
    return plug ? plug : DefaultPlugTemplate();
}

std::shared_ptr<engine::Material> TapOnObject::CableMaterial() const { return DefaultCableMaterial(); }

engine::GameObject* TapOnObject::InstantiateSign(BuildSign sign) {
    const auto index = static_cast<size_t>(sign);
    if (index < buildingSigns.size())
        if (engine::GameObject* copy = CopyOf(buildingSigns[index], ParentOf(IconsParent))) return copy;
    return engine::GameObject::Create("Overload Sign");
}

engine::GameObject* TapOnObject::CreatePortIcon(bool input) {
    return CopyOf(input ? inputIconTemplate : outputIconTemplate, ParentOf(inOutIconsParent));
}

::UIPanelItem* TapOnObject::Panel() const {
    engine::GameObject* panel = ObjectUI.Get();
    return panel ? panel->GetComponent<::UIPanelItem>() : nullptr;
}

void TapOnObject::CloseUI() {
    if (engine::GameObject* window = currentWindow_Open.Get()) window->SetActive(false);
    currentWindow_Open.Reset();
    currentObj_Open.Reset();
    AnimatingWindow = false;
    oneSecondTapWait = 0.0f;
}

void TapOnObject::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("cableTemplate", cableTemplate);
    v("ObjectUI", ObjectUI);
    v("IconsParent", IconsParent);
    v("buildingSigns", buildingSigns);
    v("inputIconTemplate", inputIconTemplate);
    v("outputIconTemplate", outputIconTemplate);
    v("inOutIconsParent", inOutIconsParent);
}
