// The electric central's sale and the research center's points.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/SO_Base.h"
#include "core/GameManager.h"
#include "persistence/SaveBytes.h"
#include "platform/Audio.h"
#include "support/EnergyTestUtil.h"
#include "support/River.h"

namespace {

using energytest::Bought;
using GET = GenericEnergyTechnology;
using GM = GameManager;

// Adds nothing to the economy fixture except a suite name. The tests below count on its starting
// money of 20000.
class CentralTest : public energytest::EconomyTest {};

// One sale scenario: what is delivered and under which upgrade, followed by the state expected
// after the last tick.
struct SaleCase {
    const char* what;
    float delivered;  // per tick
    int ticks;
    float centralPercentage;  // ElectricCentral upgrade factor (level 1 when not 1)
    const char* record;       // the central's catalog record
    // Needs at least as many entries as there are ticks, since it is indexed by the tick number.
    std::vector<float> earned;  // per tick
    float waiting;
    float sold;  // the money the sales paid
    float capacity;
};

TEST_F(CentralTest, TheCentralSellsUpToItsCapacityAndPaysWholeMoneyOnly) {
    // In the first case the stock before each sale is 600, 650 and 700; each sale takes 550, so
    // 50, 100 and then 150 wait. A fraction below one unit of money is lost, not carried over: two
    // deliveries of 0.6 would otherwise have paid 1 on the second tick. After a sale the capacity
    // holds the amount that sale took, cut fraction included, hence 0.6 and 300.9.
    const SaleCase cases[] = {
        {"600 a tick: 550 sold, the rest waits", 600, 3, 1, "ElectricCentral", {550, 550, 550}, 150, 1650, 550},
        {"0.6 a tick earns nothing and counts nothing", 0.6f, 2, 1, "ElectricCentral", {0, 0}, 0, 0, 0.6f},
        {"fractions are cut, not rounded, and not counted", 300.9f, 2, 1, "ElectricCentral", {300, 300}, 0, 600, 300.9f},
        {"exactly the capacity", 550, 1, 1, "ElectricCentral", {550}, 0, 550, 550},
        {"an upgrade raises the sale limit", 900, 1, 1.5f, "ElectricCentral", {825}, 75, 825, 825},
        {"the record's level does not matter", 600, 1, 1, "Transformator_Small", {550}, 50, 550, 550},
    };
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh world. The last one expects a limit of 550 right after a case
        // that raised it to 825, so the upgrade must not survive the reset. The map index is set
        // again afterwards for the same reason.
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        auto* central = Bought<ElectricCentral>("ElectricCentral");
        // The record is exchanged before the first Step, so start-up already works with it.
        central->build = Catalog::Get(c.record);
        if (c.centralPercentage != 1.0f) {
            // Entry 3 holds the central's upgrade: a factor of 1.5 at level 1 turns 550 into 825.
            GM::technologies[3].SetPercentage(c.centralPercentage);
            GM::technologies[3].SetUpgradeLevel(1);
        }
        Step();
        for (int tick = 0; tick < c.ticks; ++tick) {
            central->ReceiveEnergy(c.delivered);
            // Read before SendEnergy, so the difference would also show money moved by the
            // transport phase.
            const float before = GM::Money;
            central->SendEnergy();  // the transport phase leaves it alone
            central->SellEnergy();
            EXPECT_EQ(GM::Money - before, c.earned[static_cast<size_t>(tick)]) << "tick " << tick;
        }
        EXPECT_FLOAT_EQ(central->EnergyReceived, c.waiting);
        EXPECT_FLOAT_EQ(central->GetTotalEnergySold(), c.sold);
        EXPECT_FLOAT_EQ(central->capacity, c.capacity);
        EXPECT_EQ(central->Health, 100.0f) << "no wear";
    }
}

