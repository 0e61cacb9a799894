// The frame's loops visit only active, enabled components; these check that the order and
// the moment a change takes effect stay what a walk over every component gave.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hd {
namespace {

struct Log {
    std::vector<std::string> lines;
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

// Logs its updates; `onUpdate` runs first, once, so a test can change things mid-frame.
class Ticker : public Component {
public:
    Ticker(Log& log, Log& late, std::string id) : log_(log), late_(late), id_(std::move(id)) {}
    std::function<void()> onUpdate;
    void Update() override {
        if (auto once = std::move(onUpdate)) once();
        onUpdate = nullptr;
        log_.lines.push_back(id_);
    }
    void LateUpdate() override { late_.lines.push_back(id_); }

private:
    Log& log_;
    Log& late_;
    std::string id_;
};

// Inherits Ticker's hooks without naming them: must still be updated.
class QuietTicker : public Ticker {
public:
    using Ticker::Ticker;
};

// Declares no per-frame hook at all.
class Marker : public Component {
public:
    int starts = 0;
    void Start() override { ++starts; }
};

// Declares its Update where the engine cannot name it: must still be updated.
class PrivateUpdate : public Component {
public:
    int updates = 0;

private:
    void Update() override { ++updates; }
};

// Objects "a", "b", ... each with a started Ticker of the same name.
struct Scene {
    Log log, late;
    Engine engine;
    std::vector<GameObject*> objects;
    std::vector<Ticker*> tickers;

