#include "catalog/SO_UI_Root.h"

#include <fmt/format.h>

#include "catalog/Catalog.h"
#include "platform/Content.h"

void SO_UI_Root::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v("ThisWindowIndex", ThisWindowIndex);
    std::vector<std::string> names;
    for (const SO_Base* record : items) names.push_back(record ? record->name() : std::string());
    v("items", names);
    std::vector<SO_Base*> records;
    for (size_t i = 0; i < names.size(); ++i) {
        SO_Base* record = names[i].empty() ? nullptr : Catalog::Find(names[i]);
        if (!record && !names[i].empty())
            throw engine::ContentError(fmt::format("{}: component SO_UI_Root: field \"items[{}]\": no catalog record named \"{}\"",
                                                   gameObject() ? gameObject()->transform().Path() : "?", i, names[i]));
        records.push_back(record);
    }
    items = std::move(records);
}