TEST_F(CentralTest, AfterATickWithNothingSoldTheCapacityIsBackOnTheNextFrame) {
    auto* central = Bought<ElectricCentral>("ElectricCentral");
    central->buildingAudioClip = "SFX/Loop/electric_hum";
    Step();
    EXPECT_EQ(central->capacity, 550.0f) << "set at start";
    Step();
    ASSERT_TRUE(central->audioSource->isPlaying()) << "a central with a capacity hums";

    // With an empty stock the sale takes nothing, and the capacity, which holds the amount last
    // taken, drops to 0.
    central->SellEnergy();  // nothing waiting
    EXPECT_EQ(central->capacity, 0.0f);
    EXPECT_EQ(GM::Money, 20000.0f);
    // The sound is judged in this Step while the capacity is still 0, and the capacity is restored
    // in the same Step. That is why the silence lasts one frame and the hum returns on the next
    // Step.
    Step();
    EXPECT_FALSE(central->audioSource->isPlaying()) << "silent for that frame";
    EXPECT_EQ(central->capacity, 550.0f);
    Step();
    EXPECT_TRUE(central->audioSource->isPlaying());
}

TEST_F(CentralTest, SellingEverythingAtOncePaysTheWholeStockTruncated) {
    auto* central = Bought<ElectricCentral>("ElectricCentral");
    Step();
    EXPECT_FALSE(central->SellAllEnergy()) << "nothing waiting";
    EXPECT_EQ(GM::Money, 20000.0f);
    // The amount is well above the 550 a normal sale may take, so this also shows that selling
    // everything ignores the limit. It pays 1234, and the remaining 0.75 is dropped instead of
    // left waiting.
    central->ReceiveEnergy(1234.75f);
    EXPECT_TRUE(central->SellAllEnergy());
    EXPECT_EQ(GM::Money, 21234.0f);
    EXPECT_EQ(central->EnergyReceived, 0.0f);
    EXPECT_FLOAT_EQ(central->TotalEnergySold, 1234.0f) << "the total counts the money paid";
    EXPECT_FALSE(central->SellAllEnergy());
}

TEST_F(CentralTest, TheCentralNeitherWearsNorPassesOnNorFloods) {
    GM::CurrentMapIndex = 2;
    auto* central = Bought<ElectricCentral>("ElectricCentral");
    // A central does not take the map on screen at start-up, so it is put on the shown map by
    // hand.
    central->builtMapIndex = 2;
    energytest::RiverAt({500.0f, 0, 500.0f});
    Step(3);
    // About nine times the sale limit, yet the whole amount stays waiting, costs no health and
    // does not count as an overload.
    central->ReceiveEnergy(5000);
    central->SendEnergy();
    central->DealDamage();
    EXPECT_EQ(central->EnergyReceived, 5000.0f);
    EXPECT_EQ(central->Health, 100.0f);
    EXPECT_FALSE(central->IsOverloaded());
}

// ---------------------------------------------------------------------------------------------------
// Research center

TEST_F(CentralTest, AResearchCenterYieldsItsPointsEveryTick) {
    struct Row {
        const char* record;
        float percentage;
        int level;
        float perTick;
    };
    // The last row expects eight times 11.25, which matches the factor 2 applied once for each of
    // three levels.
    const Row rows[] = {{"ResearchCenter_Small", 1, 0, 11.25f},
                        {"ResearchCenter_Medium", 1, 0, 22.5f},
                        {"ResearchCenter_Big", 1, 0, 45},
                        {"ResearchCenter_Small", 2, 3, 90}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.record);
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        GM::technologies[4].SetPercentage(r.percentage);
        GM::technologies[4].SetUpgradeLevel(r.level);
        auto* center = Bought<GenericResearch>(r.record);
        ASSERT_NE(center, nullptr);
        // Starting at 5 instead of 0 shows that ticks add to both counters: a small center ends at
        // 5 + 2 * 11.25 = 27.5. The center's own total starts at 0 and ends at 22.5.
        GM::Research = 5;
        GM::totalResearch = 5;
        Step();
        energytest::RunTick();
        energytest::RunTick();
        EXPECT_FLOAT_EQ(GM::Research, 5 + 2 * r.perTick);
        EXPECT_FLOAT_EQ(GM::totalResearch, 5 + 2 * r.perTick);
        EXPECT_FLOAT_EQ(center->GetOutputPerTick(), r.perTick);
        EXPECT_FLOAT_EQ(center->GetTotalProduction(), 2 * r.perTick);
        EXPECT_EQ(GM::Money, 20000.0f);
    }
}


