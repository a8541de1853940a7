// Catalog records: the shipped content, the file reader's messages, names and descriptions in three
// languages, prices and the effects of a purchase.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "catalog/Catalog.h"
#include "catalog/SO_Base.h"
#include "catalog/SO_UI_Root.h"
#include "core/GameManager.h"
#include "core/GameManagerClasses.h"
#include "energy/GenericEnergyTechnology.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Sprites.h"
#include "support/LogCapture.h"
#include "support/GameTest.h"

namespace {

using GM = GameManager;
using ET = GameManager::EnergyType;
using BL = GameManager::BuildLevel;

// Adds nothing to GameTest. The tests read and write GameManager's static state directly (Money,
// Level, language, technologies, GameBuildings) and expect starting values, such as level 0 before
// the first unlock, so that state has to be fresh for each test.
class CatalogTest : public GameTest {};

// ---------------------------------------------------------------------------------------------------
// The shipped catalog

TEST_F(CatalogTest, ShippedRecordsLoadAndFollowTheNamingScheme) {
    ASSERT_TRUE(Catalog::Load());
    EXPECT_TRUE(Catalog::LoadErrors().empty());
    const std::vector<SO_Base*> all = Catalog::All();
    // Stops here on an empty catalog, since the loop below would otherwise pass without checking a
    // single record.
    ASSERT_FALSE(all.empty());

    for (const SO_Base* record : all) {
        const std::string& name = record->name();
        SCOPED_TRACE(name);
        for (const std::string* text : {&record->EN_Description, &record->PT_Description, &record->ES_Description})
            EXPECT_FALSE(text->empty());
        // Fails only when all three names are equal. A word that two of the languages share, such
        // as one spelling in Portuguese and Spanish, passes.
        EXPECT_FALSE(record->EN_Name == record->PT_Name && record->PT_Name == record->ES_Name)
            << "a name that is the same in all three languages is an untranslated one";
        EXPECT_FALSE(record->Icon.empty());

        // The casts sort the records by type, and one that is none of the three falls through to
        // the failure at the end of the chain.
        if (const auto* b = dynamic_cast<const SO_Build*>(record)) {
            // These three stand outside the type-and-level naming scheme. The continue also skips
            // the template check, which ElectricCentral could not pass.
            if (name == "Heliporto" || name == "Barragem" || name == "ElectricCentral") continue;
            // A Solar record of level Small must be named "Solar_Small".
            EXPECT_EQ(name, Catalog::EnergyTypeName(b->EnergyType) + "_" + Catalog::BuildLevelName(b->Level));
            EXPECT_TRUE(b->HasBuildTemplate());
        } else if (const auto* u = dynamic_cast<const SO_Upgrade*>(record)) {
            // These two upgrade no energy type, so neither the "Upgrade_" name nor the percentage
            // check applies to them.
            if (name == "Harbor" || name == "OfflineBonus") {
                EXPECT_EQ(u->Upgrade, ET::None);
                continue;
            }
            EXPECT_EQ(name, "Upgrade_" + Catalog::EnergyTypeName(u->Upgrade));
            // At 0 percent the production factor would be 1 at any upgrade level, so the purchase
            // would take money and give nothing.
            EXPECT_GT(u->Percentage, 0);
        } else if (const auto* r = dynamic_cast<const SO_Research*>(record)) {
            // A rfind limited to position 0 is a prefix test: it returns 0 when the name starts
            // with "Research_" and npos otherwise.
            EXPECT_EQ(name.rfind("Research_", 0), 0u);
            if (r->RewardType == SO_Research::ResearchReward::AutoRepair) {
                // The cast gives null both for a missing reward and for one that is no building,
                // and the assert ends the test before the next line dereferences RewardBuild.
                ASSERT_NE(dynamic_cast<const SO_Build*>(r->RewardBuild), nullptr);
                // The repair of Solar_Small must therefore be named
                // "Research_AutoRepair_Solar_Small".
                EXPECT_EQ(name, "Research_AutoRepair_" + r->RewardBuild->name());
            }
        } else {
            ADD_FAILURE() << "a plain SO_Base record";
        }
    }

    // The special records the build menu and the scenes look up by name.
    EXPECT_NE(Catalog::GetAs<SO_Upgrade>("Harbor"), nullptr);
    EXPECT_NE(Catalog::GetAs<SO_Upgrade>("OfflineBonus"), nullptr);
    EXPECT_NE(Catalog::GetAs<SO_Build>("Heliporto"), nullptr);
    EXPECT_NE(Catalog::GetAs<SO_Build>("Barragem"), nullptr);
    const auto* central = Catalog::GetAs<SO_Build>("ElectricCentral");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->EnergyType, ET::ElectricCentral);
    EXPECT_FALSE(central->HasBuildTemplate()) << "the centrals stand in the map scenes";
}

