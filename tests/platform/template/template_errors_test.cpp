/*
 * Checks that bad templates fail with a message that leads to the mistake, and that a failed copy
 * leaves the engine as it was. Tables pair a template text with the message it must cause; the
 * fixture's Make writes the text to a file, loads it and builds a copy, so an error from either
 * stage arrives through the same result. Further tests cover faults inside nested templates, the
 * wake-up of half-built components, and Load called on its own. Messages are matched as
 * substrings, so extra text around the expected part is allowed.
 */
#include "template_fixture.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using TemplateErrors = test::TemplateTest;

// Every mistake in a template is reported with the file and the JSON path of the value, and
// leaves nothing behind.
TEST_F(TemplateErrors, NameFileAndJsonPath) {
    // The comma before the closing brace is a syntax error. The "drops" case below refers to this
    // file, to show that a broken referenced template is reported at the array element that names
    // it.
    Write(content, "Items/Broken.json", "{\"components\": [\n  {\"type\": \"Weapon\",}\n]}");

    struct Case {
        const char* text;
        std::string message;  // after "<file>: "
    };
    // The path points at the innermost bad value, through arrays, nested structs and children:
    // /components/0/attacks/1/name is the name of the second attack. Keys are escaped as in JSON
    // Pointer, where ~ becomes ~0 and / becomes ~1, so the field a/b~c is reported as a~1b~0c.
    const Case cases[] = {
        {R"({"components": [{"type": "Enemy"}, {"type": "Ghost"}]})",
         "/components/1/type: unknown component type \"Ghost\""},
        {R"({"components": [{"type": "Range"}]})", "/components/0/type: unknown component type \"Range\""},
        {R"({"components": [{"health": 1}]})", "/components/0/type: expected a component type name"},
        {R"({"components": [{"type": "Enemy", "helth": 1}]})",
         "/components/0/helth: unknown field \"helth\" of Enemy"},
        {R"({"components": [{"type": "Enemy", "health": "lots"}]})",
         "/components/0/health: expected a whole number, got string"},
        {R"({"components": [{"type": "Enemy", "health": 1.5}]})",
         "/components/0/health: expected a whole number, got 1.5"},
        {R"({"components": [{"type": "Enemy", "level": 300}]})",
         "/components/0/level: 300 is out of range (at most 255)"},
        {R"({"components": [{"type": "Enemy", "level": -1}]})",
         "/components/0/level: -1 is out of range (at least 0)"},
        {R"({"components": [{"type": "Enemy", "alive": 1}]})",
         "/components/0/alive: expected true or false, got number"},
        {R"({"components": [{"type": "Enemy", "speed": "fast"}]})",
         "/components/0/speed: expected a number, got string"},
        {R"({"components": [{"type": "Enemy", "title": 3}]})",
         "/components/0/title: expected a string, got number"},
        {R"({"components": [{"type": "Enemy", "offset": [1, 2]}]})",
         "/components/0/offset: expected 3 numbers, got 2"},
        {R"({"components": [{"type": "Enemy", "offset": {"q": 1}}]})",
         "/components/0/offset/q: unknown vector part"},
        {R"({"components": [{"type": "Enemy", "cell": [1.5, 2]}]})",
         "/components/0/cell/0: expected a whole number, got 1.5"},
        {R"({"components": [{"type": "Enemy", "tint": "red"}]})",
         "/components/0/tint: \"red\" is not a colour (#RRGGBB or #RRGGBBAA)"},
        {R"({"components": [{"type": "Enemy", "tint": "#12345G"}]})",
         "/components/0/tint: \"#12345G\" is not a colour"},
        {R"({"components": [{"type": "Enemy", "facing": [0, 0, 0, 0]}]})",
         "/components/0/facing: a rotation cannot be a zero quaternion"},
        {R"({"components": [{"type": "Enemy", "mood": "Sad"}]})",
         "/components/0/mood: \"Sad\" is not a value of Mood"},
        {R"({"components": [{"type": "Enemy", "mood": 3}]})", "/components/0/mood: 3 is not a value of Mood"},
        {R"({"components": [{"type": "Enemy", "path": [1, "x"]}]})",
         "/components/0/path/1: expected a whole number, got string"},
        {R"({"components": [{"type": "Enemy", "slots": [1, 2]}]})",
         "/components/0/slots: expected an array of 3, got 2 values"},
        {R"({"components": [{"type": "Enemy", "attack": {"damage": {"mn": 1}}}]})",
         "/components/0/attack/damage/mn: unknown field \"mn\" of Range"},
        {R"({"components": [{"type": "Enemy", "attacks": [{}, {"name": 1}]}]})",
         "/components/0/attacks/1/name: expected a string, got number"},
        {R"({"components": [{"type": "Enemy", "head": "Body/Head"}], "children": [{"name": "Body"}]})",
         "/components/0/head: no object \"Body/Head\" in the template (\"Body\" has no child \"Head\")"},
        {R"({"components": [{"type": "Enemy", "weapon": "Body"}], "children": [{"name": "Body"}]})",
         "/components/0/weapon: object \"Body\" has no hd::test::Weapon"},
        {R"({"components": [{"type": "Enemy", "head": ".."}]})",
         "/components/0/head: object path \"..\" leaves the template"},
        {R"({"children": [{"name": "A", "components": [{"type": "Enemy", "parts": ["../../B"]}]}]})",
         "/children/0/components/0/parts/0: object path \"../../B\" leaves the template"},
        {R"({"components": [{"type": "Enemy", "head": 5}]})",
         "/components/0/head: expected an object path, got number"},
        {R"({"components": [{"type": "Enemy", "attack": {"point": "Nowhere"}}]})",
         "/components/0/attack/point: no object \"Nowhere\""},
        {R"({"components": [{"type": "Enemy", "loot": "Loot/Missing"}]})",
         "/components/0/loot: template Resource \"Loot/Missing\" not found"},
        {R"({"components": [{"type": "Enemy", "drops": ["Items/Broken"]}]})", "/components/0/drops/0: "},
        {R"({"components": [{"type": "Enemy", "icon": "Models/Zombie"}]})",
         "/components/0/icon: no picture \"Models/Zombie\""},
        {R"({"colour": "red"})", "/colour: unknown object key \"colour\""},
        {R"({"layer": 32})", "/layer: 32 is not in 0..31"},
        {R"({"components": {"type": "Enemy"}})", "/components: expected an array, got object"},
        {R"({"children": [[]]})", "/children/0: expected an object, got array"},
        {R"({"children": [{"name": "A"}, {"name": "B", "children": [{"tag": 7}]}]})",
         "/children/1/children/0/tag: expected a string, got number"},
        {R"({"children": [{"template": "Items/Nothing"}]})",
         "/children/0/template: template Resource \"Items/Nothing\" not found"},
        {R"({"template": null})", "/template: expected a template path, got null"},
        {R"({"components": [{"type": "Enemy", "a/b~c": 1}]})", "/components/0/a~1b~0c: unknown field"},
    };
    // Every case goes through this one file, so the expected prefix can be worked out once before
    // the loop.
    const std::string file = (content / "Enemy/Bad.json").string();
    for (const Case& c : cases) {
        // Taken anew for each case, so a leak is pinned to the text that caused it.
        const size_t before = engine.objectCount();
        // Make rewrites the file and clears the template cache first; otherwise a later case could
        // be given the template of an earlier one.
        auto made = Make("Enemy/Bad", c.text);
        ASSERT_FALSE(made) << c.text;
        // The file, the separator and the JSON path must stand next to each other, so a message
        // that names the right path but another file fails here.
        EXPECT_NE(made.error().find(file + ": " + c.message), std::string::npos) << made.error();
        // Several cases fail after objects or earlier components could already exist, for example
        // the "Ghost" type listed after a valid Enemy. The count must be back at once, without
        // waiting for a frame.
        EXPECT_EQ(engine.objectCount(), before) << "a failed copy is destroyed: " << c.text;
    }
}

