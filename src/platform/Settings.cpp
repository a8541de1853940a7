#include "platform/Settings.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>

namespace engine::Settings {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "settings.json";

struct Store {
    std::mutex mutex;
    fs::path folder;  // empty: the default folder
    bool loaded = false;
    bool dirty = false;
    json data = json::object();
};

Store& TheStore() {
    static Store store;
    return store;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

fs::path DefaultFolder() {
    // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "voltisle";
    return HomeFolder() / ".config" / "voltisle";
}

fs::path FolderLocked(const Store& s) { return s.folder.empty() ? DefaultFolder() : s.folder; }

void LoadLocked(Store& s) {
    s.loaded = true;
    s.dirty = false;
    s.data = json::object();

    const fs::path file = FolderLocked(s) / kFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;

    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in.is_open()) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        Log::Warning("settings file {} cannot be read; starting with defaults", file.string());
        return;
    }

    std::string reason;
    try {
        json parsed = json::parse(text);
        if (parsed.is_object()) {
            s.data = std::move(parsed);
            return;
        }
        reason = "the top level is not a JSON object";
    } catch (const json::exception& e) {
        reason = e.what();
    }

    const fs::path bad = fs::path(file) += ".bad";
    fs::copy_file(file, bad, fs::copy_options::overwrite_existing, ec);
    if (ec)
        Log::Warning("settings file {} is damaged ({}); could not keep a copy as {} ({}); starting with defaults",
                     file.string(), reason, bad.string(), ec.message());
    else
        Log::Warning("settings file {} is damaged ({}); kept a copy as {}; starting with defaults", file.string(),
                     reason, bad.string());
}

// Locks the store and loads it on first use.
struct Access {
    std::scoped_lock<std::mutex> lock;
    Store& s;
    Access() : lock(TheStore().mutex), s(TheStore()) {
        if (!s.loaded) LoadLocked(s);
    }
    const json* Find(std::string_view key) const {
        auto it = s.data.find(key);
        return it == s.data.end() ? nullptr : &*it;
    }
};

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
              fsync(fileno(f)) == 0;
    if (!ok) error = std::strerror(errno);
    if (std::fclose(f) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

int GetInt(std::string_view key, int def) {
    Access a;
    const json* v = a.Find(key);
    if (!v) return def;
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : def;
    }
    if (v->is_number_integer()) {
        const auto i = v->get<int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? static_cast<int>(i)
                                                                                          : def;
    }
    return def;
}

float GetFloat(std::string_view key, float def) {
    Access a;
    const json* v = a.Find(key);
    return v && v->is_number_float() ? static_cast<float>(v->get<double>()) : def;
}

std::string GetString(std::string_view key, std::string def) {
    Access a;
    const json* v = a.Find(key);
    return v && v->is_string() ? v->get<std::string>() : def;
}

void SetInt(std::string_view key, int value) {
    Access a;
    a.s.data[std::string(key)] = value;
    a.s.dirty = true;
}

void SetFloat(std::string_view key, float value) {
    Access a;
    a.s.data[std::string(key)] = static_cast<double>(value);
    a.s.dirty = true;
}

void SetString(std::string_view key, std::string_view value) {
    Access a;
    a.s.data[std::string(key)] = std::string(value);
    a.s.dirty = true;
}

bool HasKey(std::string_view key) {
    Access a;
    return a.Find(key) != nullptr;
}

void DeleteKey(std::string_view key) {
    Access a;
    auto it = a.s.data.find(key);
    if (it == a.s.data.end()) return;
    a.s.data.erase(it);
    a.s.dirty = true;
}

void DeleteAll() {
    Access a;
    a.s.data = json::object();
    a.s.dirty = true;
}

void Flush() {
    Store& s = TheStore();
    std::scoped_lock lock(s.mutex);
    if (!s.loaded || !s.dirty) return;

    const fs::path folder = FolderLocked(s);
    const fs::path file = folder / kFileName;
    const fs::path temp = fs::path(file) += ".tmp";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Warning("settings: cannot create folder {} ({}); settings not saved", folder.string(), ec.message());
        return;
    }
    const std::string text = s.data.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::string error;
    if (!WriteFile(temp, text, error)) {
        Log::Warning("settings: cannot write {} ({}); settings not saved", temp.string(), error);
        fs::remove(temp, ec);
        return;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        Log::Warning("settings: cannot replace {} ({}); settings not saved", file.string(), ec.message());
        fs::remove(temp, ec);
        return;
    }
    s.dirty = false;
}

void SetFolder(std::filesystem::path dir) {
    Store& s = TheStore();
    std::scoped_lock lock(s.mutex);
    s.folder = std::move(dir);
    s.loaded = false;
    s.dirty = false;
    s.data = json::object();
}

std::filesystem::path Folder() {
    Store& s = TheStore();
    std::scoped_lock lock(s.mutex);
    return FolderLocked(s);
}

}  // namespace engine::Settings
