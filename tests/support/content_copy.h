#pragma once
// Content tests' helpers: a copy of the shipped content that resources are read from while it
// lives (to break on purpose), text edits of its files, and error lists joined for messages.
#include "platform/resources/resources.h"
#include "platform/template/template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace hd::test {

inline std::string Joined(const std::vector<std::string>& errors) {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
}

/// Replaces the first `from` in `file` with `to`; a test failure when `from` is not there.
inline void Replace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(file) << text;
}

/// The shipped content copied under the temporary folder as `name`, changed by `breakIt`, and
/// the only resource root (templates loaded afresh) until the copy goes away.
class ContentCopy {
public:
    ContentCopy(const std::string& name, const std::function<void(const std::filesystem::path&)>& breakIt)
        : roots_(resources::Roots()),
          copy_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(copy_);
        std::filesystem::copy(roots_.front(), copy_, std::filesystem::copy_options::recursive);
        breakIt(copy_);
        resources::SetRoots({copy_});
        Template::ClearCache();
    }
    ~ContentCopy() {
        resources::SetRoots(roots_);
        Template::ClearCache();
        std::filesystem::remove_all(copy_);
    }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

private:
    std::vector<std::filesystem::path> roots_;
    std::filesystem::path copy_;
};

}  // namespace hd::test
