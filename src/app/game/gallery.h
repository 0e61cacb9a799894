#pragma once
// `--gallery DIR`: fixed scenes of the game's look, each photographed at Low and at High
// quality into DIR as PNG files, for the README and for tests.
#include "platform/core/engine.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hd {
class Renderer;
}

namespace hd::app {

inline constexpr const char* kGalleryLevel = "Gallery";

/// The scenes in the order they are photographed; file names are "<scene>-<Low|High>.png".
const std::vector<std::string>& GalleryScenes();

/// Registers the "Gallery" level: every scene built side by side, far enough apart that the
/// light of one does not reach another.
void RegisterGalleryLevel(Engine& engine);

/// Photographs every scene at Low and High once the gallery level is up, then ends the run.
/// A picture that cannot be written makes the run fail (`exitCode` 1).
class GalleryDirector : public Component {
public:
    Renderer* renderer = nullptr;
    std::filesystem::path folder;
    static inline int exitCode = 0;

    void Update() override;

private:
    size_t shot_ = 0;
    int settle_ = 0;
    int waited_ = 0;
};

}  // namespace hd::app
