#include "persistence/SaveGameManager.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>
#include <typeinfo>
#include <unordered_map>

#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/ElectricCentral.h"
#include "energy/GenericEnergyProducer.h"
#include "energy/GenericEnergyTechnology.h"
#include "energy/GenericResearch.h"
#include "harbor/FurnaceTechnology.h"
#include "harbor/NuclearTechnology.h"
#include "harbor/Navio.h"
#include "harbor/Porto.h"
#include "input/TapOnObject.h"
#include "maps/Heliporto.h"
#include "maps/PurchaseField.h"
#include "maps/RockTreeData.h"
#include "persistence/CheckGameOver.h"
#include "persistence/OfflineBonus.h"
#include "persistence/SaveBlocks.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveSlot.h"
#include "persistence/SaveContext.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveTable.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneServices.h"
#include "platform/Settings.h"
#include "world/BarragemTechnology.h"
#include "world/DayManager.h"
#include "world/RiverController.h"
#include "world/UIBarragem.h"
#include "world/WaterWheelTechnology.h"

namespace fs = std::filesystem;

// While this is false SaveGame returns at once and touches no file, so whoever starts a game has
// to set it before saves can happen.
bool SaveGameManager::SafeToSaveGame = false;
std::optional<fs::path> SaveGameManager::savePath_;
SaveGameManager::LoadResult SaveGameManager::lastLoad_ = SaveGameManager::LoadResult::NotLoaded;

void SaveGameManager::ResetStatics() {
    SafeToSaveGame = false;
    savePath_.reset();
    lastLoad_ = LoadResult::NotLoaded;
}

const char* SaveGameManager::LoadResultName(LoadResult r) {
    switch (r) {
        case LoadResult::NotLoaded: return "notLoaded";
        case LoadResult::NewGame: return "newGame";
        case LoadResult::Loaded: return "loaded";
        case LoadResult::LoadedBackup: return "loadedBackup";
        case LoadResult::DamagedNewGame: return "damagedNewGame";
    }
    return "notLoaded";
}

// Worked out at the first call and kept, so a data folder that changes afterwards has no effect
// until ResetStatics clears the stored path.
fs::path SaveGameManager::SavePath() {
    if (!savePath_) savePath_ = engine::DataFolder::Path() / "savegame.data";
    return *savePath_;
}

// The += of a path appends text without a separator, which gives savegame.data.bak beside the save
// file; /= would make it an entry inside a folder.
fs::path SaveGameManager::BackupPath() {
    fs::path p = SavePath();
    p += ".bak";
    return p;
}

const std::vector<SO_Base*>& SaveGameManager::BuildingItems() {
    // The order of this list is part of the file format: a building's tag is its index here, and
    // the automatic-repair flags follow the same order. Reordering the items gives the tags of
    // existing saves another meaning.
    if (const SO_UI_Root* root = BuildingMenu(); root && !root->items.empty()) return root->items;
    // Without a build menu (tools, benchmarks): every building record, in name order (the catalog's).
    static std::vector<SO_Base*> records;
    // Filled once and then kept; as long as the catalog yields no building records, the next call
    // tries again.
    if (records.empty())
        for (SO_Base* record : Catalog::All())
            if (dynamic_cast<SO_Build*>(record)) records.push_back(record);
    return records;
}

// ---------------------------------------------------------------------------------------------------
// What the content says

