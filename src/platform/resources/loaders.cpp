// The typed loader hook: one loader per kind of object, and a cache so a path is made once.
#include "platform/resources/resources.h"

#include <fmt/format.h>
#include <boost/core/demangle.hpp>

#include <map>
#include <mutex>
#include <unordered_map>

namespace hd::resources {
namespace {

struct LoaderTable {
    std::mutex mutex;
    std::unordered_map<std::type_index, detail::AnyLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
};

LoaderTable& Table() {
    static LoaderTable table;
    return table;
}

}  // namespace

namespace detail {

void RegisterLoader(std::type_index type, AnyLoader loader) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.loaders[type] = std::move(loader);
    // Objects made by a replaced loader must not outlive it in the cache.
    std::erase_if(table.cache, [&](const auto& entry) { return entry.first.first == type; });
}

bool HasLoader(std::type_index type) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    return table.loaders.contains(type);
}

Result<std::shared_ptr<void>> Load(std::type_index type, std::string_view path) {
    auto& table = Table();
    AnyLoader loader;
    {
        std::lock_guard lock(table.mutex);
        auto cached = table.cache.find({type, std::string(path)});
        if (cached != table.cache.end()) return cached->second;
        auto found = table.loaders.find(type);
        if (found == table.loaders.end()) {
            return Error{
                fmt::format("Resource \"{}\": no loader for {}", path, boost::core::demangle(type.name()))};
        }
        loader = found->second;
    }
    // Called unlocked: a loader may load other resources (a material its picture).
    auto made = loader(path);
    if (!made) return Error{made.error()};
    if (!*made)
        return Error{fmt::format("Resource \"{}\": the {} loader made nothing", path,
                                 boost::core::demangle(type.name()))};
    std::lock_guard lock(table.mutex);
    return table.cache.try_emplace({type, std::string(path)}, *made).first->second;
}

}  // namespace detail

void ClearCache() {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.cache.clear();
}

}  // namespace hd::resources
