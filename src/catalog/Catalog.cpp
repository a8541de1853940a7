/*
 * Turns a folder of JSON files into typed catalog records and serves them by asset name.
 * ReadFolder parses each file, sorts research records behind the others and passes them to
 * ParseRecord, which reads the fields through a RecordReader and throws CatalogError at the first
 * problem; ReadFolder collects those messages and goes on with the next file. Load does this once
 * for the process and keeps the result in one shared State. Find, All and LoadErrors call Load
 * first, so they work without an explicit start-up call.
 */
#include "catalog/Catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

using nlohmann::json;
using ET = GameManager::EnergyType;
using BL = GameManager::BuildLevel;

using engine::JsonKind;

// Reads the fields of one record file, remembering which keys were used so that unknown ones (typing
// mistakes) are reported.
class RecordReader {
public:
    // The JSON is held by reference and must outlive the reader; the file name is copied.
    RecordReader(const json& file, std::string_view fileName) : file_(file), fileName_(fileName) {}

    // Being noreturn, this lets the readers below use a value straight after their check, with no
    // return in between.
    [[noreturn]] void Fail(std::string_view field, std::string_view what) const {
        throw CatalogError(fmt::format("{}: field \"{}\": {}", fileName_, field, what));
    }
    [[noreturn]] void Fail(std::string_view field, std::string_view what, const json& got) const {
        throw CatalogError(fmt::format("{}: field \"{}\": {} (found {})", fileName_, field, what, JsonKind(got)));
    }

    // The name is noted even when the key is absent, and before the check for a missing field. A
    // key holding null counts as present, so a null price fails as "expected a number", not as
    // "missing".
    const json* Field(const char* name, bool required) {
        used_.emplace_back(name);
        auto it = file_.find(name);
        if (it == file_.end()) {
            if (required) Fail(name, "missing");
            return nullptr;
        }
        return &*it;
    }

    // nonEmpty applies only to a field that is there: an optional one left out gives "" without an
    // error.
    std::string Text(const char* name, bool required, bool nonEmpty) {
        const json* j = Field(name, required);
        if (!j) return {};
        if (!j->is_string()) Fail(name, "expected a string", *j);
        std::string s = j->get<std::string>();
        if (nonEmpty && s.empty()) Fail(name, "must not be empty");
        return s;
    }

    // A string or null; null and absent give "".
    std::string OptionalPath(const char* name) {
        const json* j = Field(name, false);
        if (!j || j->is_null()) return {};
        if (!j->is_string()) Fail(name, "expected a resource path (a string) or null", *j);
        return j->get<std::string>();
    }

    float Number(const char* name, bool required, float fallback) {
        const json* j = Field(name, required);
        if (!j) return fallback;
        if (!j->is_number()) Fail(name, "expected a number", *j);
        const double d = j->get<double>();
        // Checked as a double, before the cast: converting a double beyond float's range is
        // undefined behaviour. Zero is accepted, negative values are not.
        if (!std::isfinite(d) || d < 0.0 || d > std::numeric_limits<float>::max())
            Fail(name, fmt::format("expected a number from 0 to {}, got {}", std::numeric_limits<float>::max(), d));
        return static_cast<float>(d);
    }

    int32_t Integer(const char* name, bool required, int32_t fallback, int32_t min, int32_t max) {
        const json* j = Field(name, required);
        if (!j) return fallback;
        if (!j->is_number_integer()) Fail(name, "expected a whole number", *j);
        // Unsigned values are capped at INT64_MAX before the conversion so that they cannot turn
        // negative: 18446744073709551615 becomes 9223372036854775807 and then fails the range
        // check, as max is an int32_t. The message shows the capped value.
        const int64_t v = j->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j->get<uint64_t>(), INT64_MAX))
                                                  : j->get<int64_t>();
        if (v < min || v > max) Fail(name, fmt::format("expected a whole number from {} to {}, got {}", min, max, v));
        return static_cast<int32_t>(v);
    }

    bool Flag(const char* name, bool fallback) {
        const json* j = Field(name, false);
        if (!j) return fallback;
        if (!j->is_boolean()) Fail(name, "expected true or false", *j);
        return j->get<bool>();
    }

    // Enumerations by member name, as in the scene files.
    template <class E>
    E Enum(const char* name, bool required, E fallback) {
        const json* j = Field(name, required);
        if (!j) return fallback;
        int value = 0;
        std::string error;
        if (!engine::ReadEnumValue(*j, engine::NamesOf<E>(), value, error)) Fail(name, error);
        return static_cast<E>(value);
    }

    // Call it after the last read, since any key not asked for by then counts as unknown. This
    // also catches fields of another record type, such as "Percentage" in an SO_Build file.
    void CheckUnused() const {
        for (auto it = file_.begin(); it != file_.end(); ++it)
            if (std::find(used_.begin(), used_.end(), it.key()) == used_.end())
                throw CatalogError(fmt::format("{}: unknown field \"{}\"", fileName_, it.key()));
    }

    const std::string& fileName() const { return fileName_; }

private:
    const json& file_;
    std::string fileName_;
    std::vector<std::string> used_;
};

