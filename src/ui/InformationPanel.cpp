/*
 * Builds one row per figure by pairing a copy of a scene template with a function that produces
 * the row's text. Initialize picks the rows from the building's run-time type and its energy type,
 * and stores the functions in updateData without calling them. Update lets a second pass, then has
 * RefreshRows call each function and write the result. The functions look the building up again at
 * every call, so rows can outlive it.
 */
#include "ui/InformationPanel.h"

#include <cmath>
#include <typeinfo>

#include "catalog/SO_Base.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/EnergyLinks.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericResearch.h"
#include "platform/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/Localisation.h"
#include "ui/HomeButtonInfo.h"

// Initialize picks labels by position, with the language first and then the column, so a new
// language row must keep the column order. In commonInfo, column 0 is the total input and column 1
// the total output.
InformationPanel::InformationPanel() {
    commonInfo = {{{"Entrada total", "Saída total"}, {"Entrada total", "Salida total"}, {"Total input", "Total output"}}};
    producerInfo = {{{"Produção p/ segundo", "Produção total"},
                     {"Producción p/ segundo", "Producción total"},
                     {"Production p/ second", "Total production"}}};
    transformerInfo = {{{"Entrada p/ segundo", "Sobrecarga"}, {"Entrada p/ segundo", "Sobrecarga"}, {"Input p/ second", "Overload"}}};
    electricCentralInfo = {{{"Lucro total"}, {"Beneficio total"}, {"Total profit"}}};
    loadInfo = {"Carga / capacidade", "Carga / capacidad", "Load / capacity"};
}

// The two figures are cut to whole numbers, but the percentage is rounded from the uncut values. A
// load of 99.6 against a capacity of 100 therefore shows 99 and 100 with 100 %.
std::string InformationPanel::LoadText(float load, float capacity) {
    const std::string figures = GameManagerClasses::FormatCurrency(std::trunc(load)) + " / " +
                                GameManagerClasses::FormatCurrency(std::trunc(capacity));
    // Written as a negated comparison so that a NaN capacity, like zero or a negative one, leaves
    // before the division.
    if (!(capacity > 0.0f)) return figures;
    return figures + " (" + std::to_string(static_cast<long long>(std::lround(100.0 * load / capacity))) + " %)";
}

void InformationPanel::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("buildDateValue", buildDateValue);
    v("buildDateTitle", buildDateTitle);
    v("totalTimeIngameValue", totalTimeIngameValue);
    v("totalTimeIngameTitle", totalTimeIngameTitle);
    v("container", container);
    v("rowTemplate", rowTemplate);
    v("OutputColor", OutputColor);
    v("InputColor", InputColor);
    v("ElectricityColor", ElectricityColor);
    v("ResearchColor", ResearchColor);
    v("BackgroundColor", BackgroundColor);
    v("ElectricityIcon", ElectricityIcon);
    v("ResearchIcon", ResearchIcon);
    v("MoneyIcon", MoneyIcon);
}

// Wraps the number in a text function for AddTextRow. The value is cut toward zero before
// formatting, so 12.9 is formatted as 12, and an empty function counts as 0.
void InformationPanel::AddRow(glm::vec4 colour, const std::string& icon, const std::string& label,
                              std::function<float()> value) {
    AddTextRow(colour, icon, label, [value = std::move(value)] {
        return GameManagerClasses::FormatCurrency(std::trunc(value ? value() : 0.0f));
    });
}

// Sets the row's colours, icon and label once and leaves its Description to RefreshRows. Without a
// template or a container no row is made and the function is dropped.
void InformationPanel::AddTextRow(glm::vec4 colour, const std::string& icon, const std::string& label,
                                  std::function<std::string()> text) {
    engine::GameObject* model = rowTemplate.Get();
    engine::GameObject* parent = container.Get();
    if (!model || !parent) return;
    engine::GameObject* copy = engine::Instantiate(model, &parent->transform());
    // The template is kept inactive in the scene, so the copy has to be switched on.
    copy->SetActive(true);
    auto* info = copy->GetComponent<HomeButtonInfo>();
    if (!info) return;
    if (engine::Image* back = info->IconBackground.Get()) back->color = BackgroundColor;
    if (engine::Image* img = info->Icon.Get()) {
        img->color = colour;
        img->SetSprite(icon);
    }
    if (engine::Text* d = info->Description.Get()) d->color = colour;
    if (engine::Text* t = info->Title.Get()) t->SetText(label);
    updateData.push_back({info, std::move(text)});
}

