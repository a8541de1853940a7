/*
 * Shows one side of an energy node's links as rows that can be tapped to cut them. The same class
 * serves both tabs: inputWindow selects the slots, the cables, the label table and the free-slot
 * count. StartUp rebuilds the rows from the node's slots, and each entry of rows ties a row object
 * to its linked building and its cable. A tap goes through Disconnect, which drops the entry and
 * has EnergyLinks cut the link, after which the add button is shown or hidden again.
 */
#include "ui/InputOutputWindow.h"

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "energy/EnergyLinks.h"
#include "energy/GenericEnergyTechnology.h"
#include "input/TapOnObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/ConnectionRowInfo.h"
#include "ui/UIPanelItem.h"

// StartUp uses these by position: each language's three entries fill the fixed labels in order,
// and the third is also the description of each link row.
InputOutputWindow::InputOutputWindow() {
    inputTranslations = {{{"Entrada", "Lista de saídas", "Toque para desconectar"},
                          {"Entrada", "Lista de salidas", "Toque para desconectar"},
                          {"Input", "Outputs list", "Tap to disconnect"}}};
    outputTranslations = {{{"Saída", "Lista de entradas", "Toque para desconectar"},
                           {"Salida", "Lista de entradas", "Toque para desconectar"},
                           {"Output", "Inputs list", "Tap to disconnect"}}};
    hintTranslations = {
        "A <b><color=#FF0000>Saída</color></b> envia energia.\n\nA <b><color=#00FF00>Entrada</color></b> recebe energia.",
        "La <b><color=#FF0000>Salida</color></b> envía energía.\n\nLa <b><color=#00FF00>Entrada</color></b> recibe energía.",
        "The <b><color=#FF0000>Output</color></b> sends energy.\n\nThe <b><color=#00FF00>Input</color></b> receives energy.",
    };
}

void InputOutputWindow::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("inputWindow", inputWindow);
    v("texts", texts);
    v("hintText", hintText);
    v("rowTemplate", rowTemplate);
    v("Container", Container);
    v("mainColor", mainColor);
    v("addConnectionButton", addConnectionButton);
    v("addConnectionLabel", addConnectionLabel);
}

void InputOutputWindow::Awake() {
    // Bound once here and not in StartUp, which would add another handler at each opening. The
    // handler reads baseitem when pressed, so it follows the building set last.
    if (engine::GameObject* add = addConnectionButton.Get())
        if (auto* button = add->GetComponent<engine::Button>())
            button->onClick.push_back([this] {
                GameManagerClasses::PlayButtonSound();
                AddConnectionButton();
            });
}

void InputOutputWindow::ShowAddButton() {
    engine::GameObject* add = addConnectionButton.Get();
    const GenericEnergyTechnology* node = baseitem.Get();
    if (!add || !node) return;
    add->SetActive((inputWindow ? node->GetAvaliableInputCount() : node->GetAvaliableOutputCount()) > 0);
}