// The part shared by all four record types. The reading order decides which problem is reported
// when a file has several, because the first one throws.
void ReadBase(RecordReader& r, SO_Base& record) {
    record.EN_Name = r.Text("EN_Name", true, true);
    record.EN_Description = r.Text("EN_Description", true, false);
    record.PT_Name = r.Text("PT_Name", true, true);
    record.PT_Description = r.Text("PT_Description", true, false);
    record.ES_Name = r.Text("ES_Name", true, true);
    record.ES_Description = r.Text("ES_Description", true, false);
    record.price = r.Number("price", true, 0.0f);
    record.currency = r.Enum("currency", false, GameManager::Currency::Money);
    record.Icon = r.Text("Icon", false, false);
    record.UnlockLevel = r.Integer("UnlockLevel", false, 0, 0, std::numeric_limits<int32_t>::max());
}

// loaded says that a load was attempted, ok whether it ended without errors; records can be
// present even when ok is false.
struct State {
    bool loaded = false;
    bool ok = true;
    Catalog::Folder folder;
};
State& S() {
    static State* s = new State();  // records live for the process (and past the static destructors)
    return *s;
}

}  // namespace

namespace {

// On an unknown name, out keeps the value the caller gave it.
template <class E>
bool FromName(std::string_view name, E& out) {
    const engine::EnumMember* m = engine::NamesOf<E>().Find(name);
    if (m) out = static_cast<E>(m->value);
    return m != nullptr;
}

// A value with no member name comes out as its number, so 42 without a name gives "42".
template <class E>
std::string NameOf(E value) {
    const engine::EnumMember* m = engine::NamesOf<E>().Find(static_cast<int>(value));
    return m ? std::string(m->name) : std::to_string(static_cast<int>(value));
}

}  // namespace

bool Catalog::EnergyTypeFromName(std::string_view name, GameManager::EnergyType& out) { return FromName(name, out); }
bool Catalog::BuildLevelFromName(std::string_view name, GameManager::BuildLevel& out) { return FromName(name, out); }
std::string Catalog::EnergyTypeName(GameManager::EnergyType type) { return NameOf(type); }
std::string Catalog::BuildLevelName(GameManager::BuildLevel level) { return NameOf(level); }

// The type field picks the record class; each branch reads the common fields, then its own. Any
// failure throws, so the caller gets either a complete record or none.
std::unique_ptr<SO_Base> Catalog::ParseRecord(const json& file, std::string_view fileName, std::string assetName,
                                              const Lookup& lookup) {
    if (!file.is_object())
        throw CatalogError(fmt::format("{}: expected a record object {{\"type\": ...}} (found {})", fileName, JsonKind(file)));
    RecordReader r(file, fileName);
    const std::string type = r.Text("type", true, true);

    std::unique_ptr<SO_Base> record;
    if (type == "SO_Base") {
        record = std::make_unique<SO_Base>();
        ReadBase(r, *record);
    } else if (type == "SO_Build") {
        auto b = std::make_unique<SO_Build>();
        ReadBase(r, *b);
        b->EnergyType = r.Enum("EnergyType", true, ET::None);
        b->Level = r.Enum("Level", true, BL::Small);
        b->BuildTemplate = r.OptionalPath("BuildTemplate");
        b->map1 = r.Flag("map1", true);
        b->map2 = r.Flag("map2", true);
        record = std::move(b);
    } else if (type == "SO_Research") {
        auto s = std::make_unique<SO_Research>();
        ReadBase(r, *s);
        s->RewardType = r.Enum("RewardType", true, SO_Research::ResearchReward::IncrementLevel);
        // Only AutoRepair has to name a building. For other rewards the field may be absent or
        // empty, but a name that is given must still lead to an SO_Build.
        const bool needsBuild = s->RewardType == SO_Research::ResearchReward::AutoRepair;
        const std::string build = r.Text("RewardBuild", needsBuild, needsBuild);
        if (!build.empty()) {
            // An empty lookup function is allowed; any named building then counts as not found.
            SO_Base* target = lookup ? lookup(build) : nullptr;
            if (!target) r.Fail("RewardBuild", fmt::format("no catalog record named \"{}\"", build));
            if (!dynamic_cast<SO_Build*>(target))
                r.Fail("RewardBuild", fmt::format("\"{}\" is not a building record (SO_Build)", build));
            s->RewardBuild = target;
        }
        record = std::move(s);
    } else if (type == "SO_Upgrade") {
        auto u = std::make_unique<SO_Upgrade>();
        ReadBase(r, *u);
        u->Upgrade = r.Enum("Upgrade", true, ET::None);
        // An upgrade of a real energy type must give a Percentage from 1 to 10000. With None the
        // field may be left out, which gives 0, and 0 is also accepted when written.
        const bool production = u->Upgrade != ET::None;
        u->Percentage = r.Integer("Percentage", production, 0, production ? 1 : 0, 10000);
        record = std::move(u);
    } else {
        r.Fail("type", fmt::format("unknown record type \"{}\" (expected SO_Base, SO_Build, SO_Research or SO_Upgrade)", type));
    }
    // Has to follow the branches above: only now have all the fields of this type been asked for.
    r.CheckUnused();
    record->SetAssetName(std::move(assetName));
    return record;
}

