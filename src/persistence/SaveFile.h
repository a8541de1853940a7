// The save file as plain data: what a payload holds, read completely before anything of it touches the
// game. A payload that does not read completely is damaged and is never applied: SaveFileError names
// what is wrong and the payload offset where it was found.
//
// The file is int32 N, then N bytes of payload:
//   1 buildings section   int32 length, then per listed building: int32 tag (-1/-2 the central of map
//                         1/2, else the catalog index in the build menu's item list) and its record
//   2 cables section      int32 length, uint32 next cable number, then per cable: uint32 number, int32 n,
//                         n vectors
//   3 connections section int32 length, then per energy node: int32 list position, its port lists
//   then the blocks of the save table (SaveTable.h): the clearing record, technologies, automatic-repair
//   flags, economy, day record, harbor block, land plots, river record, then the optional tail: fuel stock,
//   total research, the offline record, the dam outflow.
//
// Some lengths are not in the file but in the game's content: the ports of each kind of building, the
// container areas of the harbor, the land plots of the scenes. SaveSchema carries them; the game builds
// it from its content (SaveGameManager::CurrentSchema) and tools read it from JSON.
//
// Files of the build before the harbor's areas and the land plots have none of them; those of the builds
// after the plots and before the harbor's areas were counted have plots and no areas. A payload that does
// not read completely, ending exactly at its end, with the content's lengths is read again with those of
// these builds (layout "v2", then "v1"); the records it lacks then keep their fresh values.
#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/SaveRecordKind.h"

class SaveSchema {
public:
    struct Building {
        SaveRecordKind kind = SaveRecordKind::None;
        int inputs = 0;   // input connectors
        int outputs = 0;  // output connectors
        int map = 0;      // a central's map
        bool energyNode() const;
    };
    std::vector<Building> items;           // by catalog index
    std::vector<Building> sceneBuildings;  // the building list before the save is applied
    std::array<int, 3> harborAreas{0, 0, 0};  // container areas of the harbor at levels 1, 2, 3
    int shipAreas = 3;                     // container areas of the ship
    int containerTextures = 0;             // the ship's container textures (0: not checked)
    int landPlots1 = 0, landPlots2 = 0;    // the two land-plot lists

    nlohmann::json ToJson() const;
    static SaveSchema FromJson(const nlohmann::json& j);  // throws nlohmann::json::exception
};

class SaveFileError : public std::runtime_error {
public:
    SaveFileError(const std::string& what, int offset);
    int offset() const { return offset_; }

private:
    int offset_;
};

// A value that reads but that no game holds (out of its range, not finite, a bool byte of 7): the file is
// damaged even where a payload may stop early.
class SaveValueError : public SaveFileError {
public:
    using SaveFileError::SaveFileError;
};

struct SaveFile {
    // A run of payload bytes read by its owner's reader; fields are what it holds, for tools.
    struct Record {
        int offset = 0, size = 0;
        nlohmann::json fields = nlohmann::json::object();
    };
    struct Building {
        int32_t tag = 0;
        SaveRecordKind kind = SaveRecordKind::None;
        Record record;
    };
    struct Cable {
        uint32_t number = 0;
        std::vector<glm::vec3> points;
    };
    struct Slot {
        int32_t slot = -1;  // -1: empty
        int32_t building = 0;
        uint32_t cable = 0;
        float scale = 1.0f;
    };
    struct Connection {
        int32_t position = 0;
        Record record;
        std::optional<std::vector<Slot>> inputs, outputs;  // empty: the node had no such list
    };
    // How a block shows in the JSON: its fields as an object under its name, its fields at the top level,
    // or its one field's value under its name.
    enum class Shown { Object, Spread, Value };
    struct Block {
        const char* name = "";
        Shown shown = Shown::Object;
        bool present = false;  // false: the payload stopped before it (a tail block)
        Record record;
    };

    // A value out of its range that the game takes mended (SaveChecks.h): where, and what it became.
    struct Repair {
        int offset = 0;
        std::string what;
    };

    // A value of the payload, for tools that change one value of a file (the fuzz target): where it is and
    // its type ('i' int32, 'u' uint32, 'f' float, 'b' bool, 'd' date).
    struct Value {
        int offset = 0;
        char type = 'i';
    };

    int payloadSize = 0;
    std::vector<Building> buildings;
    uint32_t cableID = 0;
    std::vector<Cable> cables;
    std::vector<Connection> connections;
    std::vector<Block> blocks;  // the save table's blocks, in its order
    int tailOffset = 0;         // where the optional tail starts
    int endOffset = 0;          // where reading stopped
    const char* layout = "current";  // or "v2" (no harbor areas), "v1" (no harbor areas nor plots)
    SaveSchema lengths;         // the content's lengths it was read with (no building lists)
    std::vector<Repair> repairs;  // in payload order
    std::vector<Value> values;    // every value read, in payload order (only when described)

    // The block of that name when the payload holds it, else null.
    const Record* Find(std::string_view name) const;

    // The building list as it is once applied: the scene's buildings, then the loaded ones in file order.
    size_t ListSize(const SaveSchema& schema) const;

    nlohmann::json ToJson() const;
};

// Reads a whole file (length and payload). Throws SaveFileError. With describe false the records'
// fields are checked but not kept (Record::fields stay empty): what the game needs, at a fraction of the cost.
SaveFile ParseSaveFile(std::span<const uint8_t> file, const SaveSchema& schema, bool describe = true);
// Reads a payload alone.
SaveFile ParsePayload(std::span<const uint8_t> payload, const SaveSchema& schema, bool describe = true);

const char* SaveRecordKindName(SaveRecordKind kind);
