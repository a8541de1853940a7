/*
 * Turns payload bytes into a SaveFile, throwing on what it cannot accept. ParseSaveFile strips the
 * length prefix and hands over to ParsePayload, which runs ParseWith with the caller's schema and,
 * when that does not end exactly at the payload's end, may run it again with the lengths of
 * earlier layouts. ParseWith moves one Reader forward through buildings, cables, connections and
 * the save table's blocks. That order matters: connections are checked against the building list
 * and the next cable number read before them. Separate functions convert a schema to and from JSON
 * and a parsed file to JSON.
 */
#include "persistence/SaveFile.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "persistence/SaveBlocks.h"
#include "persistence/SaveBytes.h"
#include "persistence/SaveChecks.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveTable.h"

namespace {

using json = nlohmann::json;
using Bytes = std::span<const uint8_t>;

// The payload's running index, and whether the records' fields are kept for tools.
class Reader : public SaveFields::Cursor {
public:
    // Holds a reference to the vector, so the SaveFile that owns it must stay in place for as long
    // as the reader is used.
    Reader(Bytes payload, int index, bool describe, std::vector<SaveFile::Value>& values)
        : Cursor(payload, index), describe_(describe), values_(values) {}
    bool describe() const { return describe_; }
    // Where the values read go when the file is described.
    std::vector<SaveFile::Value>* values() { return describe_ ? &values_ : nullptr; }
    // The offset is where the value begins, so callers take the index before they read. Noting
    // values in reading order keeps the list sorted by offset, which ParseWith relies on when it
    // drops entries from the back.
    void Note(int at, char type) {
        if (describe_) values_.push_back({at, type});
    }

private:
    bool describe_;
    std::vector<SaveFile::Value>& values_;
};

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

// Where a record's fields go: a JSON object for tools, or nowhere when the game only needs the bytes
// checked (assignments then cost nothing).
class Fields {
public:
    explicit Fields(json* target) : j_(target) {}
    struct Slot {
        json* target;
        template <class V>
        void operator=(V&& v) {
            if (target) *target = std::forward<V>(v);
        }
    };
    Slot operator[](const char* key) { return {j_ ? &(*j_)[key] : nullptr}; }
    Fields Sub(const char* key) { return Fields(j_ ? &((*j_)[key] = json::object()) : nullptr); }
    bool on() const { return j_ != nullptr; }
    json* target() const { return j_; }

private:
    json* j_;
};

// A building record as the field list of its kind gives it.
void BuildingRecord(Reader& r, SaveRecordKind kind, const SaveSchema& schema, Fields f,
                    std::vector<SaveFile::Repair>& repairs) {
    SaveBlocks::WithRecordClass(kind, [&]<class C>() {
        // The target and the values pointer are null when the file is not described; the same
        // field list then runs over the bytes without storing fields. Repairs are collected in
        // both cases.
        SaveFields::Describer d(r, schema, f.target(), &repairs, r.values());
        C::SaveRecord(d);
    });
}

// A record read by `read`, with its place in the payload.
template <class F>
SaveFile::Record ReadRecord(Reader& r, F&& read) {
    SaveFile::Record rec;
    rec.offset = r.index();
    // The record's fields object is handed out by pointer only for the duration of this call. The
    // size is then simply how far the reader moved, so it needs no length in the file.
    read(Fields(r.describe() ? &rec.fields : nullptr));
    rec.size = r.index() - rec.offset;
    return rec;
}

// Opens a length-prefixed section: reads stay inside it until it is closed.
int OpenSection(Reader& r, const char* what) {
    const int at = r.index();
    const int32_t length = r.Int(what);
    // Comparing with the bytes left, instead of adding the length to the index, keeps a huge
    // length from overflowing the int. In a 100-byte payload whose first length is read at 0, the
    // index is 4 and lengths 0 to 96 pass. The error carries the offset of the length field, not
    // of the section's content.
    if (length < 0 || length > r.end() - r.index())
        throw SaveFileError(fmt::format("{} is {} bytes, but {} bytes follow", what, length, r.end() - r.index()), at);
    const int end = r.index() + length;
    // With the limit set, a record that runs too long fails inside its own section instead of
    // consuming the next one. The section loops therefore stop exactly at the returned end.
    r.Limit(end);
    return end;
}

// A bool byte: the game writes 0 or 1 only.
bool TakeBool(Reader& r, const char* what) {
    const int at = r.index();
    const uint8_t b = r.Take<uint8_t>(what);
    r.Note(at, 'b');
    if (b > 1) throw SaveValueError(fmt::format("{}: bool byte {} is neither 0 nor 1", what, b), at);
    return b != 0;
}

// A float that its check accepts (finite, whatever the check).
float TakeFloat(Reader& r, const char* what, SaveChecks::Refusal check) {
    const int at = r.index();
    const float v = r.Float(what);
    r.Note(at, 'f');
    // Tested before the check because comparisons with NaN are false, so a range test could let it
    // through.
    if (!std::isfinite(v)) throw SaveValueError(fmt::format("{}: {} is not a finite number", what, v), at);
    // A check answers with the reason for refusing, and an empty string means accepted. It is
    // given an empty schema here, so only checks that do not depend on the content's lengths can
    // be passed in.
    if (const std::string why = check(v, SaveSchema{}); !why.empty()) throw SaveValueError(fmt::format("{}: {}", what, why), at);
    return v;
}

glm::vec3 TakePoint(Reader& r, const char* what) {
    // Separate statements fix the reading order x, y, z; the braces of the return also evaluate
    // from left to right. Plain function arguments would have no guaranteed order.
    const float x = TakeFloat(r, what, SaveChecks::WorldCoordinate);
    const float y = TakeFloat(r, what, SaveChecks::WorldCoordinate);
    return {x, y, TakeFloat(r, what, SaveChecks::WorldCoordinate)};
}

// Reads exactly count entries of unequal size: an empty slot is only its 4-byte -1, a used one is
// 16 bytes (slot, building, cable, scale). Three ports with one in use take 4 + 16 + 4 = 24 bytes.
// The count comes from the schema, so a wrong port count would shift everything read after it.
std::vector<SaveFile::Slot> Slots(Reader& r, int count, size_t listSize, uint32_t cableID) {
    std::vector<SaveFile::Slot> slots;
    for (int i = 0; i < count; ++i) {
        SaveFile::Slot s;
        const int at = r.index();
        s.slot = r.Int("slot number");
        r.Note(at, 'i');
        // Nothing follows an empty slot in the payload, so reading on here would take the next
        // slot's bytes. The entry is still stored, which keeps the result at count entries.
        if (s.slot == -1) {
            slots.push_back(s);
            continue;
        }
        if (s.slot < 0 || s.slot >= count)
            throw SaveFileError(fmt::format("slot number {} outside the building's {} ports", s.slot, count), at);
        const int buildingAt = r.index();
        s.building = r.Int("slot building");
        r.Note(buildingAt, 'i');
        // The sign is tested first because a negative number cast to size_t would become a very
        // large one. With a list of 4 buildings, positions 0 to 3 pass.
        if (s.building < 0 || static_cast<size_t>(s.building) >= listSize)
            throw SaveFileError(fmt::format("slot {} points at building {}, but the list holds {}", s.slot,
                                            s.building, listSize),
                                buildingAt);
        const int cableAt = r.index();
        s.cable = r.Take<uint32_t>("slot cable number");
        r.Note(cableAt, 'u');
        // The next cable number is one no existing cable may have reached: if it is 5, a slot may
        // name cables 0 to 4.
        if (s.cable >= cableID)
            throw SaveFileError(fmt::format("slot {} uses cable {}, at or above the next cable number {}", s.slot,
                                            s.cable, cableID),
                                cableAt);
        s.scale = TakeFloat(r, "plug scale", SaveChecks::PlugScale);
        slots.push_back(s);
    }
    return slots;
}

json SlotsJson(const std::optional<std::vector<SaveFile::Slot>>& slots) {
    // A node without the list gives null, while a list with no ports gives an empty array. Inside
    // an array, null marks an empty slot.
    if (!slots) return nullptr;
    json out = json::array();
    for (const SaveFile::Slot& s : *slots) {
        if (s.slot == -1)
            out.push_back(nullptr);
        else
            out.push_back({{"slot", s.slot}, {"building", s.building}, {"cable", s.cable}, {"scale", s.scale}});
    }
    return out;
}

// The building list once the file is applied: the scene's buildings, then the loaded ones in file order.
std::vector<const SaveSchema::Building*> ListMembers(const SaveFile& file, const SaveSchema& schema) {
    // The pointers lead into the schema, which must outlive this list and stay unchanged while it
    // is used.
    std::vector<const SaveSchema::Building*> members;
    members.reserve(file.ListSize(schema));
    for (const SaveSchema::Building& b : schema.sceneBuildings) members.push_back(&b);
    // Central tags (-1, -2) add no entry. With 2 scene buildings and loaded tags -1, 5, 3 the list
    // has 4 members: position 2 is item 5 and position 3 is item 3. Indexing items needs no test
    // here because ParseWith has already refused tags beyond the item list.
    for (const SaveFile::Building& b : file.buildings)
        if (b.tag >= 0) members.push_back(&schema.items[static_cast<size_t>(b.tag)]);
    return members;
}

}  // namespace