// Parse errors are rethrown as CatalogError, so callers have one exception type to catch for both
// malformed text and bad fields.
std::unique_ptr<SO_Base> Catalog::ParseRecordText(std::string_view text, std::string_view fileName,
                                                  std::string assetName, const Lookup& lookup) {
    json file;
    try {
        file = engine::ParseContent(text, fileName);
    } catch (const engine::ContentError& e) {
        throw CatalogError(e.what());
    }
    return ParseRecord(file, fileName, std::move(assetName), lookup);
}

// Works in two passes: the first reads and parses all files, the second builds the records. A file
// that fails in either pass adds a message and is skipped, so the result can hold both records and
// errors.
Catalog::Folder Catalog::ReadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    Folder out;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // A folder that cannot be opened sets ec and gives no entries, so it ends here as a single
    // message.
    if (ec) {
        out.errors.push_back(fmt::format("{}: cannot read the catalog folder: {}",
                                         engine::Resources::DisplayPath(folder), ec.message()));
        return out;
    }
    // Directory order is unspecified; sorting keeps the order of the error messages the same from
    // run to run.
    std::sort(files.begin(), files.end());

    // Research records name building records: read them last, so that every building is known.
    struct Pending {
        std::string name, display;
        json file;
    };
    std::vector<Pending> research, others;
    for (const fs::path& path : files) {
        const std::string display = engine::Resources::DisplayPath(path.string());
        const auto bytes = engine::Resources::ReadFile(path.string());
        if (!bytes) {
            out.errors.push_back(fmt::format("{}: cannot read the file", display));
            continue;
        }
        try {
            const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            json file = engine::ParseContent(text, display);
            // A missing type or one that is not a string compares unequal and lands in others, as
            // does a file that is not an object; ParseRecord then reports what is wrong with it.
            const bool isResearch = file.is_object() && file.value("type", json()) == "SO_Research";
            (isResearch ? research : others).push_back({path.stem().string(), display, std::move(file)});
        } catch (const engine::ContentError& e) {
            out.errors.emplace_back(e.what());
        }
    }
    // Sees the records built so far. A building whose own file failed is not among them, so
    // research naming it is reported as well.
    const Lookup lookup = [&out](std::string_view name) -> SO_Base* {
        auto it = out.records.find(name);
        return it == out.records.end() ? nullptr : it->second.get();
    };
    // The order of the groups matters: with research first, the lookup would find no buildings
    // yet.
    for (std::vector<Pending>* group : {&others, &research}) {
        for (Pending& p : *group) {
            try {
                std::unique_ptr<SO_Base> record = ParseRecord(p.file, p.display, p.name, lookup);
                out.records.emplace(p.name, std::move(record));
            } catch (const CatalogError& e) {
                out.errors.emplace_back(e.what());
            }
        }
    }
    return out;
}

// Later calls repeat the first outcome, including a failure: the files are not read again and the
// errors are not logged twice.
bool Catalog::Load() {
    State& s = S();
    if (s.loaded) return s.ok;
    // Set before reading, so the attempt counts whatever its outcome.
    s.loaded = true;
    const std::string folder = (std::filesystem::path(engine::Resources::Root()) / "Catalog").string();
    s.folder = ReadFolder(folder);
    for (const std::string& e : s.folder.errors) engine::Log::Error("{}", e);
    // A readable folder without any .json file produces no error of its own, so one is added here
    // to make the load fail.
    if (s.folder.records.empty() && s.folder.errors.empty()) {
        s.folder.errors.push_back(fmt::format("{}: no catalog records", engine::Resources::DisplayPath(folder)));
        engine::Log::Error("{}", s.folder.errors.back());
    }
    s.ok = s.folder.errors.empty();
    return s.ok;
}

// Loads first, so an empty list means a load without errors and not one that has yet to happen.
const std::vector<std::string>& Catalog::LoadErrors() {
    Load();
    return S().folder.errors;
}

// The catalog keeps ownership of the record; callers must not delete the pointer. The map's
// std::less<> allows the search by string_view without building a string.
SO_Base* Catalog::Find(std::string_view name) {
    Load();
    auto& records = S().folder.records;
    auto it = records.find(name);
    return it == records.end() ? nullptr : it->second.get();
}

SO_Base* Catalog::Get(std::string_view name) {
    SO_Base* record = Find(name);
    if (!record) engine::Log::Error("catalog: no record named \"{}\"", name);
    return record;
}

// The map is sorted by key, so the records come out in asset name order, including those that
// loaded beside broken files.
std::vector<SO_Base*> Catalog::All() {
    Load();
    std::vector<SO_Base*> out;
    for (auto& [name, record] : S().folder.records) out.push_back(record.get());
    return out;
}

// Only the automatic-repair flags change at run time; each test starts with them clear.
void Catalog::ResetRunTimeFlags() {
    for (SO_Build* record : SO_Build::All()) record->SetAutoRepair(false);
}
