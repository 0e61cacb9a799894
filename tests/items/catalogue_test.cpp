/*
 * Copies the shipped catalogue document, spoils it in one way and checks that
 * InventoryScript::FromJson refuses it. Each case pairs an edit with a fragment of the message it
 * must cause; the error must also contain the name passed as the second argument. After a refusal
 * allItems has to be empty, so callers see no partly loaded list. A second test covers input that
 * is not a catalogue at all, and a resource that cannot be found.
 */
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using Json = nlohmann::ordered_json;

// The shipped catalogue as JSON, to be broken one way per case.
Json ShippedCatalogue() {
    auto doc = resources::LoadJson("Catalogue/Items");
    EXPECT_TRUE(doc) << doc.error();
    return *doc;
}

TEST(CatalogueErrors, EachAuthoringErrorIsReportedWithItsEntry) {
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* message;
    };
    // The positions are chosen for the fields their entries carry: 10 has a StatusCount range, 62
    // is a recipe with ingredients, and 61 and 26 are places where a certain kind is required.
    // Moving entries in the shipped catalogue means moving these numbers too. The key is spelled
    // "Weigth" in the data, so a corrected spelling here would only add another key.
    const Case cases[] = {
        {"ID out of place", [](Json& d) { d["items"][3]["ID"] = 40; }, "ID is 40 but the kind stands at position 3"},
        {"duplicate name", [](Json& d) { d["items"][5]["name"] = d["items"][4]["name"]; }, "used by an earlier item"},
        {"unknown class", [](Json& d) { d["items"][2]["class"] = "Gadget"; }, "unknown class \"Gadget\""},
        {"unknown field", [](Json& d) { d["items"][2]["Wieght"] = 1; }, "unknown field \"Wieght\""},
        {"wrong type", [](Json& d) { d["items"][2]["Price"] = "cheap"; }, "\"Price\" must be a whole number"},
        // Values outside the field's type are refused, not wrapped.
        {"price past int", [](Json& d) { d["items"][2]["Price"] = 1e10; }, "\"Price\" must be a whole number"},
        {"price past int64", [](Json& d) { d["items"][2]["Price"] = 18446744073709551615ull; }, "\"Price\" must be"},
        {"price with a fraction", [](Json& d) { d["items"][2]["Price"] = 2.5; }, "\"Price\" must be a whole number"},
        {"negative price", [](Json& d) { d["items"][2]["Price"] = -3; }, "\"Price\" must not be negative"},
        {"negative probability", [](Json& d) { d["items"][2]["Probability"] = -1; }, "\"Probability\" must not be"},
        {"weight past float", [](Json& d) { d["items"][2]["Weigth"] = 1e39; }, "\"Weigth\" must be a number within"},
        {"range past float", [](Json& d) { d["items"][10]["StatusCount"]["max"] = 1e300; }, "\"StatusCount.max\" must be"},
        {"flag as number", [](Json& d) { d["items"][2]["Combine"] = 1; }, "\"Combine\" must be true or false"},
        {"recipe product missing", [](Json& d) { d["items"][62]["item"] = "Item.Unicorn"; }, "\"Item.Unicorn\", which is not"},
        {"ingredient missing",
         [](Json& d) { d["items"][62]["itemsForRecipe"][0]["Item"] = "Item.Moonstone"; }, "\"Item.Moonstone\""},
        {"coin position", [](Json& d) { d["items"][61]["class"] = "Resource"; }, "position 61 must be a Coin"},
        {"start item", [](Json& d) { d["items"][26]["class"] = "Resource"; d["items"][26].erase("TypeClothes");
                                       // The clothing fields are erased together with the class
                                       // change, so that what is left to complain about is the
                                       // position and not a field foreign to the new class.
                                       d["items"][26].erase("IndexClothes"); d["items"][26].erase("Armor");
                                       d["items"][26].erase("StrengthFactor"); },
         "position 26 must be"},
        {"clothes kind", [](Json& d) { d["items"][27]["TypeClothes"] = "cape"; }, "unknown value \"cape\""},
        {"negative weight", [](Json& d) { d["items"][1]["Weigth"] = -2; }, "must not be negative"},
        {"range upside down", [](Json& d) { d["items"][10]["StatusCount"] = {{"min", 90}, {"max", 10}}; }, "min above max"},
    };
    for (const Case& c : cases) {
        // A new copy for every case keeps one case's damage out of the next, so each message has a
        // single cause.
        Json doc = ShippedCatalogue();
        c.breakIt(doc);
        // With a new engine and component, allItems starts without entries from an earlier case.
        Engine engine;
        auto& catalogue = engine.CreateObject().AddComponent<InventoryScript>();
        auto loaded = catalogue.FromJson(doc, "Catalogue/Items");
        // The assertion has to stop the test here, because error() is read next and exists only
        // after a failure.
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_NE(loaded.error().find(c.message), std::string::npos) << c.what << ": " << loaded.error();
        EXPECT_NE(loaded.error().find("Catalogue/Items"), std::string::npos) << c.what;
        EXPECT_TRUE(catalogue.allItems.empty()) << "a broken catalogue is not half used";
    }
}

TEST(CatalogueErrors, NotACatalogueDocument) {
    Engine engine;
    auto& catalogue = engine.CreateObject().AddComponent<InventoryScript>();
    // The root is a list here; in the next line it is an object, but "items" holds a number
    // instead of a list.
    EXPECT_FALSE(catalogue.FromJson(Json::array(), "x"));
    EXPECT_FALSE(catalogue.FromJson(Json{{"items", 3}}, "x"));
    EXPECT_FALSE(catalogue.Load("Catalogue/NoSuchFile"));
}

}  // namespace
}  // namespace hd
