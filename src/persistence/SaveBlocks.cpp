#include "persistence/SaveBlocks.h"

#include "persistence/SaveFields.h"

namespace SaveBlocks {

void WriteBuilding(const PObject_Base& b, std::vector<uint8_t>& out) {
    WithRecordClass(b.SaveKind(), [&]<class C>() { SaveFields::Write(static_cast<const C&>(b), out); });
}

int ReadBuilding(PObject_Base& b, std::span<const uint8_t> data, int index, bool checked) {
    WithRecordClass(b.SaveKind(), [&]<class C>() {
        index = checked ? SaveFields::ReadChecked(static_cast<C&>(b), data, index)
                        : SaveFields::Read(static_cast<C&>(b), data, index);
    });
    b.OnSaveRecordRead();
    return index;
}

}  // namespace SaveBlocks