// Decides which buildings may appear in the connections section; ParseWith refuses a connection
// entry for any other kind.
bool SaveSchema::Building::energyNode() const {
    switch (kind) {
        case SaveRecordKind::Node:
        case SaveRecordKind::Producer:
        case SaveRecordKind::Central:
        case SaveRecordKind::Dam:
        case SaveRecordKind::Furnace:
        case SaveRecordKind::Nuclear:
        case SaveRecordKind::WaterWheel: return true;
        default: return false;
    }
}

// These names are also the JSON spelling that KindFromName looks up, so changing one makes schemas
// written earlier unreadable.
const char* SaveRecordKindName(SaveRecordKind kind) {
    switch (kind) {
        case SaveRecordKind::None: return "none";
        case SaveRecordKind::Base: return "base";
        case SaveRecordKind::Node: return "node";
        case SaveRecordKind::Producer: return "producer";
        case SaveRecordKind::Central: return "central";
        case SaveRecordKind::Research: return "research";
        case SaveRecordKind::Dam: return "dam";
        case SaveRecordKind::Furnace: return "furnace";
        case SaveRecordKind::Nuclear: return "nuclear";
        case SaveRecordKind::WaterWheel: return "waterWheel";
    }
    return "none";
}

namespace {

SaveRecordKind KindFromName(const std::string& name) {
    // Searches by trying each kind's name, so the loop needs kind values without gaps from 0 up to
    // WaterWheel. A kind numbered after WaterWheel is not found until this bound is moved.
    for (int k = 0; k <= static_cast<int>(SaveRecordKind::WaterWheel); ++k)
        if (name == SaveRecordKindName(static_cast<SaveRecordKind>(k))) return static_cast<SaveRecordKind>(k);
    throw std::invalid_argument("unknown record kind '" + name + "'");
}

json BuildingSchemaJson(const SaveSchema::Building& b) {
    json j{{"kind", SaveRecordKindName(b.kind)}, {"inputs", b.inputs}, {"outputs", b.outputs}};
    // Left out when 0; BuildingSchemaFromJson puts the 0 back as its default.
    if (b.map) j["map"] = b.map;
    return j;
}

SaveSchema::Building BuildingSchemaFromJson(const json& j) {
    SaveSchema::Building b;
    b.kind = KindFromName(j.at("kind").get<std::string>());
    b.inputs = j.value("inputs", 0);
    b.outputs = j.value("outputs", 0);
    b.map = j.value("map", 0);
    return b;
}

}  // namespace

