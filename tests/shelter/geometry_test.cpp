#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace hd::shelter {
namespace {

/// A generator that is never started: the test hands it a layout and calls the geometry itself.
class ShelterGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        generator = &engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
        generator->content = test::Content();
        generator->settings = generator->content->Floor("Shelter1");
        generator->mergeMeshes = false;
    }
    /// Room A at the origin, 5 × 5, joined upward to a 6 × 5 room R.
    void TwoRoomsJoinedUp() {
        auto a = std::make_shared<Leaf>(5, 5, Point(0, 0));
        auto r = std::make_shared<Leaf>(6, 5, Point(0, 15));
        a->CreateHall(*r, Direction::Up);
        generator->leafs = {a, r};
    }
    std::vector<GameObject*> Children(GameObject& parent) {
        std::vector<GameObject*> out;
        for (Transform* t : parent.transform().children())
            if (!t->gameObject().destroyQueued()) out.push_back(&t->gameObject());
        return out;
    }
    GameObject& Child(GameObject& parent, const std::string& name) {
        Transform* t = parent.transform().Find(name);
        EXPECT_NE(t, nullptr) << name;
        return t->gameObject();
    }
    static Point TileOf(const GameObject& o) {
        const Vec3 p = o.transform().position();
        return {int(std::lround(p.x / 5)), int(std::lround(p.z / 5))};
    }

    test::RecordingHost host;  // outlives the engine and so the generator
    Engine engine;
    ProceduralGenerate* generator = nullptr;
};