    explicit Scene(int count) {
        engine.time().fixedDeltaTime = 100;  // no fixed steps
        for (int i = 0; i < count; ++i) Add<Ticker>();
        engine.Frame();
    }
    template <typename T = Ticker>
    T& Add() {
        GameObject& o = engine.CreateObject(std::string(1, char('a' + objects.size())));
        objects.push_back(&o);
        T& t = o.AddComponent<T>(log, late, o.name());
        tickers.push_back(&t);
        return t;
    }
    /// One frame; the names that updated in it.
    std::string Frame() {
        log.lines.clear();
        late.lines.clear();
        engine.Frame();
        return log.Joined();
    }
};

TEST(ComponentSets, ReactivatedComponentsKeepCreationOrder) {
    Scene s(4);
    s.objects[1]->SetActive(false);
    s.tickers[2]->SetEnabled(false);
    EXPECT_EQ(s.Frame(), "a d");
    EXPECT_EQ(s.late.Joined(), "a d");
    s.tickers[2]->SetEnabled(true);
    s.objects[1]->SetActive(true);
    EXPECT_EQ(s.Frame(), "a b c d");
    EXPECT_EQ(s.late.Joined(), "a b c d");
}

TEST(ComponentSets, ChangesDuringUpdateTakeEffectAsTheLoopReachesThem) {
    // b's Update changes a (already updated this frame) or c (not yet).
    using Change = std::function<void(Scene&)>;
    struct Case {
        const char* what;
        Change before;  // before the frame
        Change during;  // in b's Update
        const char* thisFrame;
        const char* nextFrame;
    };
    const auto enable = [](int i) { return [i](Scene& s) { s.tickers[size_t(i)]->SetEnabled(true); }; };
    const auto disable = [](int i) { return [i](Scene& s) { s.tickers[size_t(i)]->SetEnabled(false); }; };
    const auto activate = [](int i) { return [i](Scene& s) { s.objects[size_t(i)]->SetActive(true); }; };
    const auto deactivate = [](int i) { return [i](Scene& s) { s.objects[size_t(i)]->SetActive(false); }; };
    const Change nothing = [](Scene&) {};
    const Case cases[] = {
        {"enable a later one", disable(2), enable(2), "a b c", "a b c"},
        {"disable a later one", nothing, disable(2), "a b", "a b"},
        {"activate a later one", deactivate(2), activate(2), "a b c", "a b c"},
        {"deactivate a later one", nothing, deactivate(2), "a b", "a b"},
        {"destroy a later one", nothing, [](Scene& s) { s.engine.Destroy(*s.objects[2]); }, "a b", "a b"},
        {"parent a later one under an inactive object",
         [](Scene& s) { s.engine.CreateObject("hidden").SetActive(false); },
         [](Scene& s) { s.objects[2]->transform().SetParent(&s.engine.objects().back()->transform()); }, "a b",
         "a b"},
        {"enable an earlier one", disable(0), enable(0), "b c", "a b c"},
        {"disable an earlier one", nothing, disable(0), "a b c", "b c"},
        {"activate an earlier one", deactivate(0), activate(0), "b c", "a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(3);
        c.before(s);
        Scene* scene = &s;
        Change during = c.during;
        s.tickers[1]->onUpdate = [scene, during] { during(*scene); };
        EXPECT_EQ(s.Frame(), c.thisFrame);
        EXPECT_EQ(s.Frame(), c.nextFrame);
    }
}

TEST(ComponentSets, ComponentsMadeDuringUpdateStartAndUpdateFromTheNextFrame) {
    Scene s(2);
    s.tickers[0]->onUpdate = [&s] { s.Add(); };
    EXPECT_EQ(s.Frame(), "a b");
    EXPECT_EQ(s.Frame(), "a b c");
}

TEST(ComponentSets, OrderSurvivesManyDestroys) {
    // Enough destroyed slots for the list to close up; the survivors keep their order, and
    // later changes still reach the right component.
    Scene s(20);
    for (size_t i = 0; i < 20; ++i)
        if (i % 4 != 1) s.engine.Destroy(*s.objects[i]);
    EXPECT_EQ(s.Frame(), "b f j n r");
    s.tickers[5]->SetEnabled(false);
    s.Add();
    EXPECT_EQ(s.Frame(), "b j n r u");
    s.tickers[5]->SetEnabled(true);
    EXPECT_EQ(s.Frame(), "b f j n r u");
}

TEST(ComponentSets, HooksOfTheClassAndItsBasesAreCalled) {
    Scene s(0);
    s.Add<QuietTicker>();
    auto& marker = s.engine.CreateObject().AddComponent<Marker>();
    auto& hidden = s.engine.CreateObject().AddComponent<PrivateUpdate>();
    EXPECT_EQ(s.Frame(), "a");
    EXPECT_EQ(s.late.Joined(), "a");
    EXPECT_EQ(marker.starts, 1);
    s.Frame();
    EXPECT_EQ(hidden.updates, 2);
}

TEST(ComponentSets, FindComponentSeesObjectsActivatedWithTheCallersSubtree) {
    // A component's OnEnable looks for a component further down the subtree that is being
    // activated: the child is already active, though its own OnEnable has not run yet.
    struct Seeker : Component {
        Marker* found = nullptr;
        void OnEnable() override { found = engine().FindComponent<Marker>(); }
    };
    Engine engine;
    GameObject& parent = engine.CreateObject();
    GameObject& child = engine.CreateObject();
    child.transform().SetParent(&parent.transform());
    Marker& marker = child.AddComponent<Marker>();
    parent.SetActive(false);
    Seeker& seeker = parent.AddComponent<Seeker>();
    EXPECT_EQ(engine.FindComponent<Marker>(), nullptr);
    parent.SetActive(true);
    EXPECT_EQ(seeker.found, &marker);
    EXPECT_EQ(engine.FindComponents<Marker>(), std::vector<Marker*>{&marker});
}

TEST(ComponentSets, ForEachEnabledVisitsTheEnabledMembersOfAClass) {
    Scene s(3);
    s.Add<QuietTicker>();
    auto names = [&s] {
        std::string out;
        s.engine.ForEachEnabled<Ticker>([&](Ticker& t) { out += t.gameObject().name(); });
        return out;
    };
    EXPECT_EQ(names(), "abcd");  // the family is made now, over existing components
    s.tickers[1]->SetEnabled(false);
    s.objects[2]->SetActive(false);
    s.engine.CreateObject().AddComponent<Marker>();
    s.Add<QuietTicker>();  // a class first seen after the family was made
    EXPECT_EQ(names(), "ade");
    std::string quiet;
    s.engine.ForEachEnabled<QuietTicker>([&](QuietTicker& t) { quiet += t.gameObject().name(); });
    EXPECT_EQ(quiet, "de");
    s.engine.Destroy(*s.objects[0]);
    EXPECT_EQ(names(), "de");
}

}  // namespace
}  // namespace hd