nlohmann::json SaveSchema::ToJson() const {
    json j;
    j["items"] = json::array();
    for (const Building& b : items) j["items"].push_back(BuildingSchemaJson(b));
    j["sceneBuildings"] = json::array();
    for (const Building& b : sceneBuildings) j["sceneBuildings"].push_back(BuildingSchemaJson(b));
    j["harborAreas"] = harborAreas;
    j["shipAreas"] = shipAreas;
    j["containerTextures"] = containerTextures;
    j["landPlots"] = {landPlots1, landPlots2};
    return j;
}

SaveSchema SaveSchema::FromJson(const nlohmann::json& j) {
    SaveSchema s;
    // Both building lists are required, and at() throws when one is missing. The lengths below are
    // optional and keep their defaults, for example 3 ship areas.
    for (const json& b : j.at("items")) s.items.push_back(BuildingSchemaFromJson(b));
    for (const json& b : j.at("sceneBuildings")) s.sceneBuildings.push_back(BuildingSchemaFromJson(b));
    s.harborAreas = j.value("harborAreas", s.harborAreas);
    s.shipAreas = j.value("shipAreas", s.shipAreas);
    s.containerTextures = j.value("containerTextures", 0);
    if (j.contains("landPlots")) {
        s.landPlots1 = j["landPlots"].at(0).get<int>();
        s.landPlots2 = j["landPlots"].at(1).get<int>();
    }
    return s;
}

