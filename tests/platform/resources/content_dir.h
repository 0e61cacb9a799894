#pragma once
// A throwaway pair of content roots for resource tests; restores the real roots afterwards.
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace hd::test {

class ContentDir : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = resources::Roots();
        base_ = std::filesystem::temp_directory_path() /
                ("hd_resources_" + std::to_string(std::random_device{}()));
        content = base_ / "content";
        generated = base_ / "generated";
        std::filesystem::create_directories(content);
        std::filesystem::create_directories(generated);
        resources::SetRoots({content, generated});
    }
    void TearDown() override {
        resources::SetRoots(saved_);
        std::filesystem::remove_all(base_);
    }

    /// Writes `text` to `root/relative`, making folders as needed.
    static void Write(const std::filesystem::path& root, const std::string& relative, std::string_view text) {
        auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::filesystem::path content, generated;

private:
    std::filesystem::path base_;
    std::vector<std::filesystem::path> saved_;
};

}  // namespace hd::test