// A float counter stops at 2^28 for 11.25 a tick (half its step is 16); the counters keep growing.
TEST_F(CentralTest, LargeCountersStillGrowByASmallCentersPointsAndASmallSale) {
    // The starts are 2^28, 2^32 and 10^12. Even at the last one neighbouring doubles lie about
    // 0.0001 apart, so the sums are exact and can be compared with EXPECT_EQ.
    const double starts[] = {268435456.0, 4294967296.0, 1.0e12};
    for (double start : starts) {
        SCOPED_TRACE(start);
        engine::Engine::Reset();
        GM::CurrentMapIndex = 1;
        Bought<GenericResearch>("ResearchCenter_Small");
        auto* central = Bought<ElectricCentral>("ElectricCentral");
        GM::Research = start;
        GM::totalResearch = start;
        GM::Money = start;
        Step();
        // Delivered once, so the first tick sells all 100 and the second finds nothing: money
        // grows by 100, while research grows on both ticks.
        central->ReceiveEnergy(100);
        energytest::RunTick();
        energytest::RunTick();
        EXPECT_EQ(GM::Research, start + 22.5);
        EXPECT_EQ(GM::totalResearch, start + 22.5);
        EXPECT_EQ(GM::Money, start + 100);
    }
}
}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------------
// Save records

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    // Take advances the offset it is given, so it works on a local copy and every call reads from
    // its own position.
    int at = static_cast<int>(offset);
    return SaveBytes::Take<float>(bytes, at);
}

TEST_F(CentralTest, EachBuildingAppendsItsOwnFieldsToItsSaveRecord) {
    auto* panel = Bought<GenericEnergyProducer>("Solar_Small");
    auto* central = Bought<ElectricCentral>("ElectricCentral", {20, 0, 0});
    auto* center = Bought<GenericResearch>("ResearchCenter_Small", {40, 0, 0});
    Step();
    // The values set here have exact binary fractions, so they can be compared without a tolerance
    // after the round trip.
    panel->TotalEnergyProduced = 1234.5f;
    panel->Health = 42.25f;
    central->TotalEnergySold = 98765.5f;
    center->totalProduction = 321.75f;
    struct Row {
        PObject_Base* building;
        size_t size, offset;
        float value;
    };
    // Each building's own total is the last float of its record: 49 - 4 = 45 for the two energy
    // nodes and 32 - 4 = 28 for the center, whose field directly follows the 28-byte head.
    const Row rows[] = {{panel, 49, 45, 1234.5f}, {central, 49, 45, 98765.5f}, {center, 32, 28, 321.75f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.building->TypeName());
        const std::vector<uint8_t> bytes = r.building->GetDataToSave();
        ASSERT_EQ(bytes.size(), r.size);
        EXPECT_EQ(FloatAt(bytes, r.offset), r.value);
    }
    EXPECT_EQ(FloatAt(panel->GetDataToSave(), 36), 42.25f) << "the node's health after the head and two totals";

    // Loaded into fresh buildings: the fields come back, and a loaded central has its sale capacity.
    auto* panel2 = Bought<GenericEnergyProducer>("Solar_Small", {60, 0, 0});
    auto* central2 = Bought<ElectricCentral>("ElectricCentral", {80, 0, 0});
    auto* center2 = Bought<GenericResearch>("ResearchCenter_Small", {100, 0, 0});
    // Loading starts at offset 0, so the returned end offset equals the record's size.
    EXPECT_EQ(panel2->LoadSavedData(panel->GetDataToSave(), 0), 49);
    EXPECT_EQ(central2->LoadSavedData(central->GetDataToSave(), 0), 49);
    EXPECT_EQ(center2->LoadSavedData(center->GetDataToSave(), 0), 32);
    EXPECT_EQ(panel2->TotalEnergyProduced, 1234.5f);
    EXPECT_EQ(panel2->Health, 42.25f);
    EXPECT_EQ(central2->TotalEnergySold, 98765.5f);
    // No Step has run since this central was created, so the capacity must come from loading and
    // not from start-up.
    EXPECT_EQ(central2->capacity, 550.0f);
    EXPECT_EQ(center2->totalProduction, 321.75f);
    std::vector<uint8_t> cut = central->GetDataToSave();
    // Removing one byte damages only the central's own total. The head and the node's part are
    // still complete, so the length check has to cover the last field too.
    cut.pop_back();
    EXPECT_THROW(central2->LoadSavedData(cut, 0), std::out_of_range);
}

}  // namespace