namespace {

SaveSchema::Building SchemaOf(const PObject_Base* b) {
    SaveSchema::Building s;
    s.kind = b ? b->SaveKind() : SaveRecordKind::None;
    if (const auto* node = dynamic_cast<const GenericEnergyTechnology*>(b)) {
        s.inputs = node->GetMaxInputConnections();
        s.outputs = node->GetMaxOutputConnections();
    }
    if (s.kind == SaveRecordKind::Central) s.map = b->builtMapIndex;
    return s;
}

// The item's building, from its template; null when the item is no building the save can hold.
constexpr const char* kHarborTemplate = "Templates/Harbor";

// The item's building, from its template; null when the item is no building the save can hold.
PObject_Base* TemplateBuilding(const SO_Base* item) {
    const auto* record = dynamic_cast<const SO_Build*>(item);
    // Null comes back for an item that is no building record, one without a template, one whose
    // template file does not resolve, and a template without a building component. The building
    // returned is the template's own, not a copy, so it is there to be inspected and not changed.
    if (!record || !record->HasBuildTemplate()) return nullptr;
    // Records whose buildings are not in the game yet have no template file: nothing to report.
    if (!engine::Resources::ResolvePath(record->BuildTemplate, {".json"}, false)) return nullptr;
    engine::GameObject* model = record->GetBuildTemplate();
    return model ? model->GetComponent<PObject_Base>() : nullptr;
}

int CatalogIndex(const std::vector<SO_Base*>& items, const SO_Base* record) {
    // Runs from the back, so for a record listed twice the last index wins. The test compares
    // before it decrements: with three items i takes the values 2, 1, 0 and the unsigned counter
    // does not wrap inside the body. The result is -1 when the record is not in the list.
    for (size_t i = items.size(); i-- > 0;)
        if (items[i] == record) return static_cast<int>(i);
    return -1;
}

std::optional<uint32_t> CableNumber(const std::string& name) {
    // The whole name has to be a number: "12" gives 12, while "12a" stops early, "-1" is no
    // unsigned number and a value beyond 32 bits is out of range, and each of these gives no
    // number. Objects named otherwise are thereby left out of the cables section.
    uint32_t n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
    return n;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void CloseSection(std::vector<uint8_t>& payload, std::vector<uint8_t>& section) {
    // The length counts the section's bytes without the four of the length itself. The buffer is
    // emptied afterwards because BuildFile fills the same one for the next section; leftovers
    // would be written twice.
    SaveBytes::Put<int32_t>(payload, static_cast<int32_t>(section.size()));
    Append(payload, section);
    section.clear();
}


}  // namespace

const SO_UI_Root* SaveGameManager::BuildingMenu() {
    if (const GameManager* gm = engine::SceneService<GameManager>::Get())
        if (const SO_UI_Root* root = gm->souiRoot.Get()) return root;
    // No game manager (tools, benchmarks): the scene's list, if one stands there.
    for (SO_UI_Root* root : engine::FindObjectsOfType<SO_UI_Root>(true))
        if (root->ThisWindowIndex == 0) return root;
    return nullptr;
}

SaveSchema SaveGameManager::ContentLengths() {
    SaveSchema lengths;
    // The harbor's container areas by level: the scene's harbor, else its template (the harbor is a scene
    // object; its catalog record is the upgrade, which has none).
    const Porto* porto = engine::SceneService<Porto>::Get();
    if (!porto && engine::Resources::ResolvePath(kHarborTemplate, {".json"}, false))
        if (const engine::GameObject* model = engine::Resources::LoadTemplate(kHarborTemplate)) porto = model->GetComponent<Porto>();
    if (porto)
        for (int level = 1; level <= 3; ++level) lengths.harborAreas[level - 1] = porto->ContainerAreasAt(level);
    lengths.shipAreas = Navio::kContainerAreas;
    if (const PurchaseField* plots = engine::SceneService<PurchaseField>::Get()) {
        lengths.landPlots1 = static_cast<int>(plots->purchasedTerrains.size());
        lengths.landPlots2 = static_cast<int>(plots->purchasedTerrains1.size());
    }
    return lengths;
}

SaveSchema SaveGameManager::CurrentSchema(const std::vector<SO_Base*>& items) {
    SaveSchema schema = ContentLengths();
    schema.items.reserve(items.size());
    for (const SO_Base* item : items) schema.items.push_back(SchemaOf(TemplateBuilding(item)));
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings)
        schema.sceneBuildings.push_back(SchemaOf(ref.Get()));
    return schema;
}