void InformationPanel::Initialize(PObject_Base* building) {
    // updateData is the panel's only record of the copied rows, so they must be destroyed before
    // it is cleared, or the last building's rows would stay in the container.
    for (const Row& row : updateData)
        if (HomeButtonInfo* r = row.row.Get()) engine::Destroy(r->gameObject());
    updateData.clear();
    instance = building;
    // Restarts the interval, so Update next writes the figures a full second after opening; a
    // caller that wants them sooner can call RefreshRows.
    time = 0.0f;
    if (!building) return;

    if (engine::Text* t = buildDateValue.Get()) t->SetText(building->GetBuildDate());
    if (engine::Text* t = totalTimeIngameValue.Get()) t->SetText(building->GetTimeInGame());
    // Choose takes Portuguese, English, Spanish, whereas the label tables run Portuguese, Spanish,
    // English.
    if (engine::Text* t = buildDateTitle.Get())
        t->SetText(Localisation::Choose("Data de construção", "Build date", "fecha de construcción"));
    if (engine::Text* t = totalTimeIngameTitle.Get())
        t->SetText(Localisation::Choose("Tempo no jogo", "Time in game", "Tiempo en juego"));
    const size_t lang = GameManager::language == Localisation::Portuguese ? 0
                        : GameManager::language == Localisation::Spanish  ? 1
                                                                          : 2;

    // The figures are read through weak references: a building destroyed while its panel shows gives 0.
    const engine::Ref<PObject_Base> ref(building);
    // The cast is made anew at each read. A dynamic_cast of a null pointer gives null, so one
    // check in each row's function covers both a lost building and a wrong type.
    const auto node = [ref] { return dynamic_cast<GenericEnergyTechnology*>(ref.Get()); };
    // Compares the exact type, so a class derived from ElectricCentral doesn't count as one here.
    // The first branch leaves the central out to let it reach its own rows, which end in profit
    // instead of energy sent.
    const bool central = typeid(*building) == typeid(ElectricCentral);
    if (dynamic_cast<GenericEnergyTechnology*>(building) && !central) {
        // Tested before the producer cast, so a transformer gets the input and overload rows
        // whichever class implements it.
        if (EnergyLinks::EnergyTypeOf(building) == GameManager::EnergyType::Transformator) {
            AddRow(InputColor, ElectricityIcon, transformerInfo[lang][0], [node] { auto* n = node(); return n ? n->GetInputPerTick() : 0.0f; });
            AddRow(ElectricityColor, ElectricityIcon, transformerInfo[lang][1], [node] { auto* n = node(); return n ? n->GetExtraEnergy() : 0.0f; });
            AddRow(InputColor, ElectricityIcon, commonInfo[lang][0], [node] { auto* n = node(); return n ? n->GetTotalEnergyReceived() : 0.0f; });
        } else if (dynamic_cast<GenericEnergyProducer*>(building)) {
            const auto producer = [ref] { return dynamic_cast<GenericEnergyProducer*>(ref.Get()); };
            AddRow(ElectricityColor, ElectricityIcon, producerInfo[lang][0], [producer] { auto* p = producer(); return p ? p->GetProductionPerSecond() : 0.0f; });
            AddRow(ElectricityColor, ElectricityIcon, producerInfo[lang][1], [producer] { auto* p = producer(); return p ? p->GetTotalProduction() : 0.0f; });
        }
        // Shared by the whole branch: a node that is neither a transformer nor a producer shows
        // this row alone.
        AddRow(OutputColor, ElectricityIcon, commonInfo[lang][1], [node] { auto* n = node(); return n ? n->GetTotalEnergySent() : 0.0f; });
        if (EnergyLinks::EnergyTypeOf(building) == GameManager::EnergyType::Transformator) {
            // What its inputs send a tick against what it passes on a tick: full at 100 %, overloaded above.
            AddTextRow(ElectricityColor, ElectricityIcon, loadInfo[lang], [node] {
                const auto* n = node();
                return n ? LoadText(n->GetInputPerTick(), n->RecordProduction()) : LoadText(0.0f, 0.0f);
            });
        }
    } else if (central) {
        const auto c = [ref] { return dynamic_cast<ElectricCentral*>(ref.Get()); };
        AddRow(InputColor, ElectricityIcon, transformerInfo[lang][0], [c] { auto* n = c(); return n ? n->GetInputPerTick() : 0.0f; });
        AddRow(InputColor, ElectricityIcon, commonInfo[lang][0], [c] { auto* n = c(); return n ? n->GetTotalEnergyReceived() : 0.0f; });
        AddRow(InputColor, MoneyIcon, electricCentralInfo[lang][0], [c] { auto* n = c(); return n ? n->GetTotalEnergySold() : 0.0f; });
    } else if (dynamic_cast<GenericResearch*>(building)) {
        const auto r = [ref] { return dynamic_cast<GenericResearch*>(ref.Get()); };
        AddRow(ResearchColor, ResearchIcon, producerInfo[lang][0], [r] { auto* n = r(); return n ? n->GetOutputPerTick() : 0.0f; });
        AddRow(ResearchColor, ResearchIcon, producerInfo[lang][1], [r] { auto* n = r(); return n ? n->GetTotalProduction() : 0.0f; });
    }
}

// Rows whose object has been destroyed, or that have no Description, are passed over; a row
// without a function is blanked.
void InformationPanel::RefreshRows() {
    for (const Row& row : updateData)
        if (HomeButtonInfo* r = row.row.Get())
            if (engine::Text* d = r->Description.Get())
                d->SetText(row.text ? row.text() : std::string());
}

// Reads back what the texts hold, so the figures are those of the last refresh and are not
// computed again.
std::vector<std::pair<std::string, std::string>> InformationPanel::Rows() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Row& row : updateData)
        if (const HomeButtonInfo* r = row.row.Get()) {
            const engine::Text* t = r->Title.Get();
            const engine::Text* d = r->Description.Get();
            out.emplace_back(t ? t->text : std::string(), d ? d->text : std::string());
        }
    return out;
}

void InformationPanel::Update() {
    time += engine::Time::deltaTime();
    if (time < 1.0f) return;
    // Resets to zero and doesn't carry the remainder, so the real period is a second or a little
    // more. With frames of 0.4 s, the refresh comes at 1.2 s.
    time = 0.0f;
    RefreshRows();
    if (const PObject_Base* building = instance.Get())
        if (engine::Text* t = totalTimeIngameValue.Get()) t->SetText(building->GetTimeInGame());
}
