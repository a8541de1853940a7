/*
 * Keeps a process-wide registry that each cache joins when constructed and leaves when destroyed,
 * so one reset hook can empty them all. Path spellings are reduced to one key here.
 */
#include "platform/ResourceCache.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/Engine.h"

namespace engine {

namespace {

std::vector<detail::ResourceCacheBase*>& Caches() {
    static auto* caches = new std::vector<detail::ResourceCacheBase*>();  // caches may outlive static destruction
    return *caches;
}

void ClearEveryCache() {
    for (detail::ResourceCacheBase* cache : Caches()) cache->Clear();
}
VI_STATIC_RESET(ClearEveryCache);

}  // namespace

std::string NormalisedResourcePath(std::string_view path) {
    // Works on text alone, without consulting the disk, so symbolic links stay unresolved.
    // "Icons/solar/" becomes "Icons/solar", but a lone "/" is kept.
    std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

detail::ResourceCacheBase::ResourceCacheBase() { Caches().push_back(this); }

detail::ResourceCacheBase::~ResourceCacheBase() {
    auto& caches = Caches();
    caches.erase(std::remove(caches.begin(), caches.end(), this), caches.end());
}

}  // namespace engine