SaveFileError::SaveFileError(const std::string& what, int offset)
    : std::runtime_error(fmt::format("{} (payload offset {})", what, offset)), offset_(offset) {}

// Counts by the same rule as ListMembers, without building the list. The two must change together,
// since connection positions are checked against that list.
size_t SaveFile::ListSize(const SaveSchema& schema) const {
    size_t n = schema.sceneBuildings.size();
    for (const Building& b : buildings)
        if (b.tag >= 0) ++n;
    return n;
}

SaveFile ParseSaveFile(std::span<const uint8_t> file, const SaveSchema& schema, bool describe) {
    if (file.size() < 4)
        throw SaveFileError(fmt::format("the file holds {} bytes, too few for the payload length", file.size()), 0);
    int index = 0;
    const int32_t length = SaveBytes::Take<int32_t>(file, index);
    // The subtraction cannot wrap because files under 4 bytes were refused above. A 100-byte file
    // may announce 0 to 96 bytes, and bytes after the announced payload are not parsed.
    if (length < 0 || static_cast<size_t>(length) > file.size() - 4)
        throw SaveFileError(fmt::format("the file announces a payload of {} bytes but holds {} after the length",
                                        length, file.size() - 4),
                            0);
    // From here on offsets count from the payload's start, so a reported offset of 10 is byte 14
    // of the file.
    return ParsePayload(file.subspan(4, static_cast<size_t>(length)), schema, describe);
}

