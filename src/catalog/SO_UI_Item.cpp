/*
 * Fills one shop entry's widgets and turns a tap on it into a purchase. The owning list pushes
 * texts, price and lock through UpdateUi, while Update recolours the price against the player's
 * current balance. OnPointerUp filters the release and hands it to Press, which runs onTap when it
 * is set and otherwise asks the SO_UI_Root on the parent object to buy the entry at index.
 */
#include "catalog/SO_UI_Item.h"

#include "catalog/SO_UI_Root.h"
#include "core/GameManagerClasses.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
constexpr glm::vec4 kAffordable{1.0f, 0.86f, 0.35f, 1.0f};
constexpr glm::vec4 kAffordableResearch{0.50f, 0.82f, 1.0f, 1.0f};
constexpr glm::vec4 kTooDear{0.95f, 0.42f, 0.38f, 0.75f};
}  // namespace

void SO_UI_Item::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("index", index);
    v("Image", Image);
    v("Tile", Tile);
    v("Name", Name);
    v("Description", Description);
    v("Price", Price);
    v("Locked", Locked);
    v("currency", currency);
}

void SO_UI_Item::Awake() {
    if (!button) button = GetComponent<engine::Button>();
}

// The lock object's active flag is the stored state; an entry without a lock object counts as
// unlocked.
bool SO_UI_Item::IsLocked() const {
    const engine::GameObject* lock = Locked.Get();
    return lock && lock->activeSelf();
}

void SO_UI_Item::UpdateUi(const std::string& name, const std::string& description, float newPrice,
                          const std::shared_ptr<const engine::Sprite>& image, bool locked) {
    price = newPrice;
    if (engine::Text* t = Price.Get()) t->SetText(GameManagerClasses::FormatCurrency(newPrice));
    // A null image keeps the present icon.
    if (engine::Image* i = Image.Get(); i && image) i->SetSprite(image);
    UpdateUi(name, description, locked);
}

void SO_UI_Item::UpdateUi(const std::string& name, const std::string& description, bool locked) {
    if (engine::Text* t = Name.Get()) t->SetText(name);
    if (engine::Text* t = Description.Get()) t->SetText(description);
    if (engine::GameObject* lock = Locked.Get()) lock->SetActive(locked);
    if (!button) button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) b->interactable = !locked;
}

void SO_UI_Item::Update() {
    engine::Text* t = Price.Get();
    if (!t) return;
    const bool research = currency == GameManager::Currency::Research;
    const double have = research ? GameManager::Research : GameManager::Money;
    // Read again on each update, so the colour follows the balance without a list refresh; at
    // price 100, a balance of exactly 100 is affordable.
    t->color = have >= price ? (research ? kAffordableResearch : kAffordable) : kTooDear;
}

void SO_UI_Item::OnPointerUp(engine::PointerEventData& e) {
    if (e.dragging) return;
    const engine::GameObject* over = e.pointerCurrentRaycast.gameObject.Get();
    // The raycast may hit a child such as the icon, so descendants count as the entry itself.
    if (!over || (over != gameObject() && !over->transform().IsChildOf(&transform()))) return;
    Press();
}

// Checks neither lock nor price; the receiving shop method does.
void SO_UI_Item::Press() {
    if (onTap) {
        onTap();
        return;
    }
    const engine::GameObject* parent = gameObject()->parentObject();
    SO_UI_Root* root = parent ? parent->GetComponent<SO_UI_Root>() : nullptr;
    if (!root) {
        engine::Log::Warning("{}: a list entry outside a build-menu list", transform().Path());
        return;
    }
    root->PurchaseItem(index);
}
