#pragma once
// A headless engine with a physics world stepping once per frame, and builders for small scenes.
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hd::test {

/// Writes every physics callback its object receives as "enter:Other", "exit:Other", "hit:Other".
/// With a `sink`, lines go there too, prefixed by this object's name ("Zone enter:Ball").
class ContactRecorder : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Add("enter:" + other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { Add("exit:" + other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        Add("hit:" + c.gameObject->name());
        collisions.push_back(c);
    }
    void Add(const std::string& line) {
        events.push_back(line);
        if (sink) sink->push_back(gameObject().name() + " " + line);
    }
    std::vector<std::string>* sink = nullptr;
    int Count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }
    std::vector<std::string> events;
    std::vector<Collision> collisions;
};

/// A flat square of two triangles, `half` units each way from its centre, facing up.
inline std::shared_ptr<Mesh> GroundMesh(float half) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "ground";
    mesh->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    mesh->subMeshes = {{0, 2, 1, 0, 3, 2}};
    return mesh;
}

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        engine.time().targetFrameRate = 50;  // one 0.02 s physics step per frame
        world = &engine.AddSystem<PhysicsWorld>(engine);
    }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }

    GameObject& Object(const std::string& name, Vec3 position, int layer = 0) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }

    /// A static box.
    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        auto& box = Object(name, position, layer).AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }

    /// A dynamic ball.
    Rigidbody& Ball(const std::string& name, Vec3 position, float radius = 0.5f, float mass = 1) {
        GameObject& o = Object(name, position);
        auto& body = o.AddComponent<Rigidbody>();
        body.SetMass(mass);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return body;
    }

    Engine engine;
    PhysicsWorld* world = nullptr;
};

}  // namespace hd::test