namespace {

SaveFile ParseWith(std::span<const uint8_t> payload, const SaveSchema& schema, bool describe) {
    // Offsets and sizes are kept as int, so a larger payload could not be addressed.
    if (payload.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw SaveFileError("the payload is too large", 0);
    SaveFile file;
    file.payloadSize = static_cast<int>(payload.size());
    // Records the lengths of this attempt, which for an earlier layout differ from the caller's
    // schema.
    file.lengths.harborAreas = schema.harborAreas;
    file.lengths.shipAreas = schema.shipAreas;
    file.lengths.containerTextures = schema.containerTextures;
    file.lengths.landPlots1 = schema.landPlots1;
    file.lengths.landPlots2 = schema.landPlots2;
    Reader r(payload, 0, describe, file.values);

    // 1 Buildings.
    int end = OpenSection(r, "the buildings section length");
    while (r.index() < end) {
        SaveFile::Building b;
        const int at = r.index();
        b.tag = r.Int("building tag");
        r.Note(at, 'i');
        // Central tags are handled before the range test, which would otherwise refuse them as
        // negative.
        if (b.tag == -1 || b.tag == -2) {
            b.kind = SaveRecordKind::Central;
        } else if (b.tag < 0 || static_cast<size_t>(b.tag) >= schema.items.size()) {
            throw SaveFileError(
                fmt::format("building tag {} is outside the item list of {} entries", b.tag, schema.items.size()), at);
        } else {
            b.kind = schema.items[static_cast<size_t>(b.tag)].kind;
            // An item of this kind has no record to read, so its tag cannot be valid in a save.
            if (b.kind == SaveRecordKind::None)
                throw SaveFileError(fmt::format("item {} is not a building the save holds", b.tag), at);
        }
        b.record = ReadRecord(r, [&](Fields f) { BuildingRecord(r, b.kind, schema, f, file.repairs); });
        file.buildings.push_back(std::move(b));
    }
    r.Unlimit();

    // 2 Cables.
    end = OpenSection(r, "the cables section length");
    const int cableIDAt = r.index();
    // Read before any cable because it is the upper bound for the cable numbers here and in the
    // slots later. A section without cables still holds these 4 bytes.
    file.cableID = r.Take<uint32_t>("the next cable number");
    r.Note(cableIDAt, 'u');
    if (const std::string why = SaveChecks::CableNumber(file.cableID, schema); !why.empty())
        throw SaveValueError(fmt::format("the next cable number: {}", why), cableIDAt);
    while (r.index() < end) {
        SaveFile::Cable c;
        const int at = r.index();
        c.number = r.Take<uint32_t>("cable number");
        r.Note(at, 'u');
        if (c.number >= file.cableID)
            throw SaveFileError(
                fmt::format("cable {} is at or above the next cable number {}", c.number, file.cableID), at);
        // A point takes 12 bytes, three 4-byte floats.
        const int32_t n = r.Count("cable point count", 12);
        c.points.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) c.points.push_back(TakePoint(r, "cable point"));
        file.cables.push_back(std::move(c));
    }
    r.Unlimit();

    // 3 Connections.
    const std::vector<const SaveSchema::Building*> members = ListMembers(file, schema);
    const size_t listSize = members.size();
    end = OpenSection(r, "the connections section length");
    while (r.index() < end) {
        SaveFile::Connection c;
        const int at = r.index();
        c.position = r.Int("connection list position");
        r.Note(at, 'i');
        const SaveSchema::Building* member =
            c.position >= 0 && static_cast<size_t>(c.position) < listSize ? members[static_cast<size_t>(c.position)]
                                                                          : nullptr;
        if (!member)
            throw SaveFileError(fmt::format("connections of building {}, but the list holds {}", c.position, listSize),
                                at);
        if (!member->energyNode())
            throw SaveFileError(fmt::format("connections of building {}, which is not an energy node", c.position), at);
        // Each flag byte says whether a port list follows; 0 leaves the optional unset. A node
        // with 2 inputs and 1 output, both lists present and all slots empty, has a record of 1 +
        // 8 + 1 + 4 = 14 bytes. The record's JSON fields stay empty because the slots are kept in
        // the connection itself.
        c.record = ReadRecord(r, [&](Fields) {
            if (TakeBool(r, "inputs flag")) c.inputs = Slots(r, member->inputs, listSize, file.cableID);
            if (TakeBool(r, "outputs flag")) c.outputs = Slots(r, member->outputs, listSize, file.cableID);
        });
        file.connections.push_back(std::move(c));
    }
    r.Unlimit();

    // The save table's blocks: no lengths; every value must be there, but the payload may stop before a
    // tail block (one that does not read leaves the next starting where it began).
    file.tailOffset = -1;
    SaveTable::ForEach([&](const auto& entry) {
        using R = typename std::decay_t<decltype(entry)>::Record;
        SaveFile::Block b{entry.name, entry.shown, false, {}};
        // The -1 set above means no tail block has been reached, so only the first one sets the
        // offset.
        if (entry.tail && file.tailOffset < 0) file.tailOffset = r.index();
        const int start = r.index();
        const size_t repairs = file.repairs.size();
        try {
            b.record = ReadRecord(r, [&](Fields f) {
                SaveFields::Describer d(r, schema, f.target(), &file.repairs, r.values());
                R::SaveRecord(d);
            });
            b.present = true;
        } catch (const SaveValueError&) {
            throw;  // a tail block that holds a value out of range is as damaged as any other
        } catch (const SaveFileError&) {
            if (!entry.tail) throw;
            // Undoes what the failed read left behind, so the result does not report repairs or
            // values of a block that is absent. Repairs go back to the earlier count, values are
            // dropped by offset.
            file.repairs.resize(repairs);
            while (!file.values.empty() && file.values.back().offset >= start) file.values.pop_back();
            // If the payload ends at 110 and a block starting at 100 needs 16 bytes, reading
            // returns to 100 and the next tail block is tried there. If none fits, endOffset stays
            // 100 and 10 bytes count as unread.
            r.Seek(start);
        }
        file.blocks.push_back(std::move(b));
    });
    file.endOffset = r.index();
    return file;
}

}  // namespace