// ---------------------------------------------------------------------------------------------------
// Saving

std::vector<uint8_t> SaveGameManager::BuildFile(const std::vector<SO_Base*>& items) {
    std::vector<uint8_t> payload;
    std::vector<uint8_t> section;
    const auto& list = GameManager::GameBuildings;
    payload.reserve(64 * list.size() + 512);
    section.reserve(64 * list.size() + 64);

    // 1 Buildings, each with the record its class names. The reader rebuilds the building list from
    // them: the scene's centrals first, then the others in file order. A link is written as a position in
    // that list, so positions count the written members only.
    std::unordered_map<const PObject_Base*, int32_t> positions;
    positions.reserve(list.size());
    int32_t centrals = 0;
    for (const engine::Ref<PObject_Base>& ref : list)
        if (const PObject_Base* b = ref.Get(); b && b->SaveKind() == SaveRecordKind::Central) positions.emplace(b, centrals++);
    int32_t next = centrals;
    for (const engine::Ref<PObject_Base>& ref : list) {
        PObject_Base* b = ref.Get();
        if (!b) continue;
        const SaveRecordKind kind = b->SaveKind();
        if (kind == SaveRecordKind::None) continue;
        if (kind == SaveRecordKind::Central) {
            SaveBytes::Put<int32_t>(section, -b->builtMapIndex);
            SaveBlocks::WriteBuilding(*b, section);
            continue;
        }
        const int index = CatalogIndex(items, b->build);
        if (index < 0) {
            engine::Log::Warning("save: building '{}' has no record in the build menu's list; it is not saved",
                                 b->gameObject()->name());
            continue;
        }
        SaveBytes::Put<int32_t>(section, index);
        SaveBlocks::WriteBuilding(*b, section);
        positions.emplace(b, next++);
    }
    CloseSection(payload, section);

    // 2 Cables: every cable of a link, by number. (A cable that no link holds any more would come back
    // as a line between nothing; it is not kept.) Found through the links rather than through every object
    // of the scene.
    SaveBytes::Put<uint32_t>(section, GenericEnergyTechnology::cableID);
    std::vector<std::pair<uint32_t, const engine::LineRenderer*>> cables;
    for (const engine::Ref<PObject_Base>& ref : list) {
        const auto* node = dynamic_cast<const GenericEnergyTechnology*>(ref.Get());
        if (!node) continue;
        for (const auto* slots : {&node->InputCables, &node->OutputCables})
            for (const engine::Ref<engine::GameObject>& c : *slots) {
                const engine::GameObject* cable = c.Get();
                if (!cable || !cable->activeInHierarchy() || !cable->CompareTag("ElectricCable")) continue;
                const auto* line = cable->GetComponent<engine::LineRenderer>();
                const std::optional<uint32_t> number = CableNumber(cable->name());
                if (line && number) cables.emplace_back(*number, line);
            }
    }
    std::sort(cables.begin(), cables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cables.erase(std::unique(cables.begin(), cables.end()), cables.end());
    for (const auto& [number, line] : cables) {
        SaveBytes::Put<uint32_t>(section, number);
        SaveBytes::Put<int32_t>(section, line->positionCount());
        for (const glm::vec3& p : line->points) SaveBytes::PutVector(section, p);
    }
    CloseSection(payload, section);

    // 3 Connections of the written energy nodes, at their positions among the written members.
    GenericEnergyTechnology::savePositions = &positions;
    for (const engine::Ref<PObject_Base>& ref : list) {
        PObject_Base* b = ref.Get();
        if (!b || !b->IsEnergyNode()) continue;
        const auto position = positions.find(b);
        if (position == positions.end()) continue;
        SaveBytes::Put<int32_t>(section, position->second);
        Append(section, static_cast<GenericEnergyTechnology*>(b)->GetCableDataToSave());
    }
    GenericEnergyTechnology::savePositions = nullptr;
    CloseSection(payload, section);

    // The save table's blocks, each as its owner's record stands now.
    const SaveContext context{items, engine::SceneService<DayManager>::Get(), engine::SceneService<PurchaseField>::Get()};
    const SaveSchema lengths = ContentLengths();
    SaveTable::ForEach([&](const auto& entry) {
        using R = typename std::decay_t<decltype(entry)>::Record;
        SaveFields::Write(R::Take(context), payload, &lengths);
    });

    std::vector<uint8_t> file;
    file.reserve(payload.size() + 4);
    SaveBytes::Put<int32_t>(file, static_cast<int32_t>(payload.size()));
    Append(file, payload);
    return file;
}

SaveSchema SaveGameManager::ReadBackSchema(const std::vector<SO_Base*>& items) {
    SaveSchema schema = CurrentSchema(items);
    // The file lists the centrals first (they stand in the scene when it is read), then what it creates.
    std::erase_if(schema.sceneBuildings, [](const SaveSchema::Building& b) { return b.kind != SaveRecordKind::Central; });
    return schema;
}

bool SaveGameManager::SaveGame(const std::vector<SO_Base*>& items, std::vector<uint8_t>* written) {
    if (!SafeToSaveGame) return false;
    const bool saved = SaveSlot::Save(
        SavePath(), BackupPath(),
        [&] {
            std::vector<uint8_t> file = BuildFile(items);
            if (written) written->assign(file.begin() + std::min<std::ptrdiff_t>(4, std::ssize(file)), file.end());
            return file;
        },
        [&](std::span<const uint8_t> file) { (void)ParseSaveFile(file, ReadBackSchema(items), false); });
    if (!saved && written) written->clear();
    return saved;
}

// ---------------------------------------------------------------------------------------------------
// Loading

void SaveGameManager::LoadGame(const std::vector<SO_Base*>& items, engine::Transform* buildingParent) {
    lastLoad_ = LoadResult::NewGame;
    const fs::path path = SavePath();
    std::error_code ec;
    if (CheckGameOver::DeleteOnStartup()) {
        engine::Log::Info("Delete SaveGame");
        fs::remove(path, ec);
        fs::remove(BackupPath(), ec);
    }

    // The buildings standing in the scene and the content's lengths, once a file is there to apply.
    std::optional<SaveSchema> schema;
    const auto apply = [&](std::span<const uint8_t> file) {
        if (!schema) {
            GameManager::ListSceneBuildings();
            schema = CurrentSchema(items);
        }
        const SaveFile parsed = ParseSaveFile(file, *schema, /*describe=*/false);
        for (const SaveFile::Repair& r : parsed.repairs)
            engine::Log::Warning("save: {} (payload offset {}): mended, the game goes on with it", r.what, r.offset);
        const std::vector<uint8_t> payload(file.begin() + 4, file.begin() + 4 + parsed.payloadSize);
        Apply(parsed, payload, items, buildingParent);
    };
    lastLoad_ = SaveSlot::Load(path, BackupPath(), apply);
    SaveSlot::TellPlayer(lastLoad_);
}

void SaveGameManager::Apply(const SaveFile& file, const std::vector<uint8_t>& payload, const std::vector<SO_Base*>& items,
                            engine::Transform* buildingParent) {
    // A reader that stops elsewhere than the description is a fault of the game, not of the file.
    const auto check = [](const char* what, int end, const SaveFile::Record& record) {
        if (end != record.offset + record.size)
            engine::Log::Error("save: the {} reader stopped at {}, the record ends at {}", what, end,
                               record.offset + record.size);
    };

    const SaveBytes::DeviceOffsetHeld sameOffset;  // every date of the file read with one device offset

    // 1 Buildings: each central reads into the scene's central of its map; the rest are created.
    // The centrals stand in the scene and are listed already.
    std::vector<ElectricCentral*> centrals;
    for (const engine::Ref<PObject_Base>& ref : GameManager::GameBuildings)
        if (PObject_Base* c = ref.Get(); c && typeid(*c) == typeid(ElectricCentral)) centrals.push_back(static_cast<ElectricCentral*>(c));
    // The cables' look, the scene's managers and the build-menu lists refreshed at the end, found before
    // the buildings fill the scene (the searches need not walk them).
    GameManagerClasses::FindItemLists();
    const TapOnObject* tap = engine::SceneService<TapOnObject>::Get();
    const std::shared_ptr<engine::Material> material = tap ? tap->CableMaterial() : TapOnObject::DefaultCableMaterial();
    // The red areas are hidden right after the buildings are made (below): a loaded building's stay hidden
    // from the start, rather than pressing themselves onto the ground where the copy is made first.
    const std::function<void(engine::GameObject*)> hideRedMesh = GameManagerClasses::HideRedMeshBeforeWake;
    for (const SaveFile::Building& b : file.buildings) {
        if (b.tag < 0) {
            const int map = -b.tag;
            const auto central = std::find_if(centrals.begin(), centrals.end(),
                                              [map](const ElectricCentral* c) { return c->builtMapIndex == map; });
            if (central == centrals.end()) {
                engine::Log::Warning("save: no electric central of map {} in the scene for its record", map);
                continue;
            }
            check("central", SaveBlocks::ReadBuilding(**central, payload, b.record.offset, /*checked=*/true), b.record);
            continue;
        }
        const auto* record = dynamic_cast<const SO_Build*>(items[static_cast<size_t>(b.tag)]);
        engine::GameObject* model = record ? record->GetBuildTemplate() : nullptr;
        engine::GameObject* go = model ? engine::Instantiate(model, buildingParent, hideRedMesh) : nullptr;
        auto* building = go ? go->GetComponent<PObject_Base>() : nullptr;
        if (!building) continue;  // cannot happen: the description was read with these templates
        check("building", SaveBlocks::ReadBuilding(*building, payload, b.record.offset, /*checked=*/true), b.record);
        building->SetEnabled(true);
        GameManager::GameBuildings.emplace_back(building);
    }
    GameManagerClasses::ActiveRedMesh(false);

    // 2 Cables, by number, for the links to find.
    GenericEnergyTechnology::cableID = file.cableID;
    auto& loaded = GenericEnergyTechnology::loadedCables;
    loaded.clear();
    loaded.reserve(file.cables.size());
    for (const SaveFile::Cable& c : file.cables) {
        engine::GameObject* cable = engine::GameObject::Create(std::to_string(c.number));
        cable->SetTag("ElectricCable");
        auto* line = cable->AddComponent<engine::LineRenderer>();
        line->widthMultiplier = 0.3f;
        line->material = material;
        line->SetPositions(c.points);
        loaded[c.number] = engine::Ref<engine::GameObject>(cable);
    }

    // 3 Links.
    for (const SaveFile::Connection& c : file.connections) {
        const auto p = static_cast<size_t>(c.position);
        if (p >= GameManager::GameBuildings.size()) continue;
        auto* node = dynamic_cast<GenericEnergyTechnology*>(GameManager::GameBuildings[p].Get());
        if (node) check("connection", node->LoadSavedCableData(payload, c.record.offset), c.record);
    }
    loaded.clear();

    // The save table's blocks the file holds.
    const SaveContext context{items, engine::SceneService<DayManager>::Get(), engine::SceneService<PurchaseField>::Get()};
    size_t block = 0;
    SaveTable::ForEach([&](const auto& entry) {
        using R = typename std::decay_t<decltype(entry)>::Record;
        const SaveFile::Block& b = file.blocks.at(block++);
        if (!b.present) return;
        R record{};
        check(entry.name, SaveFields::ReadChecked(record, payload, b.record.offset, &file.lengths), b.record);
        record.Give(context);
    });
    if (DayManager* day = context.day) day->RestoreDayOfSave(payload);
    GameManagerClasses::UpdateUI_Data();
}
