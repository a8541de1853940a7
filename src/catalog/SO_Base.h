// Catalog records: what the player can buy. The catalog work gives them names, prices and effects.
#pragma once

#include <algorithm>
#include <vector>

// Base of every catalog record.
class SO_Base {
public:
    SO_Base() = default;
    SO_Base(const SO_Base&) = delete;
    SO_Base& operator=(const SO_Base&) = delete;
    virtual ~SO_Base() = default;
};

// A building record. Every building record in memory is listed, so that the automatic-repair flags can be
// cleared before a save is applied.
class SO_Build : public SO_Base {
public:
    SO_Build() { Instances().push_back(this); }
    ~SO_Build() override { std::erase(Instances(), this); }

    bool GetAutoRepair() const { return AutoRepair; }
    void SetAutoRepair(bool enabled) { AutoRepair = enabled; }

    // Every building record alive, in creation order.
    static const std::vector<SO_Build*>& All() { return Instances(); }

private:
    static std::vector<SO_Build*>& Instances() {
        static std::vector<SO_Build*> records;
        return records;
    }

    bool AutoRepair = false;
};
