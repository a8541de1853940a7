// Fuzz target of the save-file reader: any bytes either read completely into a description or fail with
// a SaveFileError; nothing else may happen (no crash, no other exception, no read outside the input, no
// leak, no allocation the input's size does not justify).
//
// The lengths the file does not store come from the schema named by VOLTISLE_FUZZ_SCHEMA (written by
// `voltisle-save --write-schema`), else from a built-in one shaped like the game's content.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>

#include "persistence/SaveFile.h"

namespace {

SaveSchema schema;

SaveSchema BuiltIn() {
    using K = SaveRecordKind;
    SaveSchema s;
    for (const K k : {K::Producer, K::Node, K::Research, K::Dam, K::Furnace, K::Nuclear, K::WaterWheel, K::Base, K::None})
        s.items.push_back({k, k == K::Node ? 2 : 0, k == K::Research || k == K::Base || k == K::None ? 0 : 2, 0});
    s.sceneBuildings = {{K::Central, 6, 0, 1}, {K::Central, 6, 0, 2}};
    s.harborAreas = {1, 2, 3};
    s.containerTextures = 4;
    s.landPlots1 = 3;
    s.landPlots2 = 2;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    schema = BuiltIn();
    if (const char* path = std::getenv("VOLTISLE_FUZZ_SCHEMA")) {
        std::ifstream in(path);
        schema = SaveSchema::FromJson(nlohmann::json::parse(in));
        // The buildings whose templates the game does not have yet, after the game's items (the seeds'
        // indices stay valid), so that their records are read too.
        using K = SaveRecordKind;
        for (const K k : {K::Base, K::Dam, K::Furnace, K::Nuclear, K::WaterWheel})
            schema.items.push_back({k, 0, k == K::Base ? 0 : 2, 0});
        if (schema.containerTextures == 0) schema.containerTextures = 4;
        // Container areas at the harbor's higher levels (the seeds' harbor is at level 1 and keeps its own).
        if (schema.harborAreas[1] == 0) schema.harborAreas[1] = 2;
        if (schema.harborAreas[2] == 0) schema.harborAreas[2] = 3;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the game reads (fields checked only); every 64th input also as the inspector does, with its JSON.
    const bool describe = size % 64 == 0;
    try {
        const SaveFile file = ParseSaveFile(std::span<const uint8_t>(data, size), schema, describe);
        // The description of a file that reads stays inside it.
        if (file.endOffset > file.payloadSize || file.tailOffset > file.endOffset) std::abort();
        if (describe) (void)file.ToJson().dump();
    } catch (const SaveFileError&) {
    }
    return 0;
}