// Each outer text is valid by itself, and the fault lies in the template it pulls in as a child.
// The message must therefore carry the path of the inner file, not that of Enemy/Outer.
TEST_F(TemplateErrors, NestedTemplatesAreNamedInTheirOwnMessages) {
    // Lists itself as its own child, which would nest without end if it were not detected.
    Write(content, "Items/Loop.json", R"({"children": [{"template": "Items/Loop"}]})");
    Write(content, "Items/Broken.json", "{\"components\": [\n  {\"type\": \"Weapon\",}\n]}");
    // Well-formed JSON with a wrong field value, so it fails on the field type and not on syntax,
    // unlike Broken.
    Write(content, "Items/Axe.json", R"({"components": [{"type": "Weapon", "damage": "sharp"}]})");

    struct Case {
        const char* text;
        std::string message;
    };
    // Syntax errors have no JSON path to give, so the file is followed by a line number instead.
    // The stray comma in Broken.json comes after the first newline, hence ":2:".
    const Case cases[] = {
        {R"({"children": [{"template": "Items/Axe"}]})",
         (content / "Items/Axe.json").string() +
             ": /components/0/damage: expected a whole number, got string"},
        {R"({"children": [{"template": "Items/Loop"}]})",
         (content / "Items/Loop.json").string() + ": the template contains itself"},
        {R"({"children": [{"template": "Items/Broken"}]})", (content / "Items/Broken.json").string() + ":2:"},
    };
    for (const Case& c : cases) {
        auto made = Make("Enemy/Outer", c.text);
        ASSERT_FALSE(made) << c.text;
        EXPECT_NE(made.error().find(c.message), std::string::npos) << made.error();
    }
}

