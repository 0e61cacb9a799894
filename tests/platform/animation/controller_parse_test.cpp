/*
 * Feeds controller JSON to AnimatorController::Parse and checks both what it refuses and what it
 * fills in. A table of broken texts goes through the parser one by one, and each error has to
 * carry the resource name passed to Parse as well as a fragment giving the place or the cause. A
 * second test takes a good controller on into an Animator and reads the clip length back from the
 * current state.
 */
#include "platform/animation/animation.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

/// A minimal valid controller with `layer` spliced in as its only layer.
std::string WithLayer(const std::string& layer) {
    // The splice is plain text, so `layer` has to be one complete JSON object. It can refer to the
    // clip "Idle", the bool "Go" and the float "Hp". The cases depend on these: mode "if" is
    // refused below because "Hp" is a float.
    return R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Hp", "type": "float"}],
               "clips": {"Idle": {"length": 1}}, "layers": [)" +
           layer + "]}";
}

TEST(AnimatorControllerParse, MalformedDataNamesTheFileAndThePlace) {
    struct Case {
        const char* name;
        std::string text;
        // A substring of the message, not the whole of it. Entries that begin with "controller"
        // pin the path from the root, the others just its tail or the reason.
        std::string expected;
    } cases[] = {
        {"not json", "{\"layers\": [", "not valid JSON"},
        {"no layers", R"({"clips": {}})", "controller: missing \"layers\""},
        {"unknown clip", WithLayer(R"({"name": "L", "states": [{"name": "A", "clip": "Wlk"}]})"),
         "controller.layers[0].states[0].clip: unknown clip \"Wlk\""},
        {"unknown state", WithLayer(R"({"name": "L", "states": [{"name": "A", "clip": "Idle"}],
                                        "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})"),
         "transitions[0].to: unknown state \"B\""},
        {"mode misfit", WithLayer(R"({"name": "L", "states": [{"name": "A", "clip": "Idle"}],
                                      "transitions": [{"from": "any", "to": "A",
                                        "conditions": [{"parameter": "Hp", "mode": "if"}]}]})"),
         "does not suit parameter \"Hp\""},
        {"never-ending transition", WithLayer(R"({"name": "L", "states": [{"name": "A", "clip": "Idle"}],
                                                  "transitions": [{"from": "A", "to": "A"}]})"),
         "neither conditions nor an exit time"},
        {"any-state without conditions", WithLayer(R"({"name": "L", "states": [{"name": "A", "clip": "Idle"}],
                                                       "transitions": [{"from": "any", "to": "A", "exitTime": 1}]})"),
         "transitions[0]: a transition from any state needs conditions"},
        {"bad parameter type", R"({"parameters": [{"name": "X", "type": "double"}], "layers": []})",
         "controller.parameters[0].type: unknown parameter type \"double\""},
        {"key not numbers",
         R"({"clips": {"W": {"curves": [{"property": "rotation", "keys": [[0, "a", 0, 0]]}]}},
                                "layers": []})",
         "controller.clips.W.curves[0].keys[0][1]: expected a number"},
        {"event int not whole",
         R"({"clips": {"W": {"length": 1, "events": [{"time": 0, "function": "F", "int": 1e20}]}},
                                   "layers": []})",
         "controller.clips.W.events[0].int: expected a whole number"},
        {"zero-length clip", R"({"clips": {"W": {}}, "layers": []})",
         "controller.clips.W: a clip needs a length"},
        {"event past the end", R"({"clips": {"W": {"length": 1, "events": [{"time": 2, "function": "F"}]}},
                                  "layers": []})",
         "event time outside the clip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = AnimatorController::Parse(c.text, "Animators/Broken");
        // ASSERT leaves the whole test, so the cases after one that parses are not tried. It has
        // to come first because error() is read right below.
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find("Animators/Broken"), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
    }
}

// The first number of a key is its time, so keys at 0 and 0.75 make a clip of 0.75 s without a
// "length". A clip with neither keys nor length is an error, as the table above shows.
TEST(AnimatorControllerParse, ClipLengthDefaultsToTheLastKey) {
    auto result = AnimatorController::Parse(
        R"({"clips": {"W": {"curves": [{"property": "position", "keys": [[0, 0, 0, 0], [0.75, 1, 0, 0]]}]}},
            "layers": [{"name": "L", "states": [{"name": "A", "clip": "W"}]}]})",
        "Animators/Ok");
    ASSERT_TRUE(result.ok()) << result.error();
    Engine engine;
    auto& a = engine.CreateObject("X").AddComponent<Animator>();
    a.SetController(result.value());
    // No frame has run yet, so this also requires SetController itself to put the layer into its
    // state.
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo().length, 0.75f);
}

}  // namespace
}  // namespace hd
