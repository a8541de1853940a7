// One cache for resources loaded by path (sounds, sprites, templates): one entry per normalised path,
// and the paths that failed, so that a missing or broken file is reported once rather than every frame
// it is asked for. Engine::Reset empties every cache (so does Clear).
//
// Value is a handle that tests false when it holds nothing (a shared_ptr, a Ref): a null result of the
// loader counts as a failure, and a cached handle that has become null since (a template someone
// destroyed) is loaded again. Main thread only, like the loaders.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The key a resource path is cached under: "Icons/solar", "Icons//solar", "./Icons/solar" and
// "Icons/x/../solar" are the same resource.
std::string NormalisedResourcePath(std::string_view path);

namespace detail {

// Every cache is known here, so that Engine::Reset can empty them all.
class ResourceCacheBase {
public:
    virtual void Clear() = 0;

protected:
    ResourceCacheBase();
    ~ResourceCacheBase();
    ResourceCacheBase(const ResourceCacheBase&) = delete;
    ResourceCacheBase& operator=(const ResourceCacheBase&) = delete;
};

}  // namespace detail

template <class Value>
class ResourceCache final : public detail::ResourceCacheBase {
public:
    // The value of `path`, loaded on first use with load(normalised path), which returns the value or a
    // null one when the resource is missing or bad (having said why). A path that failed gives a null
    // value without calling load again.
    template <class Load>
    Value Get(std::string_view path, Load&& load) {
        std::string key = NormalisedResourcePath(path);
        if (auto it = values_.find(key); it != values_.end()) {
            if (it->second) return it->second;
            values_.erase(it);
        }
        if (failed_.contains(key)) return Value{};
        Value value = load(std::as_const(key));
        if (value) values_.insert_or_assign(std::move(key), value);
        else failed_.insert(std::move(key));
        return value;
    }

    // Makes `path` give `value` from now on (replacing what was cached, forgetting a failure).
    void Put(std::string_view path, Value value) {
        std::string key = NormalisedResourcePath(path);
        failed_.erase(key);
        values_.insert_or_assign(std::move(key), std::move(value));
    }

    void Clear() override {
        values_.clear();
        failed_.clear();
    }

    // The cached values that still hold something.
    size_t LiveCount() const {
        size_t n = 0;
        for (const auto& [key, value] : values_)
            if (value) ++n;
        return n;
    }

private:
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> failed_;
};

}  // namespace engine
