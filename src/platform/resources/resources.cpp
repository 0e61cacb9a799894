// Finding resource files under the content roots and reading them as text, bytes or JSON.
#include "platform/resources/resources.h"

#include "platform/core/json_limits.h"
#include "platform/resources/detail/csv.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

namespace hd::resources {
namespace fs = std::filesystem;

namespace {

std::vector<fs::path>& MutableRoots() {
    static std::vector<fs::path> roots{HD_CONTENT_DIR, HD_GENERATED_DIR};
    return roots;
}

// Resource paths come from content and from the network ("Enemy/" + a name a peer sent),
// so only plain relative paths below a root are accepted: no absolute paths, no "..",
// no empty or "." parts.
bool IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The file in `folder` whose name without extension is `stem`. A name given with its
// extension matches exactly; among several extensions `preferred` wins, then the first by name.
std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name,
                                     std::string_view preferred) {
    if (IsFile(folder / name)) return folder / name;
    std::vector<fs::path> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().stem() == name && IsFile(it->path())) matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    auto best = std::find_if(matches.begin(), matches.end(),
                             [&](const fs::path& p) { return p.extension() == preferred; });
    return best != matches.end() ? *best : matches.front();
}

Result<fs::path> LocatePreferring(std::string_view path, std::string_view preferredExtension) {
    if (!IsSafeRelative(path))
        return Error{fmt::format("Resource path \"{}\" is not a plain relative path", path)};
    fs::path relative(path);
    std::string name = relative.filename().string();
    for (const fs::path& root : Roots()) {
        if (auto found = FindInFolder(root / relative.parent_path(), name, preferredExtension)) return *found;
    }
    return Error{fmt::format("Resource \"{}\" not found", path)};
}

Result<std::string> ReadFile(const fs::path& file, std::string_view path) {
    std::ifstream in(file, std::ios::binary);
    if (in.is_open()) {
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.bad()) return text;
    }
    return Error{fmt::format("Resource \"{}\": cannot read {}", path, file.string())};
}

Result<std::string> LoadTextPreferring(std::string_view path, std::string_view preferredExtension) {
    auto file = LocatePreferring(path, preferredExtension);
    if (!file) return Error{file.error()};
    return ReadFile(*file, path);
}

// Line and column (both from 1) of the byte at `offset`.
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// nlohmann's message without its "[json.exception...] parse error at ...: " prefix.
std::string ParseReason(std::string_view what) {
    size_t colon = what.find(": ");
    return std::string(colon == std::string_view::npos ? what : what.substr(colon + 2));
}

}  // namespace

void SetRoots(std::vector<fs::path> roots) {
    MutableRoots() = std::move(roots);
}

const std::vector<fs::path>& Roots() {
    return MutableRoots();
}

Result<fs::path> Locate(std::string_view path) {
    return LocatePreferring(path, {});
}

Result<std::string> LoadText(std::string_view path) {
    return LoadTextPreferring(path, {});
}

Result<std::vector<uint8_t>> LoadBytes(std::string_view path) {
    auto text = LoadText(path);
    if (!text) return Error{text.error()};
    return std::vector<uint8_t>(text->begin(), text->end());
}

Result<nlohmann::ordered_json> ParseJson(std::string_view text, const std::string& source) {
    if (auto problem = JsonLimitProblem(text)) return Error{fmt::format("{}: {}", source, *problem)};
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based position of the last character read.
        auto [line, column] = LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
        return Error{fmt::format("{}:{}:{}: invalid JSON: {}", source, line, column, ParseReason(e.what()))};
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double (1e400) and the like.
        return Error{fmt::format("{}: invalid JSON: {}", source, ParseReason(e.what()))};
    }
}

Result<nlohmann::ordered_json> LoadJson(std::string_view path) {
    auto file = LocatePreferring(path, ".json");
    if (!file) return Error{file.error()};
    auto text = ReadFile(*file, path);
    if (!text) return Error{text.error()};
    return ParseJson(*text, file->string());
}

Result<std::vector<std::vector<std::string>>> LoadCsv(std::string_view path) {
    auto file = LocatePreferring(path, ".csv");
    if (!file) return Error{file.error()};
    auto text = ReadFile(*file, path);
    if (!text) return Error{text.error()};
    return detail::ParseCsv(*text, file->string());
}

std::vector<std::string> List(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (!folder.empty() && !IsSafeRelative(folder)) return {};
    std::set<std::string> found;
    for (const fs::path& root : Roots()) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Hidden files and folders (.gitkeep, editor swap files) are not content.
            if (it->path().filename().string().starts_with('.')) {
                it.disable_recursion_pending();
                continue;
            }
            if (!IsFile(it->path())) continue;
            found.insert(it->path().lexically_relative(root).replace_extension().generic_string());
        }
    }
    return {found.begin(), found.end()};
}

}  // namespace hd::resources
