// Animator controller JSON -> ControllerData, with errors naming the file and the place.
#include "platform/animation/detail/controller_data.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hd {

namespace {

using Json = nlohmann::ordered_json;
using namespace detail;

// Thrown by Node::Fail and caught in FromJson, which turns it into an Error, so the parse
// functions need no error returns of their own.
struct ParseError {
    std::string where;
    std::string what;
};

/// Reads one JSON node; `where` is its place in the file ("layers[0].states[2]").
class Node {
public:
    // Keeps a reference to the JSON, which must outlive the node; the place text is the node's
    // own.
    Node(const Json& json, std::string where) : json_(json), where_(std::move(where)) {}

    // Being noreturn, it may end a function that has to return a value, as in ParseParameterType.
    [[noreturn]] void Fail(std::string what) const { throw ParseError{where_, std::move(what)}; }
    const std::string& where() const { return where_; }
    const Json& json() const { return json_; }

    bool Has(const char* key) const { return json_.is_object() && json_.contains(key); }
    // Steps into a required key and extends the place, so a later error reads like
    // "controller.layers[0].name". Optional keys go through Has or the Or methods, since a missing
    // key fails here.
    Node operator[](const char* key) const {
        if (!json_.is_object()) Fail("expected an object");
        if (!json_.contains(key)) Fail(fmt::format("missing \"{}\"", key));
        return Node(json_.at(key), where_ + "." + key);
    }
    std::vector<Node> Items() const {
        if (!json_.is_array()) Fail("expected a list");
        std::vector<Node> out;
        for (size_t i = 0; i < json_.size(); ++i)
            out.emplace_back(json_[i], fmt::format("{}[{}]", where_, i));
        return out;
    }
    // Only a missing key gives the empty list; a key that is present but not a list still fails.
    // The other Or methods treat their fallback the same way.
    std::vector<Node> ItemsOr(const char* key) const {
        return Has(key) ? (*this)[key].Items() : std::vector<Node>{};
    }

