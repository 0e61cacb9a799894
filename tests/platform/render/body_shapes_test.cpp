// The characters' body shapes, and their parts drawn where the animator puts their bones.
#include "platform/animation/animation.h"
#include "platform/render/detail/frame.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(BodyShapes, FillTheUnitBoxOfThePartTheyReplace) {
    // A part keeps its place and scale when its box becomes a body shape: the shape spans the
    // unit box, so hit boxes and clothes sized for the box still fit it.
    for (PrimitiveType type : {PrimitiveType::Limb, PrimitiveType::Torso, PrimitiveType::Head}) {
        const auto mesh = MakePrimitiveMesh(type);
        SCOPED_TRACE(mesh->name);
        const Bounds b = mesh->ComputeBounds();
        EXPECT_NEAR(b.min.y, -0.5f, 0.02f);
        EXPECT_NEAR(b.max.y, 0.5f, 0.02f);
        EXPECT_GT(b.size().x, 0.9f);
        EXPECT_LE(b.size().x, 1.01f);
        EXPECT_LE(b.size().z, 1.01f);
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
        // Smooth: the normals point away from the shape's axis, never into it (the eyes are
        // balls of their own).
        for (size_t v = 0; v < mesh->vertices.size(); ++v) {
            const Vec3 p = mesh->vertices[v];
            if (mesh->colors[v].r > 0.5f && std::abs(p.y) < 0.4f && glm::length(Vec2(p.x, p.z)) > 0.2f) {
                EXPECT_GT(glm::dot(Vec2(mesh->normals[v].x, mesh->normals[v].z), Vec2(p.x, p.z)), 0) << v;
            }
        }
    }
}

TEST(BodyShapes, TheHeadLooksForwardWithTwoDarkEyes) {
    const auto head = MakePrimitiveMesh(PrimitiveType::Head);
    int left = 0, right = 0, elsewhere = 0;
    for (size_t v = 0; v < head->vertices.size(); ++v) {
        if (head->colors[v].r > 0.5f) continue;
        const Vec3 p = head->vertices[v];
        if (p.z < 0.3f) ++elsewhere;
        else (p.x < 0 ? left : right)++;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(elsewhere, 0) << "dark only on the face (+Z)";
}

// Each part is a rigid mesh on its bone: every vertex is drawn at the bone's matrix times its
// rest place, with the pose the animator set this frame.
TEST(BodyShapes, EachPartIsDrawnWhereTheAnimatorTurnedItsBone) {
    Engine engine;
    auto created = Renderer::Create(engine, {.width = 320, .height = 240, .headless = true});
    ASSERT_TRUE(created) << created.error();
    GameObject& eye = engine.CreateObject("camera");
    eye.transform().SetPosition({0, 1, -6});
    eye.AddComponent<Camera>();

    GameObject& root = engine.CreateObject("Figure");
    root.transform().SetPosition({1, 0, 2});
    GameObject& body = engine.CreateObject("Body");
    body.transform().SetParent(&root.transform(), false);
    body.transform().SetLocalPosition({0, 1, 0});
    auto skin = std::make_shared<Material>();
    struct Bone {
        const char* name;
        Transform* parent;
        Vec3 at, scale, turned;  // turned: the pose the clip gives at the time sampled
    };
    const Bone bones[] = {{"ArmR", &body.transform(), {0.38f, 0.15f, 0}, {0.16f, 0.55f, 0.16f}, {45, 0, 0}},
                          {"LegL", &root.transform(), {-0.14f, 0.38f, 0}, {0.2f, 0.75f, 0.2f}, {0, 0, -20}}};
    std::vector<GameObject*> parts;
    for (const Bone& b : bones) {
        GameObject& part = CreatePrimitive(engine, PrimitiveType::Limb, skin, b.name);
        part.transform().SetParent(b.parent, false);
        part.transform().SetLocalPosition(b.at);
        part.transform().SetLocalScale(b.scale);
        parts.push_back(&part);
    }
    auto controller = AnimatorController::Parse(R"({
        "clips": {"Swing": {"length": 1, "loop": false, "curves": [
            {"path": "Body/ArmR", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 90, 0, 0]]},
            {"path": "LegL", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 0, -40]]}]}},
        "layers": [{"name": "Base", "states": [{"name": "Swing", "clip": "Swing"}]}]})",
                                                "Animators/Swing");
    ASSERT_TRUE(controller.ok()) << controller.error();
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(controller.value());
    animator.Advance(0.5f);

    const detail::FrameData frame = (*created)->BuildFrame();
    ASSERT_EQ(frame.cameras.size(), 1u);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Bone& b = bones[i];
        SCOPED_TRACE(b.name);
        const auto& mesh = parts[i]->GetComponent<MeshFilter>()->mesh;
        const detail::DrawItem* item = nullptr;
        for (const detail::DrawItem& d : frame.cameras[0].opaque)
            if (d.mesh == mesh) item = &d;
        ASSERT_NE(item, nullptr);
        const Mat4 parent = glm::translate(Mat4(1), Vec3(1, 0, 2)) *
                            (b.parent == &body.transform() ? glm::translate(Mat4(1), Vec3(0, 1, 0)) : Mat4(1));
        const Mat4 bone = parent * glm::translate(Mat4(1), b.at) * glm::mat4_cast(math::EulerDegrees(b.turned)) *
                          glm::scale(Mat4(1), b.scale);
        for (const Vec3& rest : {Vec3(0, -0.5f, 0), Vec3(0, 0.5f, 0), mesh->vertices[mesh->vertices.size() / 3]}) {
            const Vec3 drawn = Vec3(item->model * Vec4(rest, 1)), expected = Vec3(bone * Vec4(rest, 1));
            EXPECT_LT(glm::distance(drawn, expected), 1e-3f) << rest.x << " " << rest.y << " " << rest.z;
        }
    }
}

}  // namespace
}  // namespace hd