TEST_F(TemplateErrors, FailedCopyNeverWakes) {
    // The component is built before the bad field; it must never see Awake or OnDestroy calls
    // meant for live objects.
    auto made =
        Make("Enemy/Half", R"({"components": [{"type": "Enemy"}, {"type": "Weapon", "damage": "x"}]})");
    ASSERT_FALSE(made);
    // Looks for an Enemy that is still listed right after the failure; if there is one, it must
    // not have been woken.
    for (GameObject* o : engine.objects()) {
        if (auto* e = o->GetComponent<test::Enemy>()) {
            EXPECT_FALSE(e->awoken);
        }
    }
    // Running a frame gives the engine its chance to wake or clean up anything left over. Nothing
    // may remain afterwards.
    engine.Frame();
    EXPECT_TRUE(engine.objects().empty());
}

// Calls Load directly, since Make would first write the very file whose absence or contents are
// being tested.
TEST_F(TemplateErrors, LoadReportsMissingAndMalformedFiles) {
    // Valid JSON, but the top level has to be an object.
    Write(content, "Bad/Array.json", "[1, 2]");
    // The value of "a" is missing on the second line, which gives the ":2:" expected below.
    Write(content, "Bad/Syntax.json", "{\n\"a\": }");
    struct Case {
        const char* path;
        std::string message;
    };
    // The last path leads out of the content folder and is refused for its form, with a different
    // message from a file that is merely absent.
    const Case cases[] = {
        {"Bad/None", "Resource \"Bad/None\" not found"},
        {"Bad/Array", (content / "Bad/Array.json").string() + ": a template must be a JSON object"},
        {"Bad/Syntax", (content / "Bad/Syntax.json").string() + ":2:"},
        {"../Bad/Array", "is not a plain relative path"},
    };
    for (const Case& c : cases) {
        auto loaded = Template::Load(c.path, registry);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_NE(loaded.error().find(c.message), std::string::npos) << loaded.error();
    }
    // The rule that a template must be an object also holds for JSON handed over in memory.
    EXPECT_FALSE(Template::FromJson(nlohmann::ordered_json::array(), "memory", registry));
}

}  // namespace
}  // namespace hd