SaveFile ParsePayload(std::span<const uint8_t> payload, const SaveSchema& schema, bool describe) {
    // The lengths of earlier builds: "v2" wrote the land plots but no harbor areas (its content lengths
    // missed the harbor's), "v1" neither.
    SaveSchema v2 = schema;
    v2.harborAreas = {0, 0, 0};
    SaveSchema v1 = v2;
    v1.landPlots1 = v1.landPlots2 = 0;
    const struct {
        const SaveSchema* lengths;
        const char* layout;
    } earlier[] = {{&v2, "v2"}, {&v1, "v1"}};
    // Compares only the lengths that differ between layouts; ship areas and container textures are
    // the same in every attempt.
    auto same = [](const SaveSchema& a, const SaveSchema& b) {
        return a.harborAreas == b.harborAreas && a.landPlots1 == b.landPlots1 && a.landPlots2 == b.landPlots2;
    };
    // True when the content has neither harbor areas nor land plots. Every layout then reads
    // alike, so the first result or error is final.
    const bool sameLengths = same(v1, schema);
    std::optional<SaveFile> current;
    std::optional<SaveFileError> error;
    try {
        current = ParseWith(payload, schema, describe);
        // Reading without an error is not enough: wrong lengths can still happen to parse, and the
        // sign of that is an end short of the payload's.
        if (sameLengths || current->endOffset == current->payloadSize) return *std::move(current);
    } catch (const SaveFileError& e) {
        if (sameLengths) throw;
        error = e;
    }
    for (const auto& e : earlier) {
        // Skips an attempt that would repeat the first one. A schema with plots but no harbor
        // areas equals v2, so only v1 is tried.
        if (same(*e.lengths, schema)) continue;
        try {
            SaveFile old = ParseWith(payload, *e.lengths, describe);
            // The first layout that ends exactly at the payload's end wins, and failures of these
            // attempts are dropped.
            if (old.endOffset == old.payloadSize) {
                old.layout = e.layout;
                return old;
            }
        } catch (const SaveFileError&) {
        }
    }
    // No layout fitted exactly, so the first reading is returned although it stopped early;
    // callers can tell by comparing endOffset with payloadSize. Without one, the error thrown is
    // that of the content's own lengths, not of an earlier layout.
    if (current) return *std::move(current);
    throw *error;
}

// Absent blocks are treated as not found, though they have an entry in the list. The pointer leads
// into blocks and is valid only while that vector is unchanged.
const SaveFile::Record* SaveFile::Find(std::string_view name) const {
    for (const Block& b : blocks)
        if (b.present && name == b.name) return &b.record;
    return nullptr;
}

nlohmann::json SaveFile::ToJson() const {
    json j;
    j["payloadSize"] = payloadSize;
    json b = json::array();
    for (const Building& e : buildings) {
        json x{{"tag", e.tag}, {"kind", SaveRecordKindName(e.kind)}, {"offset", e.record.offset},
               {"size", e.record.size}};
        x["record"] = e.record.fields;
        b.push_back(x);
    }
    j["buildings"] = b;
    j["cableID"] = cableID;
    json c = json::array();
    for (const Cable& e : cables) {
        json pts = json::array();
        for (const glm::vec3& p : e.points) pts.push_back(Vec(p));
        c.push_back({{"number", e.number}, {"points", pts}});
    }
    j["cables"] = c;
    json con = json::array();
    for (const Connection& e : connections)
        con.push_back({{"position", e.position}, {"inputs", SlotsJson(e.inputs)}, {"outputs", SlotsJson(e.outputs)}});
    j["connections"] = con;
    for (const Block& b : blocks) {
        // An absent block shows as null under its own name, even one whose fields would otherwise
        // be spread over the top level.
        if (!b.present) {
            j[b.name] = nullptr;
            continue;
        }
        switch (b.shown) {
            case Shown::Object: j[b.name] = b.record.fields; break;
            // Merges the fields into the top level, where a key that is already there is
            // overwritten, so spread field names must not clash with other keys.
            case Shown::Spread: j.update(b.record.fields); break;
            // A file read without describing has no fields, and begin() of an empty object must
            // not be dereferenced, so null is shown instead.
            case Shown::Value: j[b.name] = b.record.fields.empty() ? json() : b.record.fields.begin().value(); break;
        }
    }
    json repaired = json::array();
    for (const Repair& e : repairs) repaired.push_back({{"offset", e.offset}, {"repair", e.what}});
    j["repairs"] = repaired;
    j["layout"] = layout;
    // 0 for a payload read to its exact end.
    j["unreadBytes"] = payloadSize - endOffset;
    return j;
}
