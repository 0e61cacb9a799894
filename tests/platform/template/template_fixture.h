#pragma once
// Content in a temp folder, a registry of the test types and an engine to build into.
#include "../resources/content_dir.h"
#include "test_components.h"

#include <fmt/format.h>

namespace hd::test {

class TemplateTest : public ContentDir {
protected:
    void SetUp() override {
        ContentDir::SetUp();
        RegisterTestTypes(registry);
        Template::ClearCache();
        resources::RegisterLoader<Picture>([](std::string_view path) -> Result<std::shared_ptr<Picture>> {
            if (!path.starts_with("Ui/")) return Error{fmt::format("no picture \"{}\"", path)};
            return std::make_shared<Picture>(Picture{std::string(path)});
        });
    }
    void TearDown() override {
        Template::ClearCache();
        resources::ClearCache();
        ContentDir::TearDown();
    }

    /// Writes `text` as content "<path>.json" and makes one copy of it (templates loaded
    /// before are forgotten, as the file may have been rewritten).
    Result<GameObject*> Make(const std::string& path, std::string_view text,
                             const Placement& placement = {}) {
        Write(content, path + ".json", text);
        Template::ClearCache();
        auto loaded = Template::Load(path, registry);
        if (!loaded) return Error{loaded.error()};
        return (*loaded)->Instantiate(engine, placement);
    }

    Registry registry;
    Engine engine;
};

}  // namespace hd::test