    float Number() const {
        if (!json_.is_number()) Fail("expected a number");
        const double v = json_.get<double>();
        // Checked as a double before narrowing: 1e30 is well inside float's range, so the result
        // cannot turn into infinity.
        if (!std::isfinite(v) || std::abs(v) > 1e30) Fail("expected a finite number");
        return float(v);
    }
    float NumberOr(const char* key, float fallback) const {
        return Has(key) ? (*this)[key].Number() : fallback;
    }
    // Accepts 3.0 as 3 and rejects 2.5. The limit of 1e9 keeps the cast inside a 32-bit int. The
    // value passes through float, so whole numbers above 16777216 may be rounded.
    int Int() const {
        const float v = Number();
        if (v != std::floor(v) || std::abs(v) > 1e9f) Fail("expected a whole number");
        return int(v);
    }
    int IntOr(const char* key, int fallback) const { return Has(key) ? (*this)[key].Int() : fallback; }
    // Strict about the type: 0 and 1 are not taken as false and true.
    bool Bool() const {
        if (!json_.is_boolean()) Fail("expected true or false");
        return json_.get<bool>();
    }
    bool BoolOr(const char* key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }
    std::string String() const {
        if (!json_.is_string()) Fail("expected a text");
        return json_.get<std::string>();
    }
    std::string StringOr(const char* key, std::string fallback) const {
        return Has(key) ? (*this)[key].String() : std::move(fallback);
    }
    Vec3 Vector3() const {
        auto items = Items();
        if (items.size() != 3) Fail("expected three numbers");
        return {items[0].Number(), items[1].Number(), items[2].Number()};
    }

private:
    const Json& json_;
    std::string where_;
};

// Works on any list whose items have a name. The result doubles as the stored reference, so the
// lists must keep their order once indices have been taken.
template <typename T>
int IndexByName(const std::vector<T>& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return int(i);
    return -1;
}

AnimatorParameterType ParseParameterType(const Node& n) {
    const std::string t = n.String();
    if (t == "float") return AnimatorParameterType::Float;
    if (t == "int") return AnimatorParameterType::Int;
    if (t == "bool") return AnimatorParameterType::Bool;
    if (t == "trigger") return AnimatorParameterType::Trigger;
    n.Fail(fmt::format("unknown parameter type \"{}\" (float, int, bool or trigger)", t));
}

// Parameters are referred to by their position in this list, and the animator's values array
// follows the same order. Names must be unique because lookups stop at the first match.
void ParseParameters(const Node& root, ControllerData& data) {
    for (const Node& n : root.ItemsOr("parameters")) {
        Parameter p;
        p.name = n["name"].String();
        p.type = ParseParameterType(n["type"]);
        if (IndexByName(data.parameters, p.name) >= 0)
            n.Fail(fmt::format("parameter \"{}\" is declared twice", p.name));
        if (n.Has("default")) {
            const Node d = n["default"];
            // true and false become 1 and 0 for a parameter of any type. Otherwise an int
            // parameter needs a whole number, while the rest take any number.
            p.defaultValue = d.json().is_boolean()                  ? (d.Bool() ? 1.0f : 0.0f)
                             : p.type == AnimatorParameterType::Int ? float(d.Int())
                                                                    : d.Number();
        }
        data.parameters.push_back(std::move(p));
    }
}

Curve ParseCurve(const Node& n) {
    Curve c;
    // An empty path means the animator's own object.
    c.path = n.StringOr("path", "");
    const std::string property = n["property"].String();
    if (property == "position")
        c.property = CurveProperty::Position;
    else if (property == "rotation")
        c.property = CurveProperty::Rotation;
    else if (property == "scale")
        c.property = CurveProperty::Scale;
    else
        n["property"].Fail(fmt::format("unknown property \"{}\" (position, rotation or scale)", property));
    for (const Node& k : n["keys"].Items()) {
        // [time, x, y, z]
        auto parts = k.Items();
        if (parts.size() != 4) k.Fail("a key is [time, x, y, z]");
        Keyframe key{parts[0].Number(), {parts[1].Number(), parts[2].Number(), parts[3].Number()}};
        // The three numbers are also converted from Euler degrees once at load, whatever the
        // property, so each key carries a ready quaternion.
        key.rotation = math::EulerDegrees(key.value);
        // Equal times pass; only a step backwards fails.
        if (!c.keys.empty() && key.time < c.keys.back().time) k.Fail("keys must be in time order");
        c.keys.push_back(key);
    }
    // ParseClips reads keys.back() of each curve, so an empty list must not get through.
    if (c.keys.empty()) n["keys"].Fail("a curve needs at least one key");
    return c;
}

// Clips are optional here, but each state needs one, so a controller without clips fails later in
// ParseMotion. The ordered JSON type keeps the file's order, which becomes the clip index.
void ParseClips(const Node& root, ControllerData& data) {
    if (!root.Has("clips")) return;
    const Node clips = root["clips"];
    if (!clips.json().is_object()) clips.Fail("expected an object of clips by name");
    for (const auto& [name, value] : clips.json().items()) {
        const Node n(value, clips.where() + "." + name);
        Clip clip;
        clip.name = name;
        clip.loop = n.BoolOr("loop", true);
        for (const Node& c : n.ItemsOr("curves")) clip.curves.push_back(ParseCurve(c));
        // Without a "length" the clip ends at its latest key: curves ending at 0.8 and 1.2 give
        // 1.2. With no curves this stays 0, and the length must then be given.
        float lastKey = 0;
        for (const Curve& c : clip.curves) lastKey = std::max(lastKey, c.keys.back().time);
        clip.length = n.NumberOr("length", lastKey);
        // Playback divides by the length, both for a state's rate and for event times.
        if (!(clip.length > 0)) n.Fail("a clip needs a length above 0 (give \"length\" or keys past time 0)");
        for (const Node& e : n.ItemsOr("events")) {
            AnimationEvent event;
            event.time = e["time"].Number();
            event.function = e["function"].String();
            // Both ends are allowed, so an event may sit exactly at the clip's length.
            if (event.time < 0 || event.time > clip.length) e["time"].Fail("event time outside the clip");
            event.intParameter = e.IntOr("int", 0);
            event.floatParameter = e.NumberOr("float", 0);
            event.stringParameter = e.StringOr("string", "");
            clip.events.push_back(std::move(event));
        }
        // Events may be listed in any order; those at the same time keep their order from the
        // file.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        data.clips.push_back(std::move(clip));
    }
}

// Resolves a clip name to its index, so playback needs no lookup by name. The clips must already
// be parsed.
int ClipRef(const Node& n, const ControllerData& data) {
    const std::string name = n.String();
    const int index = IndexByName(data.clips, name);
    if (index < 0) n.Fail(fmt::format("unknown clip \"{}\"", name));
    return index;
}

// Blend trees and state speeds are driven by float parameters only, so a known name of another
// type gives the same error as an unknown one.
int FloatParameterRef(const Node& n, const ControllerData& data) {
    const std::string name = n.String();
    const int index = IndexByName(data.parameters, name);
    if (index < 0 || data.parameters[size_t(index)].type != AnimatorParameterType::Float)
        n.Fail(fmt::format("\"{}\" is not a float parameter", name));
    return index;
}

Motion ParseMotion(const Node& state, const ControllerData& data) {
    Motion m;
    // A "clip" wins if both keys are present; the "blendTree" is then not even checked.
    if (state.Has("clip")) {
        m.clip = ClipRef(state["clip"], data);
        return m;
    }
    if (!state.Has("blendTree")) state.Fail("a state needs a \"clip\" or a \"blendTree\"");
    const Node tree = state["blendTree"];
    const std::string type = tree["type"].String();
    if (type == "1d") {
        m.kind = Motion::Kind::Blend1D;
        m.parameterX = FloatParameterRef(tree["parameter"], data);
    } else if (type == "2d") {
        m.kind = Motion::Kind::Blend2D;
        auto params = tree["parameters"].Items();
        if (params.size() != 2) tree["parameters"].Fail("a 2d blend tree takes two parameters");
        m.parameterX = FloatParameterRef(params[0], data);
        m.parameterY = FloatParameterRef(params[1], data);
    } else {
        tree["type"].Fail(fmt::format("unknown blend tree type \"{}\" (1d or 2d)", type));
    }
    for (const Node& c : tree["children"].Items()) {
        BlendChild child;
        child.clip = ClipRef(c["clip"], data);
        // A 1d child sits at one threshold and a 2d child at a point, so each kind requires its
        // own key.
        if (m.kind == Motion::Kind::Blend1D) {
            child.threshold = c["threshold"].Number();
        } else {
            auto p = c["position"].Items();
            if (p.size() != 2) c["position"].Fail("expected [x, y]");
            child.position = {p[0].Number(), p[1].Number()};
        }
        m.children.push_back(child);
    }
    // EventClip and GetCurrentStateInfo take a clip from the children without checking for an
    // empty list.
    if (m.children.empty()) tree["children"].Fail("a blend tree needs at least one child");
    // Lets a 1d tree list its children in any order; equal thresholds stay in file order.
    std::stable_sort(m.children.begin(), m.children.end(),
                     [](const auto& a, const auto& b) { return a.threshold < b.threshold; });
    return m;
}

// Checks at load that the mode suits the parameter's type, so ConditionHolds can compare plain
// floats without knowing types.
Condition ParseCondition(const Node& n, const ControllerData& data) {
    Condition c;
    const std::string name = n["parameter"].String();
    c.parameter = IndexByName(data.parameters, name);
    if (c.parameter < 0) n["parameter"].Fail(fmt::format("unknown parameter \"{}\"", name));
    const AnimatorParameterType type = data.parameters[size_t(c.parameter)].type;
    const std::string mode = n["mode"].String();
    static const std::pair<const char*, ConditionMode> modes[] = {
        {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
    auto it = std::find_if(std::begin(modes), std::end(modes), [&](auto& m) { return mode == m.first; });
    if (it == std::end(modes)) n["mode"].Fail(fmt::format("unknown mode \"{}\"", mode));
    c.mode = it->second;
    const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    // if and ifNot go with bools and triggers, equals and notEqual with ints, greater and less
    // with ints and floats. So "equals" on a float parameter is an error.
    const bool fits = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot ? flag
                      : c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual
                          ? type == AnimatorParameterType::Int
                          : !flag;
    if (!fits) n["mode"].Fail(fmt::format("mode \"{}\" does not suit parameter \"{}\"", mode, name));
    // A threshold is required for numeric parameters, and must be whole for an int one. Bools and
    // triggers need none, and one that is given is not read.
    if (type == AnimatorParameterType::Int)
        c.threshold = float(n["threshold"].Int());
    else if (!flag)
        c.threshold = n["threshold"].Number();
    return c;
}

// States are read before the default state and the transitions, which name them, so a transition
// may point to a state listed further down than its source.
Layer ParseLayer(const Node& n, const ControllerData& data) {
    Layer layer;
    layer.name = n["name"].String();
    // A weight outside 0..1 is limited, not rejected: 1.5 becomes 1.
    layer.weight = std::clamp(n.NumberOr("weight", 1), 0.0f, 1.0f);
    for (const Node& m : n.ItemsOr("mask")) layer.mask.push_back(m.String());
    for (const Node& s : n["states"].Items()) {
        State state;
        state.name = s["name"].String();
        if (IndexByName(layer.states, state.name) >= 0)
            s.Fail(fmt::format("state \"{}\" is declared twice", state.name));
        state.motion = ParseMotion(s, data);
        state.speed = s.NumberOr("speed", 1);
        if (s.Has("speedParameter")) state.speedParameter = FloatParameterRef(s["speedParameter"], data);
        layer.states.push_back(std::move(state));
    }
    // Each layer starts in some state, and playback indexes the list without a check.
    if (layer.states.empty()) n["states"].Fail("a layer needs at least one state");
    if (n.Has("defaultState")) {
        const std::string name = n["defaultState"].String();
        layer.defaultState = IndexByName(layer.states, name);
        if (layer.defaultState < 0) n["defaultState"].Fail(fmt::format("unknown state \"{}\"", name));
    }
    std::vector<Transition> fromStates;
    for (const Node& t : n.ItemsOr("transitions")) {
        Transition tr;
        const std::string from = t["from"].String(), to = t["to"].String();
        // "any" is a reserved source, stored as -1. IndexByName also gives -1 for an unknown name,
        // so the check below has to look at the text again. Targets have no such word.
        tr.from = from == "any" ? -1 : IndexByName(layer.states, from);
        tr.to = IndexByName(layer.states, to);
        if (from != "any" && tr.from < 0) t["from"].Fail(fmt::format("unknown state \"{}\"", from));
        if (tr.to < 0) t["to"].Fail(fmt::format("unknown state \"{}\"", to));
        // A negative duration becomes 0, which Advance treats as a cut without a fade.
        tr.duration = std::max(0.0f, t.NumberOr("duration", 0));
        // Counted in lengths of the source state: 0.75 is three quarters through, 2 is after two
        // rounds.
        if (t.Has("exitTime")) tr.exitTime = std::max(0.0f, t["exitTime"].Number());
        tr.canTransitionToSelf = t.BoolOr("canTransitionToSelf", false);
        for (const Node& c : t.ItemsOr("conditions")) tr.conditions.push_back(ParseCondition(c, data));
        // Without either it would fire every frame; an any-state one has no exit time to wait for.
        if (tr.from < 0 && tr.conditions.empty()) t.Fail("a transition from any state needs conditions");
        // By now the source is a named state, where an exit time alone is enough to keep the
        // transition from firing at once.
        if (tr.conditions.empty() && !tr.exitTime)
            t.Fail(fmt::format("transition from \"{}\" to \"{}\" has neither conditions nor an exit time",
                               from, to));
        (tr.from < 0 ? layer.transitions : fromStates).push_back(std::move(tr));
    }
    for (auto& tr : fromStates) layer.transitions.push_back(std::move(tr));
    return layer;
}

}  // namespace

AnimatorController::AnimatorController(std::unique_ptr<ControllerData> data) : data_(std::move(data)) {}
// Defaulted here, where ControllerData is a complete type, as deleting it through a unique_ptr
// requires.
AnimatorController::~AnimatorController() = default;
const std::string& AnimatorController::source() const {
    return data_->source;
}

// Builds the whole controller or returns an Error. The first problem ends the parse, and the
// half-filled data is released with its unique_ptr. The source text opens each message and is kept
// for later reports by the animator.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJson(const Json& json,
                                                                               std::string_view source) {
    auto data = std::make_unique<ControllerData>();
    data->source = std::string(source);
    try {
        const Node root(json, "controller");
        if (!json.is_object()) root.Fail("expected an object");
        // The order matters: layers look up parameters and clips by name and store their indices,
        // so both lists must be complete first.
        ParseParameters(root, *data);
        ParseClips(root, *data);
        for (const Node& l : root["layers"].Items()) data->layers.push_back(ParseLayer(l, *data));
        if (data->layers.empty()) root["layers"].Fail("a controller needs at least one layer");
        // Bones map a name to an object path. The paths are not checked here, since only an
        // animator has the object to look them up in.
        if (root.Has("bones")) {
            const Node bones = root["bones"];
            if (!bones.json().is_object()) bones.Fail("expected an object of bone paths by name");
            for (const auto& [name, path] : bones.json().items())
                data->bones[name] = Node(path, bones.where() + "." + name).String();
        }
    } catch (const ParseError& e) {
        // The parts are the source, the place and the problem, as in "hero.json:
        // controller.layers[0]: missing "name"".
        return Error{fmt::format("{}: {}: {}", source, e.where, e.what)};
    }
    // Handed out as const, so several animators can share one controller while each keeps its
    // changing state in its own runtime.
    return std::shared_ptr<const AnimatorController>(new AnimatorController(std::move(data)));
}

// Handles only the JSON syntax, whose errors carry the library's own text; the structure is
// checked in FromJson, which also accepts JSON that is already parsed.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::Parse(std::string_view text,
                                                                            std::string_view source) {
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        return Error{fmt::format("{}: not valid JSON: {}", source, e.what())};
    }
    return FromJson(json, source);
}

}  // namespace hd