TEST_F(ShelterGeometry, FloorPiecesFollowThePlaneTable) {
    TwoRoomsJoinedUp();
    const Leaf& a = *generator->leafs[0];
    const FloorPieces& p = generator->settings->pieces;
    struct Case {
        Point tile;
        const Piece* piece;
        float yaw;
    };
    const Case cases[] = {
        {{2, 4}, p.planePref, 0},  // corridor mouth on the top row
        {{0, 0}, p.planeOnAnglePref, 90}, {{4, 4}, p.planeOnAnglePref, 270},
        {{4, 0}, p.planeOnAnglePref, 0},  {{0, 4}, p.planeOnAnglePref, 180},
        {{0, 2}, p.planeOnWallPref, 90},  {{4, 2}, p.planeOnWallPref, 270},
        {{2, 0}, p.planeOnWallPref, 0},   {{1, 4}, p.planeOnWallPref, 180},
        {{2, 2}, p.planePref, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator->GetPlane(c.tile.x, c.tile.y, 0, 0, 5, 5, a), (PlaneChoice{c.piece, c.yaw}))
            << c.tile.x << "," << c.tile.y;

    generator->ShowRooms();
    std::map<std::string, int> pieces;
    for (GameObject* o : Children(Child(*a.roomGO, "Plane"))) ++pieces[o->name()];
    EXPECT_EQ(pieces[p.planeOnAnglePref->name], 4);
    EXPECT_EQ(pieces[p.planeOnWallPref->name], 11);
    EXPECT_EQ(pieces[p.planePref->name], 9 + 1) << "interior tiles and the mouth";
}

TEST_F(ShelterGeometry, WallsRingTheRoomWithADoorInEveryMouth) {
    TwoRoomsJoinedUp();
    generator->ShowRooms();
    const Leaf &a = *generator->leafs[0], &r = *generator->leafs[1];
    std::set<std::string> wallNames;
    for (const Piece* w : generator->settings->pieces.wallPrefs) wallNames.insert(w->name);
    int roomWalls = 0, doors = 0, corridorWalls = 0;
    for (GameObject* o : Children(Child(*a.roomGO, "Walls"))) {
        const Vec3 at = o->transform().position();
        const bool onCorridor = at.z > 4 * 5 + 2.5f + 0.1f;
        if (o->name() == generator->settings->pieces.doorPref->name)
            ++doors;
        else if (wallNames.count(o->name()))
            ++(onCorridor ? corridorWalls : roomWalls);
    }
    EXPECT_EQ(roomWalls, 19);
    EXPECT_EQ(doors, 1);
    EXPECT_EQ(corridorWalls, 2 * 9) << "two walls on each corridor row";
    // A corner tile gets one piece from each pass: one along the row, one turned along the column.
    struct Place {
        Vec3 at;
        float yaw;
    };
    const Place corner[] = {
        {{0, 0, -2.5f}, 0}, {{-2.5f, 0, 0}, 90}, {{20, 0, 22.5f}, 0}, {{22.5f, 0, 20}, 90}};
    for (const Place& p : corner) {
        int found = 0;
        for (GameObject* o : Children(Child(*a.roomGO, "Walls")))
            if (glm::distance(o->transform().position(), p.at) < 1e-3f) {
                ++found;
                EXPECT_NEAR(o->transform().eulerAngles().y, p.yaw, 1e-2f);
            }
        EXPECT_EQ(found, 1) << p.at.x << "," << p.at.z;
    }

    // Each end of the corridor has its own door, moved under its room so the merge keeps it.
    for (const Leaf* leaf : {&a, &r}) {
        const auto doorsHere = leaf->roomGO->GetComponentsInChildren<ProceduralDoor>();
        ASSERT_EQ(doorsHere.size(), 1u);
        EXPECT_EQ(doorsHere[0]->transform().parent(), &leaf->roomGO->transform());
        const Vec3 at = doorsHere[0]->transform().position();
        EXPECT_FLOAT_EQ(at.x, 10);
        EXPECT_FLOAT_EQ(at.z, leaf == &a ? 4 * 5 + 2.5f : 15 * 5 - 2.5f);
    }
}

TEST_F(ShelterGeometry, GroundFillsTheMarginAndNeverARoomOrCorridor) {
    TwoRoomsJoinedUp();
    generator->ShowRooms();
    generator->ShowGround();
    std::set<std::pair<int, int>> ground;
    GameObject* grounds = engine.Find("Grounds");
    ASSERT_NE(grounds, nullptr);
    for (GameObject* o : Children(*grounds)) {
        EXPECT_FLOAT_EQ(o->transform().position().y, ProceduralGenerate::kGroundHeight);
        const Point t = TileOf(*o);
        EXPECT_TRUE(ground.insert({t.x, t.y}).second) << "two ground pieces on one tile";
    }
    const int maxX = 6, maxY = 20;  // the rooms' bounding box
    const auto open = [&](int i, int j) {
        for (const auto& leaf : generator->leafs) {
            if (leaf->Contains(i, j)) return true;
            for (const Rectangle& h : leaf->halls())
                if (h.Contains(i, j)) return true;
        }
        return false;
    };
    for (int i = -12; i < maxX + 12; ++i)
        for (int j = -12; j < maxY + 12; ++j) {
            const bool inMargin = i >= -10 && j >= -10 && i < maxX + 10 && j < maxY + 10;
            EXPECT_EQ(ground.count({i, j}) == 1, inMargin && !open(i, j)) << i << "," << j;
        }
}

TEST_F(ShelterGeometry, EachGroupMergesIntoOneMeshPerMaterial) {
    TwoRoomsJoinedUp();
    generator->mergeMeshes = true;
    generator->host = &host;
    generator->ShowRooms();
    generator->ShowGround();
    engine.Frame();  // merged pieces go at the end of the frame
    const Leaf& a = *generator->leafs[0];
    for (const char* group : {"Plane", "Hall 0", "Walls"}) {
        GameObject& g = Child(*a.roomGO, group);
        auto* filter = g.GetComponent<MeshFilter>();
        auto* renderer = g.GetComponent<MeshRenderer>();
        ASSERT_TRUE(filter && renderer && filter->mesh) << group;
        EXPECT_EQ(filter->mesh->subMeshes.size(), renderer->materials.size()) << group;
        std::set<const Material*> distinct;
        for (const auto& m : renderer->materials) EXPECT_TRUE(distinct.insert(m.get()).second) << group;
        EXPECT_TRUE(Children(g).empty()) << group << " keeps no pieces";
    }
    for (GameObject* o : engine.objects())
        EXPECT_NE(o->layer(), kMergeLayer) << o->name() << " was not merged";
    // Every merged group got its collider, and the doors stayed behind.
    std::set<std::string> owners;
    for (const auto& c : host.colliders) owners.insert(c.owner);
    EXPECT_EQ(owners, (std::set<std::string>{"Plane", "Hall 0", "Walls", "Grounds"}));
    EXPECT_EQ(a.roomGO->GetComponentsInChildren<ProceduralDoor>().size(), 1u);
}

}  // namespace
}  // namespace hd::shelter