// A new player earns money only with a producer and a transformer (the central takes transformers
// only): both must be affordable at once, and unlocked.
// Every record's pictures and template are there: the icon it names, the outline sprite the build
// window, the panels and the connection window load beside it ("Outline/outline_" + the icon's name),
// and for a building record its template, which carries the building's component for this record.
TEST_F(CatalogTest, EveryRecordsIconOutlineAndTemplateResolve) {
    // Collects errors logged during the whole loop. The check after the loop catches a problem
    // that was logged although the load still returned something.
    LogCapture log(engine::LogLevel::Error);
    for (const SO_Base* record : Catalog::All()) {
        SCOPED_TRACE(record->name());
        ASSERT_FALSE(record->Icon.empty()) << "every record shows a picture";
        const auto icon = engine::Sprite::Load(record->Icon);
        ASSERT_NE(icon, nullptr) << record->Icon;
        EXPECT_GT(icon->width, 0);
        EXPECT_EQ(icon->width, icon->height) << "square, as the lists and banners frame it";
        // The path is built from the loaded sprite's own name, not from the record's Icon string,
        // so the icon has to load first.
        const auto outline = engine::Sprite::Load("Outline/outline_" + icon->name);
        ASSERT_NE(outline, nullptr) << "Outline/outline_" << icon->name;
        EXPECT_EQ(outline->width, icon->width);
        const auto* build = dynamic_cast<const SO_Build*>(record);
        if (!build) continue;
        // Leaves before GetBuildTemplate, because such a record has no model to inspect.
        if (!build->HasBuildTemplate()) {
            EXPECT_EQ(build->EnergyType, ET::ElectricCentral) << "only the central stands in the scene unbought";
            continue;
        }
        const engine::GameObject* model = build->GetBuildTemplate();
        ASSERT_NE(model, nullptr) << build->BuildTemplate;
        const auto* building = model->GetComponent<PObject_Base>();
        ASSERT_NE(building, nullptr);
        // Compares pointers, so a template whose building refers to another record fails even if
        // the two records hold equal values.
        EXPECT_EQ(building->build, build) << "the template's building is of this record";
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(CatalogTest, ANewPlayerCanAffordASolarPanelAndATransformer) {
    const auto* solar = Catalog::GetAs<SO_Build>("Solar_Small");
    const auto* transformer = Catalog::GetAs<SO_Build>("Transformator_Small");
    ASSERT_TRUE(solar && transformer);
    EXPECT_EQ(solar->UnlockLevel, 0);
    EXPECT_EQ(transformer->UnlockLevel, 0);
    // Money has not been touched yet, so this is the starting sum. The two prices are added
    // because affording either one alone is not enough.
    EXPECT_LE(solar->GetPrice() + transformer->GetPrice(), GM::Money);
    // Both must be offered on the same map, or the panel could not be joined to the transformer.
    EXPECT_TRUE(solar->map1 && transformer->map1);
}

// Each research unlock raises the level by one, so every level up to the overview's 14 opens a building
// (the research shop sells the unlock of a level shared by two buildings once: BuildMenuTest).
TEST_F(CatalogTest, EveryUnlockLevelOpensABuilding) {
    // Groups building names by unlock level. Level 0 is left out because those buildings are open
    // from the start, and records without a template because they cannot be bought.
    std::map<int, std::vector<std::string>> byLevel;
    for (const SO_Base* record : Catalog::All())
        if (const auto* b = dynamic_cast<const SO_Build*>(record); b && b->HasBuildTemplate() && b->UnlockLevel > 0)
            byLevel[b->UnlockLevel].push_back(b->name());
    // operator[] inserts an empty list for a level that no building has, so a gap is reported with
    // its number.
    for (int level = 1; level <= 14; ++level) EXPECT_FALSE(byLevel[level].empty()) << "level " << level;
    // After the loop the keys 1 to 14 all exist, so the last key differs from 14 only when some
    // building unlocks at a higher level.
    EXPECT_EQ(byLevel.rbegin()->first, 14);
}

// Every producer a player unlocks can reach a central: each of its cables, at the top of the usual wind
// (100 km/h) or with a full dam of four wheels, fits a transformer buyable at the producer's level on a
// map where the producer stands. The nuclear plant counts at one unit of fuel a step.
TEST_F(CatalogTest, EveryUnlockedProducerHasACarryingGridAtItsLevel) {
    // Gathered in a pass of their own, because a producer may come before its transformers in the
    // catalog's order.
    std::vector<const SO_Build*> transformers;
    for (const SO_Base* base : Catalog::All())
        if (const auto* b = dynamic_cast<const SO_Build*>(base); b && b->HasBuildTemplate() && b->EnergyType == ET::Transformator)
            transformers.push_back(b);
    int producers = 0;
    for (const SO_Base* base : Catalog::All()) {
        const auto* b = dynamic_cast<const SO_Build*>(base);
        if (!b || !b->HasBuildTemplate()) continue;
        const ET type = b->EnergyType;
        // Transformers, research centers, the central and records of no type produce no energy to
        // carry, so they are passed over.
        if (type != ET::Solar && type != ET::Eolic && type != ET::WaterWheel && type != ET::Steam && type != ET::Nuclear)
            continue;
        ++producers;
        SCOPED_TRACE(b->name());
        const auto* node = b->GetBuildTemplate()->GetComponent<GenericEnergyTechnology>();
        ASSERT_NE(node, nullptr);
        const int cables = node->GetMaxOutputConnections();
        // The peak is divided by this count below, so zero has to stop the test here.
        ASSERT_GT(cables, 0);
        float peak = GM::GetProductionPerSecond(type, b->Level);
        // The table value holds for wind at 50 km/h, so 100 km/h doubles it: a Big turbine's 600
        // becomes 1200.
        if (type == ET::Eolic) peak *= 100.0f / 50.0f;
        // Four wheels at 1.1 times the table value each, so the peak is 4.4 times that of one
        // wheel.
        if (b->name().find("Barragem") != std::string::npos) peak *= 4 * 1.1f;
        // Assumes that the output is split evenly: a peak of 1200 over 3 cables would put 400 on
        // each.
        const float perCable = peak / static_cast<float>(cables);
        const SO_Build* carrier = nullptr;
        for (const SO_Build* t : transformers) {
            // One shared map is enough; the transformer need not be sold on each map that has the
            // producer.
            const bool sameMap = (t->map1 && b->map1) || (t->map2 && b->map2);
            if (t->UnlockLevel > b->UnlockLevel || !sameMap) continue;
            // For a transformer the production figure is the load it can carry, 400 for a Big one
            // without upgrades. A load exactly at the limit still fits.
            if (GM::GetProductionPerSecond(ET::Transformator, t->Level) < perCable) continue;
            // Keeps the cheapest transformer that fits, since its price also goes into the payback
            // sum below.
            if (!carrier || t->GetPrice() < carrier->GetPrice()) carrier = t;
        }
        EXPECT_NE(carrier, nullptr) << perCable << " a cable at level " << b->UnlockLevel << " and no transformer carries it";
        // It pays back its price (and its grid's) within a few hundred ticks of mean output.
        float mean = GM::GetProductionPerSecond(type, b->Level) * (type == ET::Solar ? 0.5f : 1.0f);
        // The mean counts four wheels at 0.6, or 2.4 times one wheel, where the peak above used
        // 4.4.
        if (b->name().find("Barragem") != std::string::npos) mean *= 4 * 0.6f;
        // perCable * cables is the whole peak again, and rounding up gives the number of
        // transformers to buy: a peak of 1000 on transformers of 400 needs 3. The zero for a
        // missing carrier avoids a null dereference, because the expectation above does not end
        // the test.
        const float grid = carrier ? carrier->GetPrice() * std::ceil(perCable * cables / GM::GetProductionPerSecond(ET::Transformator, carrier->Level)) : 0;
        // A small solar panel at 1500 with a mean of 25 a tick takes 60 ticks for itself, before
        // its grid is added.
        EXPECT_LE((b->GetPrice() + grid) / mean, 400.0f) << "ticks to pay back";
    }
    // Guards against the filters above skipping nearly everything, which would let the loop pass
    // with little tested.
    EXPECT_GE(producers, 10);
}

// The build menu knows four records by a part of their name: no other record may carry that part, or it
// would be locked or priced as that record is.
TEST_F(CatalogTest, OnlyTheSpecialRecordsCarryTheSpecialNames) {
    // The search matches anywhere in a name, so a record called "Harbor_Big" would fail here.
    for (const char* special : {"Harbor", "OfflineBonus", "Heliporto", "Barragem"})
        for (const SO_Base* record : Catalog::All())
            if (record->name().find(special) != std::string::npos) {
                EXPECT_EQ(record->name(), special);
            }
}

// The furnace burns four times the fuel at level Big: both sizes exist, at one unlock level.
TEST_F(CatalogTest, SteamComesInTwoSizes) {
    const auto* medium = Catalog::GetAs<SO_Build>("Steam_Medium");
    const auto* big = Catalog::GetAs<SO_Build>("Steam_Big");
    // Both pointers are dereferenced below, so a missing record has to end the test here.
    ASSERT_TRUE(medium && big);
    EXPECT_EQ(big->Level, BL::Big);
    EXPECT_EQ(big->EnergyType, ET::Steam);
    EXPECT_EQ(big->UnlockLevel, medium->UnlockLevel);
    EXPECT_GT(big->price, medium->price);
}

// ---------------------------------------------------------------------------------------------------
// Reading record files

struct BrokenFile {
    // The complete content of the record file, passed to the parser as a string without touching
    // the disk.
    std::string text;
    const char* message;  // the whole message after "Bad.json: "
};

// Parsing stops at the first fault, so the order of the checks matters. The case with price -1
// also lacks EnergyType and Level, yet the message must be about the price, which is therefore
// read before them.
TEST_F(CatalogTest, ABrokenFileNamesTheFileAndTheField) {
    // All the name and description fields, so that a case built on them gets past those checks to
    // the field it is about. The empty descriptions show that the reader requires the field but
    // not a text in it.
    const std::string texts =
        R"("EN_Name": "a", "EN_Description": "", "PT_Name": "b", "PT_Description": "", "ES_Name": "c", "ES_Description": "")";
    // Left without its closing brace: each case appends its own fields and then closes the object.
    const std::string build = R"({"type": "SO_Build", )" + texts + R"(, "EnergyType": "Solar", "Level": "Small")";
    const BrokenFile cases[] = {
        {"[1, 2]", "expected a record object {\"type\": ...} (found an array)"},
        {R"({"type": "SO_Thing"})", "field \"type\": unknown record type \"SO_Thing\" (expected SO_Base, SO_Build, SO_Research or SO_Upgrade)"},
        {R"({"type": "SO_Base", "EN_Name": "a"})", "field \"EN_Description\": missing"},
        {(build + R"(, "price": "cheap"})"), "field \"price\": expected a number (found a string)"},
        {(R"({"type": "SO_Build", )" + texts + R"(, "price": -1})"), "field \"price\": expected a number from 0 to 3.4028235e+38, got -1"},
        {(build + R"(, "price": 10, "map1": 1})"), "field \"map1\": expected true or false (found an integer)"},
        {(build + R"(, "price": 10, "prize": 3})"), "unknown field \"prize\""},
        {(R"({"type": "SO_Build", )" + texts + R"(, "price": 10, "EnergyType": "Solr", "Level": "Small"})"),
         "field \"EnergyType\": unknown value \"Solr\" (expected one of Solar, Eolic, Transformator, ElectricCentral, "
         "ResearchCenter, None, WaterWheel, Steam, Nuclear)"},
        {(build + R"(, "price": 10, "UnlockLevel": 1.5})"), "field \"UnlockLevel\": expected a whole number (found a number)"},
        {(R"({"type": "SO_Research", )" + texts + R"(, "price": 10, "RewardType": "AutoRepair"})"),
         "field \"RewardBuild\": missing"},
        {(R"({"type": "SO_Research", )" + texts + R"(, "price": 10, "RewardType": "AutoRepair", "RewardBuild": "Nope"})"),
         "field \"RewardBuild\": no catalog record named \"Nope\""},
        {(R"({"type": "SO_Research", )" + texts + R"(, "price": 10, "RewardType": "AutoRepair", "RewardBuild": "Harbor"})"),
         "field \"RewardBuild\": \"Harbor\" is not a building record (SO_Build)"},
        {(R"({"type": "SO_Upgrade", )" + texts + R"(, "price": 10, "Upgrade": "Solar"})"), "field \"Percentage\": missing"},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The lookup resolves RewardBuild against the shipped catalog. "Nope" is not found
            // there, while "Harbor" is found but is an upgrade, so the two cases give different
            // messages.
            Catalog::ParseRecordText(c.text, "Bad.json", "Bad", [](std::string_view n) { return Catalog::Find(n); });
            // Reached only when nothing was thrown, so a text that parses without complaint counts
            // as a failure.
            ADD_FAILURE() << "accepted";
        } catch (const CatalogError& e) {
            // The whole message is compared, so a change of wording in the reader has to be made
            // in the table above as well.
            EXPECT_EQ(std::string(e.what()), std::string("Bad.json: ") + c.message);
        }
    }
    try {
        // The double comma on the second line breaks the syntax before any record name is looked
        // up, so a null lookup is enough here.
        Catalog::ParseRecordText("{\n\"type\": \"SO_Base\",,\n}", "Bad.json", "Bad", nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const CatalogError& e) {
        EXPECT_NE(std::string(e.what()).find("Bad.json: malformed JSON"), std::string::npos) << e.what();
        // The message is checked in pieces: it has to name the file and the line, while the
        // parser's wording around them is left open.
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------------------------
// Texts

struct TestBuild : SO_Build {
    // Each language gets its own text, so a mix-up between them shows in the comparison.
    TestBuild(ET type, BL level, bool withTemplate) {
        EN_Name = "Panel";
        PT_Name = "Painel";
        ES_Name = "Panel ES";
        EN_Description = "D.";
        PT_Description = "D-pt.";
        ES_Description = "D-es.";
        EnergyType = type;
        Level = level;
        // No test here loads this path. It only makes the record count as having a template, which
        // changes the description that is built.
        if (withTemplate) BuildTemplate = "Templates/Anything";
    }
};

TEST_F(CatalogTest, NamesAndDescriptionsFollowTheLanguage) {
    // With no energy type the description gets no production sentence, so the bare text can be
    // compared.
    TestBuild record(ET::None, BL::Small, true);
    struct Row {
        int language;
        const char* name;
        const char* description;
    };
    // The codes 10, 28 and 34 select English, Portuguese and Spanish. 14 is none of these and has
    // to fall back to English.
    for (const Row& row : {Row{10, "Panel", "D."}, Row{28, "Painel", "D-pt."}, Row{34, "Panel ES", "D-es."},
                           Row{14, "Panel", "D."}}) {
        GM::language = row.language;
        EXPECT_EQ(record.GetName(), row.name) << row.language;
        EXPECT_EQ(record.GetDescription(), row.description) << row.language;
    }
}

// A record's own words are whole sentences in every language: a description left to end in a colon
// reads as a sentence cut off wherever a list or a panel shows it as it is.
TEST_F(CatalogTest, EveryShippedDescriptionEndsAsASentence) {
    ASSERT_TRUE(Catalog::Load());
    for (const SO_Base* record : Catalog::All())
        for (const std::string* text : {&record->PT_Description, &record->EN_Description, &record->ES_Description}) {
            // Works on a copy with the trailing blanks removed, so that "Produces: " is still
            // caught by its colon. An empty text passes here because another test requires the
            // descriptions to be filled.
            std::string t = *text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            EXPECT_TRUE(t.empty() || (t.back() != ':' && t.back() != ',')) << record->name() << ": \"" << *text << "\"";
        }
}

TEST_F(CatalogTest, BuildingDescriptionsCarryTheLiveProduction) {
    struct Row {
        ET type;
        BL level;
        bool withTemplate;
        int language;
        const char* expected;
    };
    // The figures come from the technology table scaled by building level, printed with two
    // decimals and shortened from thousands on: 50000 shows as "50.00K".
    const Row rows[] = {
        {ET::Solar, BL::Small, true, 10,
         "D. Produces <color=red><b>50.00</b></color> units of energy per second. Current level: <color=red><b>0</b></color>."},
        {ET::Transformator, BL::Big, true, 34,
         "D-es. Soporta <color=red><b>400.00</b></color> unidades de energía por segundo. Nivel actual: <color=red><b>0</b></color>."},
        {ET::ResearchCenter, BL::Medium, true, 28,
         "D-pt. Produz <color=red><b>22.50</b></color> pontos de pesquisa por segundo. Nível atual: <color=red><b>0</b></color>."},
        {ET::Eolic, BL::Big, true, 10,
         "D. Produces <color=red><b>600.00</b></color> units of energy per second with wind speed at 50 KM/H. Current level: "
         "<color=red><b>0</b></color>."},
        // The central has no template and no blank around its sentence.
        {ET::ElectricCentral, BL::Big, false, 10,
         "D.Automatically sells <color=red><b>550.00</b></color> units of energy per second.Current level: <color=red><b>0</b></color>."},
        {ET::Nuclear, BL::Big, false, 10, "D."},  // no template: plain
        // The plant's output follows its dial: the table value is per unit of fuel a step.
        {ET::Nuclear, BL::Big, true, 10,
         "D. Produces <color=red><b>50.00K</b></color> units of energy per second for each unit of fuel a step. Current "
         "level: <color=red><b>0</b></color>."},
        {ET::None, BL::Big, true, 10, "D."},
    };
    for (const Row& row : rows) {
        GM::language = row.language;
        TestBuild record(row.type, row.level, row.withTemplate);
        // The whole string is compared, so markup, blanks and the singular or plural form count as
        // well as the number.
        EXPECT_EQ(record.GetDescription(), row.expected);
    }

    // Exactly one unit: no plural; and the figure follows upgrades.
    GM::language = 10;
    // A base of 4 with factor 1 at upgrade level 0. A Small building yields a quarter of the base,
    // 4 × 0.25 = 1.00, which is the singular case.
    GM::technologies[static_cast<size_t>(ET::Steam)] = {4.0f, 1.0f, 0};
    EXPECT_EQ(TestBuild(ET::Steam, BL::Small, true).GetDescription(),
              "D. Produces <color=red><b>1.00</b></color> unit of energy per second. Current level: <color=red><b>0</b></color>.");
    // Factor 2 at upgrade level 1 gives 4 × 0.25 × 2 = 2.00, so both the figure and the level in
    // the text must change.
    GM::technologies[static_cast<size_t>(ET::Steam)] = {4.0f, 2.0f, 1};
    EXPECT_EQ(TestBuild(ET::Steam, BL::Small, true).GetDescription(),
              "D. Produces <color=red><b>2.00</b></color> units of energy per second. Current level: <color=red><b>1</b></color>.");
}

// ---------------------------------------------------------------------------------------------------
// Purchases

struct TestUpgrade : SO_Upgrade {
    // Only the English description is set, so the tests that read it depend on English being the
    // language when they start.
    TestUpgrade(ET type, int32_t percentage, float basePrice) {
        Upgrade = type;
        Percentage = percentage;
        price = basePrice;
        EN_Description = "Better.";
    }
};

TEST_F(CatalogTest, UpgradesDoubleTheirPriceAndCompoundTheProduction) {
    TestUpgrade tenPercent(ET::Solar, 10, 1000.0f);
    // The price doubles with each upgrade level already bought: 1000 at level 0, 2000 at level 1,
    // 4000 at level 2.
    EXPECT_EQ(tenPercent.GetPrice(), 1000.0f);
    tenPercent.OnPurchase();
    EXPECT_EQ(tenPercent.GetPrice(), 2000.0f);
    tenPercent.OnPurchase();
    EXPECT_EQ(tenPercent.GetPrice(), 4000.0f);
    // With an explicit level the current one is ignored: 1000 × 2 × 2 × 2 = 8000.
    EXPECT_EQ(tenPercent.GetPrice(3), 8000.0f);
    // Two purchases of 10 percent compound: 200 × 1.1 × 1.1 = 242. The tolerance allows for float
    // rounding.
    EXPECT_NEAR(GM::GetProductionPerSecond(ET::Solar, BL::Big), 242.0f, 1e-3f);
    EXPECT_EQ(tenPercent.GetDescription(), "Better. Current level: <color=red><b>2</b></color>.");

    TestUpgrade twentyPercent(ET::Solar, 20, 1000.0f);
    twentyPercent.OnPurchase();
    // Index 0 is Solar. The level belongs to the energy type and not to the record, so the two
    // purchases of the first upgrade and the one of the second add up to 3.
    EXPECT_EQ(GM::technologies[0].GetUpgradeLevel(), 3);
    // The factor is worked out anew from the latest percentage and the total level: 200 × 1.2 ×
    // 1.2 × 1.2 = 345.6. Multiplying the earlier 242 by 1.2 would give 290.4 instead.
    EXPECT_NEAR(GM::GetProductionPerSecond(ET::Solar, BL::Big), 345.6f, 1e-3f);
    EXPECT_EQ(GM::GetProductionPerSecond(ET::Eolic, BL::Big), 600.0f) << "other types keep theirs";
}

TEST_F(CatalogTest, AnUpgradeOfNoTypeChangesNoProductionButRefreshesTheMenu) {
    // The list has to exist before the purchase, because the purchase raises the UpdateItems flag
    // on it.
    auto* list = engine::GameObject::Create("List")->AddComponent<SO_UI_Root>();
    // A copy of the table from before the purchases, compared entry by entry at the end.
    const auto before = GM::technologies;
    TestUpgrade harbor(ET::None, 0, 500.0f);
    harbor.OnPurchase();
    harbor.OnPurchase();
    EXPECT_TRUE(list->UpdateItems);
    // Without an energy type there is no upgrade level to double by, so the price is still 500
    // after two purchases.
    EXPECT_EQ(harbor.GetPrice(), 500.0f);
    EXPECT_EQ(harbor.GetDescription(), "Better.");
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(GM::technologies[i].UpgradeLevel, before[i].UpgradeLevel) << i;
        EXPECT_EQ(GM::technologies[i].CurrentPercentage, before[i].CurrentPercentage) << i;
    }
}

// Replaces the repair switch with a counter, so a test can tell which buildings a purchase reached
// and how often.
class CountingNode : public GenericEnergyTechnology {
    VI_COMPONENT(CountingNode)
public:
    int enabled = 0;
    // Counts only calls that switch repair on; a call with false leaves the number as it is.
    void EnableAutoRepair(bool on) override { enabled += on ? 1 : 0; }
};

TEST_F(CatalogTest, ResearchRaisesTheLevelOrUnlocksAutomaticRepair) {
    SO_Research level;
    level.RewardType = SO_Research::ResearchReward::IncrementLevel;
    auto* list = engine::GameObject::Create("List")->AddComponent<SO_UI_Root>();
    level.OnPurchase();
    EXPECT_EQ(GM::Level, 1);
    EXPECT_TRUE(list->UpdateItems);

    // Two records with the same type and level. Only their identity differs, so a purchase that
    // matched buildings by type and level would wrongly reach both.
    TestBuild panel(ET::Solar, BL::Small, true), other(ET::Solar, BL::Small, true);
    auto* mine = engine::GameObject::Create("mine")->AddComponent<CountingNode>();
    auto* theirs = engine::GameObject::Create("theirs")->AddComponent<CountingNode>();
    mine->build = &panel;
    theirs->build = &other;
    // The purchase finds standing buildings through this list. It is filled by hand because these
    // nodes did not go through placement.
    GM::GameBuildings = {mine, theirs};
    SO_Research repair;
    repair.RewardType = SO_Research::ResearchReward::AutoRepair;
    repair.RewardBuild = &panel;
    repair.OnPurchase();
    EXPECT_TRUE(panel.GetAutoRepair()) << "buildings bought later get it at placement";
    EXPECT_FALSE(other.GetAutoRepair());
    // The purchase works in two places: the flag on the record serves later buildings, and this
    // call serves the one already standing.
    EXPECT_EQ(mine->enabled, 1);
    EXPECT_EQ(theirs->enabled, 0);
    // Still 1 from the unlock above, so buying a repair does not raise the level.
    EXPECT_EQ(GM::Level, 1);
}

TEST_F(CatalogTest, MenuListsNameTheirRecordsInContentFiles) {
    engine::GameObject* menu = engine::LoadTreeFromText(
        R"({"name": "Menu", "components": [{"type": "SO_UI_Root", "items": ["Solar_Small", "Harbor", "Upgrade_Solar"]}]})",
        "Menu.json");
    ASSERT_NE(menu, nullptr);
    const auto* list = menu->GetComponent<SO_UI_Root>();
    ASSERT_EQ(list->items.size(), 3u);
    // Loading turns the names into pointers to the catalog's own records, in the order of the
    // file.
    EXPECT_EQ(list->items[0], Catalog::Get("Solar_Small"));
    EXPECT_EQ(list->items[1], Catalog::Get("Harbor"));
    EXPECT_EQ(list->items[2], Catalog::Get("Upgrade_Solar"));
    const engine::GameObject* copy = engine::Instantiate(menu);
    // A copy of the menu has to hold the same record pointers, or an instantiated window would
    // offer different entries.
    EXPECT_EQ(copy->GetComponent<SO_UI_Root>()->items, list->items);

    // The loads below are meant to fail, so the log is silenced for them and the old level is put
    // back at the end.
    const engine::LogLevel level = engine::Log::Level();
    engine::Log::SetLevel(engine::LogLevel::Off);
    // One unknown record name makes the loader refuse the whole tree and return null; the entry is
    // not just left out.
    EXPECT_EQ(engine::LoadTreeFromText(R"({"name": "Bad", "components": [{"type": "SO_UI_Root", "items": ["Solar_Tiny"]}]})",
                                       "Bad.json"),
              nullptr);
    // The research shop's prices by level: a price must be above 0.
    for (const char* prices : {"[8000, 0]", "[-5]"}) {
        LogCapture log(engine::LogLevel::Error);
        const std::string text =
            std::string(R"({"name": "Shop", "components": [{"type": "SO_UI_Research", "buildings": ["Solar_Small"], )") +
            R"("unlockPrices": )" + prices + "}]}";
        EXPECT_EQ(engine::LoadTreeFromText(text, "Shop.json"), nullptr) << prices;
        // The bracket shows that the message points at an entry of the list. With [8000, 0] the
        // first price is valid, so the check has to go beyond the first entry.
        EXPECT_TRUE(log.Contains("unlockPrices[")) << prices;
    }
    engine::Log::SetLevel(level);
}

TEST_F(CatalogTest, AutomaticRepairFlagsStartClearInEveryTest) {
    auto* record = Catalog::GetAs<SO_Build>("Solar_Small");
    ASSERT_NE(record, nullptr);
    record->SetAutoRepair(true);
    // The flag lives on the shared record, so without this reset a repair bought in one test would
    // carry over into the next. The record itself has to survive the reset, as the same pointer is
    // read afterwards.
    engine::Engine::Reset();
    EXPECT_FALSE(record->GetAutoRepair());
}

}  // namespace
