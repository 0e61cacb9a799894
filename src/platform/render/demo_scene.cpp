/*
 * Fills an engine with a small sample scene: a tagged camera, a directional light, checkered
 * ground, four boxes, a ball, a particle source and a line. It runs straight through once, and its
 * materials and checker texture are built in code. Nothing already in the engine is removed first.
 */
#include "platform/render/render.h"

namespace hd::render {
namespace {

// Each call makes a separate material, so recolouring one object leaves the others alone.
std::shared_ptr<Material> Colored(std::string name, Color color) {
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    material->color = color;
    return material;
}

}  // namespace

void BuildDemoScene(Engine& engine) {
    GameObject& cameraObject = engine.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0, 14, -12});
    // Aimed after the move, since the direction to the origin depends on where the camera stands.
    cameraObject.transform().LookAt({0, 0, 0});
    cameraObject.AddComponent<Camera>().fieldOfView = 50;

    GameObject& sun = engine.CreateObject("Directional Light");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<DirectionalLight>();

    // Ground with a checker texture written pixel by pixel.
    auto checker = std::make_shared<Texture>(8, 8);
    // The parity of x + y picks the shade: (0, 0) gets the darker one, (1, 0) the lighter.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker->SetPixel(x, y, (x + y) % 2 ? Color{0.55f, 0.6f, 0.5f, 1} : Color{0.45f, 0.5f, 0.42f, 1});
    checker->filter = Texture::Filter::Point;
    checker->Apply();
    auto groundMaterial = Colored("Ground", {1, 1, 1, 1});
    groundMaterial->mainTexture = checker;
    groundMaterial->textureScale = {4, 4};
    GameObject& ground = CreatePrimitive(engine, PrimitiveType::Plane, groundMaterial, "Ground");
    ground.transform().SetLocalScale({24, 1, 24});

    const struct {
        Vec3 position;
        Vec3 size;
        Color color;
    } boxes[] = {
        {{-4, 0, 1}, {2, 2, 2}, {0.85f, 0.3f, 0.25f, 1}},
        {{0, 0, 3}, {1.5f, 3, 1.5f}, {0.3f, 0.55f, 0.9f, 1}},
        {{4, 0, 0}, {2.5f, 1.2f, 2.5f}, {0.95f, 0.8f, 0.3f, 1}},
        {{-1, 0, -3}, {1, 1, 1}, {0.4f, 0.8f, 0.45f, 1}},
    };
    int index = 0;
    for (const auto& b : boxes) {
        GameObject& box = engine.CreateObject("Box " + std::to_string(index++));
        box.AddComponent<MeshFilter>().mesh = MakeBoxMesh(b.size, /*grounded=*/true);
        box.AddComponent<MeshRenderer>().materials = {Colored(box.name(), b.color)};
        box.transform().SetPosition(b.position);
        // The name above has already advanced `index`, so Box 0 turns 20 degrees and Box 3 turns
        // 80.
        box.transform().SetEulerAngles({0, float(index) * 20, 0});
    }
    // The result is used without a null check, so the table must keep at least four rows and the
    // loop its naming.
    engine.Find("Box 3")->AddComponent<Outline>();

    GameObject& ball = CreatePrimitive(engine, PrimitiveType::Sphere, Colored("Ball", {0.8f, 0.8f, 0.85f, 1}), "Ball");
    ball.transform().SetPosition({2, 0.75f, -3});
    ball.transform().SetLocalScale(Vec3(1.5f));

    GameObject& fountain = engine.CreateObject("Sparks");
    // Shares x and z with Box 0, and y equals that box's height of 2; move the two together.
    fountain.transform().SetPosition({-4, 2, 1});
    // Pitching by -90 degrees turns the object's forward axis (+Z) straight up.
    fountain.transform().SetEulerAngles({-90, 0, 0});
    ParticleSystem& sparks = fountain.AddComponent<ParticleSystem>();
    sparks.gravity = 0.3f;
    sparks.emissionRate = 40;

    GameObject& path = engine.CreateObject("Path");
    LineRenderer& line = path.AddComponent<LineRenderer>();
    // The height of 0.05 keeps the line just clear of the ground, so the two do not compete for
    // depth.
    line.positions = {{-6, 0.05f, -5}, {-2, 0.05f, -5}, {1, 0.05f, -1}, {6, 0.05f, -4}};
    line.startColor = {0.2f, 0.9f, 1, 1};
    line.endColor = {1, 0.2f, 0.8f, 1};
    line.startWidth = line.endWidth = 0.2f;
}

}  // namespace hd::render