void InputOutputWindow::StartUp(GenericEnergyTechnology* itemBase) {
    // Assigned before the null check, so after a null call the add button finds no node and does
    // nothing.
    baseitem = itemBase;
    if (!itemBase) {
        engine::Log::Warning("PObject_Base is null");
        return;
    }
    for (const Row& row : rows)
        if (ConnectionRowInfo* r = row.row.Get()) engine::Destroy(r->gameObject());
    rows.clear();
    lang = GameManager::language == Localisation::Portuguese ? 0 : GameManager::language == Localisation::Spanish ? 1 : 2;
    if (engine::Text* hint = hintText.Get()) hint->SetText(hintTranslations[static_cast<size_t>(lang)]);
    const Table& table = inputWindow ? inputTranslations : outputTranslations;
    // Bounded by both the scene's list and the table: a scene with two texts gets the first two
    // labels, and a fourth text would keep its own.
    for (size_t i = 0; i < texts.size() && i < 3; ++i)
        if (engine::Text* t = texts[i].Get()) t->SetText(table[static_cast<size_t>(lang)][i]);
    if (engine::Text* t = addConnectionLabel.Get())
        t->SetText(inputWindow ? Localisation::Choose("Conectar entrada", "Connect an input", "Conectar entrada")
                               : Localisation::Choose("Conectar saída", "Connect an output", "Conectar salida"));

    const auto& slots = inputWindow ? itemBase->InputConnection : itemBase->OutputConnection;
    const auto& cables = inputWindow ? itemBase->InputCables : itemBase->OutputCables;
    engine::GameObject* model = rowTemplate.Get();
    engine::GameObject* parent = Container.Get();
    for (size_t i = 0; i < slots.size() && model && parent; ++i) {
        // Empty slots make no row, but i still counts them, which keeps cables[i] paired with
        // slots[i]. With slots 0 and 2 in use, the rows are named Row0 and Row2.
        if (!GenericEnergyTechnology::Linked(slots[i])) continue;
        PObject_Base* linked = slots[i].Get();
        engine::GameObject* copy = engine::Instantiate(model, &parent->transform());
        copy->SetName("Row" + std::to_string(i));
        copy->SetActive(true);
        auto* info = copy->GetComponent<ConnectionRowInfo>();
        if (!info) continue;
        if (engine::Image* icon = info->Icon.Get()) icon->SetSprite(UIPanelItem::IconOf(linked));
        if (engine::Text* t = info->Title.Get()) {
            t->SetText(EnergyLinks::NameOf(linked));
            t->color = mainColor;
        }
        if (engine::Text* d = info->Description.Get()) d->SetText(table[static_cast<size_t>(lang)][2]);
        if (engine::Image* back = info->Background.Get()) back->color = mainColor;
        // The cable list may be shorter than the slot list; the row then carries an empty cable
        // reference.
        rows.push_back({info, linked, i < cables.size() ? cables[i] : engine::Ref<engine::GameObject>()});
        if (auto* button = copy->GetComponent<engine::Button>()) {
            // Leaves the handler added below as the only one, so one tap cuts one link.
            button->onClick.clear();
            // The handler holds references and not raw pointers, because the row or the linked
            // building may be gone before the tap. Get then gives null, which Disconnect accepts.
            const engine::Ref<ConnectionRowInfo> rowRef(info);
            const engine::Ref<PObject_Base> linkedRef(linked);
            button->onClick.push_back([this, rowRef, linkedRef] {
                GameManagerClasses::PlayButtonSound();
                Disconnect(rowRef.Get(), baseitem.Get(), linkedRef.Get());
                ShowAddButton();
            });
        }
    }
    ShowAddButton();
}

void InputOutputWindow::AddConnectionButton() {
    GenericEnergyTechnology* node = baseitem.Get();
    if (!node) return;
    if (TapOnObject* tap = engine::SceneService<TapOnObject>::Get()) tap->StartCableConnection(node, inputWindow);
}

void InputOutputWindow::DisconnectAll() {
    // Works on a copy because each click runs Disconnect, which erases from rows and would
    // invalidate the loop's iterators. Going through the buttons also plays the sound and updates
    // the add button for each link.
    const std::vector<Row> all = rows;
    for (const Row& row : all)
        if (ConnectionRowInfo* r = row.row.Get())
            if (auto* button = r->GetComponent<engine::Button>()) button->Click();
}

// The row goes away even when one of the buildings no longer exists; only the cutting of the link
// needs both.
void InputOutputWindow::Disconnect(ConnectionRowInfo* row, PObject_Base* b0, PObject_Base* b1) {
    engine::Ref<engine::GameObject> cable;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->row.Get() != row) continue;
        // Taken before the erase, which destroys the entry holding it; the loop must then stop, as
        // the iterator is no longer valid.
        cable = it->cable;
        rows.erase(it);
        break;
    }
    if (row) engine::Destroy(row->gameObject());
    if (!b0 || !b1) return;
    // The link the row shows, by its cable: a producer feeding this building twice keeps its other link.
    EnergyLinks::Disconnect(b0, b1, cable.Get());
    engine::Log::Info("Disconnected [{}] FROM [{}]", b0->gameObject()->name(), b1->gameObject()->name());
}
