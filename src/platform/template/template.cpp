// Loading templates from content and sharing one copy per path.
#include "platform/template/template.h"

#include "platform/resources/resources.h"

#include <fmt/format.h>

#include <mutex>

namespace hd {
namespace {

// Loads templates from content files or memory and keeps the file ones in a process-wide cache.
// Load looks in the cache under a lock, reads and checks the JSON unlocked, then stores the result
// under the lock again. Templates from FromJson bypass the cache. The registry is part of the key
// because a template keeps the registry it was loaded with.
struct TemplateCache {
    std::mutex mutex;
    std::map<std::pair<const Registry*, std::string>, TemplateRef> loaded;
};

TemplateCache& Cache() {
    static TemplateCache cache;
    return cache;
}

// "Enemy/Zombie" -> "Zombie".
std::string LastPart(std::string_view path) {
    // A path without a slash is returned whole.
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Template::Template(nlohmann::ordered_json json, std::string source, std::string path,
                   const Registry& registry)
    : json_(std::move(json)), source_(std::move(source)), path_(std::move(path)), registry_(&registry) {
    // Both callers have checked that the JSON is an object. Without a string "name", the path
    // gives the name, or the source for a template from memory.
    auto name = json_.find("name");
    name_ = name != json_.end() && name->is_string() ? name->get<std::string>()
                                                     : LastPart(path_.empty() ? source_ : path_);
}

Result<TemplateRef> Template::FromJson(nlohmann::ordered_json json, std::string source,
                                       const Registry& registry) {
    if (!json.is_object()) return Error{fmt::format("{}: a template must be a JSON object", source)};
    return TemplateRef(new Template(std::move(json), std::move(source), "", registry));
}

Result<TemplateRef> Template::Load(std::string_view path, const Registry& registry) {
    auto& cache = Cache();
    const std::pair<const Registry*, std::string> key{&registry, std::string(path)};
    {
        // The lock ends with this block, so reading a file does not hold up other loads.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.loaded.find(key); it != cache.loaded.end()) return it->second;
    }
    auto file = resources::Locate(path);
    // Failures are not stored, so a later call tries again.
    if (!file) return Error{fmt::format("template {}", file.error())};
    auto json = resources::LoadJson(path);
    if (!json) return Error{json.error()};
    if (!json->is_object()) return Error{fmt::format("{}: a template must be a JSON object", file->string())};
    TemplateRef loaded(new Template(std::move(json).value(), file->string(), std::string(path), registry));
    std::lock_guard lock(cache.mutex);
    // If another thread stored the same key meanwhile, `try_emplace` keeps that one and both
    // callers get it.
    return cache.loaded.try_emplace(key, std::move(loaded)).first->second;
}

Result<TemplateRef> Template::Load(std::string_view path) {
    return Load(path, Registry::Default());
}

void Template::ClearCache() {
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.loaded.clear();
}

Result<GameObject*> Instantiate(Engine& engine, std::string_view path, const Placement& placement) {
    auto loaded = Template::Load(path);
    if (!loaded) return Error{loaded.error()};
    return (*loaded)->Instantiate(engine, placement);
}

}  // namespace hd
