/*
 * Keeps one process-wide JSON object of settings behind a mutex, filled from disk on first use and
 * written back only by Flush. Getters and setters build an Access, which takes the lock, loads the
 * file if needed and holds the lock until the function returns. Flush, SetFolder and Folder lock
 * the mutex themselves and do not trigger a load. The mutex is not recursive, so code holding it
 * must not call a public function of this namespace. Setters raise the dirty flag, and it decides
 * whether Flush writes.
 */
#include "platform/Settings.h"

#include "platform/DataFolder.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <system_error>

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

// A function-local static is built on the first call, under the language's own thread guard, so
// other static initialisers may use settings too.
Store& TheStore() {
    static Store store;
    return store;
}

// The caller holds the mutex, since SetFolder may replace the folder from another thread.
fs::path FolderLocked(const Store& s) { return s.folder.empty() ? XdgUserFolder("XDG_CONFIG_HOME", ".config") : s.folder; }

// Reads a regular file of at most kMostFileBytes into `text`; returns why not, in the system's words.
std::string ReadSmallRegularFile(const fs::path& file, std::string& text) {
    // Non-blocking: a FIFO in the file's place must not hold the game at its start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    struct stat st {};
    // Asking the open descriptor, not the path, makes the checks apply to the very file that is
    // read below.
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
    } else if (st.st_size > kMostFileBytes) {
        problem = fmt::format("it holds {} bytes, more than the {} a settings file may", st.st_size, kMostFileBytes);
    } else {
        // One byte of room beyond the limit shows growth after fstat: 1048576 bytes pass, while a
        // 1048577th byte makes the read fail.
        text.resize(static_cast<size_t>(kMostFileBytes) + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = std::strerror(errno);
            // Zero is the end of the file. An error leaves the loop too, with its text already in
            // `problem`.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        if (problem.empty() && got > static_cast<size_t>(kMostFileBytes)) problem = "it grew past the most a settings file may hold";
    }
    ::close(fd);
    // On failure `text` may hold part of the file, so the caller must look at the returned problem
    // first.
    return problem;
}

// A number held within the int range: rounded, and the far ends for what lies beyond them.
int ClampedInt(double v) {
    // NaN would fail both range tests below, and casting it to int is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // The range is tested while the value is still a double, because casting one outside int is
    // undefined. So 2.5 gives 3, -2.5 gives -3 and 3e9 gives 2147483647.
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

void LoadLocked(Store& s) {
    // Set before anything can fail, so a missing or unreadable file is tried once and not again on
    // every getter.
    s.loaded = true;
    s.dirty = false;
    s.data = json::object();

    const fs::path file = FolderLocked(s) / kFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;

    std::string text;
    if (const std::string problem = ReadSmallRegularFile(file, text); !problem.empty()) {
        Log::Warning("settings file {} cannot be read ({}); starting with defaults", file.string(), problem);
        return;
    }

    std::string reason;
    try {
        json parsed = json::parse(text);
        if (parsed.is_object()) {
            s.data = std::move(parsed);
            return;
        }
        // Valid JSON such as [1] is treated as damage as well: lookups and assignments by key need
        // an object.
        reason = "the top level is not a JSON object";
    } catch (const json::exception& e) {
        reason = e.what();
    }

    // += appends to the file name itself, whereas /= would add a path component.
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
    // Declared before `s`, so the lock is held by the time the constructor body tests `loaded`.
    std::scoped_lock<std::mutex> lock;
    Store& s;
    Access() : lock(TheStore().mutex), s(TheStore()) {
        if (!s.loaded) LoadLocked(s);
    }
    // The pointer leads into the store: use it only while this Access lives and before the data
    // changes.
    const json* Find(std::string_view key) const {
        auto it = s.data.find(key);
        return it == s.data.end() ? nullptr : &*it;
    }
};

}  // namespace

int GetInt(std::string_view key, int def) {
    Access a;
    const json* v = a.Find(key);
    if (!v) return def;
    // Tested first because is_number_integer is also true for unsigned values. Read as int64_t,
    // 18446744073709551615 would become -1 instead of the int maximum.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : std::numeric_limits<int>::max();
    }
    if (v->is_number_integer()) {
        const auto i = v->get<int64_t>();
        return static_cast<int>(std::clamp<int64_t>(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (v->is_number_float()) return ClampedInt(v->get<double>());
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) {
        const std::string& text = v->get_ref<const std::string&>();
        double number = 0;
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && std::isspace(static_cast<unsigned char>(*first))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
        // from_chars takes no leading plus. " +2.6 " is trimmed to "2.6" and gives 3.
        if (first < last && *first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, number);
        // The whole text must be consumed, so "12px" gives the default, as does "1e999", which
        // overflows a double.
        if (first < last && end == last && ec == std::errc()) return ClampedInt(number);
    }
    return def;
}

Kind KindOf(std::string_view key) {
    Access a;
    const json* v = a.Find(key);
    if (!v) return Kind::None;
    if (v->is_number_integer()) return Kind::Int;
    if (v->is_number_float()) return Kind::Float;
    if (v->is_string()) return Kind::String;
    return Kind::Other;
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
    // A whole float stays a float through the file: 2 is dumped as 2.0, which parses back as a
    // float.
    a.s.data[std::string(key)] = static_cast<double>(value);
    a.s.dirty = true;
}

void SetString(std::string_view key, std::string_view value) {
    Access a;
    a.s.data[std::string(key)] = std::string(value);
    a.s.dirty = true;
}

std::string SetFromText(std::string_view key, std::string_view text, bool checkOnly) {
    if (key.empty()) return "the key is empty";
    // A huge value is not repeated whole.
    const std::string shown = text.size() <= 64 ? std::string(text) : fmt::format("{}… ({} bytes)", text.substr(0, 48), text.size());
    Access a;
    const json* stored = a.Find(key);
    const bool isString = stored && stored->is_string();
    // A stored value that is neither string nor float takes the whole-number path, so a key
    // holding 5 refuses "5.5". For a new key "1e3" becomes a float and "10" an integer.
    const bool isFloat = stored ? stored->is_number_float() : text.find_first_of(".eE") != std::string_view::npos;
    json value;
    const char* const first = text.data();
    const char* const last = first + text.size();
    if (isString) {
        value = std::string(text);
    } else if (isFloat) {
        double d = 0;
        const auto [end, ec] = std::from_chars(first, last, d);
        // "1e39" fits a double but not a float, so it is refused here, before the narrowing cast.
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == last && std::isfinite(d) &&
                                                     std::fabs(d) > std::numeric_limits<float>::max()))
            return fmt::format("{} is out of range, got '{}'", key, shown);
        // from_chars also accepts "inf" and "nan", hence the isfinite test.
        if (first == last || ec != std::errc() || end != last || !std::isfinite(d))
            return fmt::format("{} must be a number, got '{}'", key, shown);
        // Passing through float stores exactly what SetFloat would.
        value = static_cast<double>(static_cast<float>(d));
    } else {
        long long i = 0;
        const auto [end, ec] = std::from_chars(first, last, i);
        // Overflow is let through to the next test, so "99999999999999999999" is told about 32
        // bits and "12x" about whole numbers.
        if (first == last || (ec != std::errc() && ec != std::errc::result_out_of_range) || end != last)
            return fmt::format("{} must be a whole number, got '{}'", key, shown);
        if (ec == std::errc::result_out_of_range || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return fmt::format("{} must fit in 32 bits, got '{}'", key, shown);
        value = static_cast<int>(i);
    }
    if (!checkOnly) {
        a.s.data[std::string(key)] = std::move(value);
        a.s.dirty = true;
    }
    return {};
}

bool HasKey(std::string_view key) {
    Access a;
    return a.Find(key) != nullptr;
}

void DeleteKey(std::string_view key) {
    Access a;
    auto it = a.s.data.find(key);
    // Deleting an absent key leaves the dirty flag alone, which spares a needless write.
    if (it == a.s.data.end()) return;
    a.s.data.erase(it);
    a.s.dirty = true;
}

void DeleteAll() {
    // The load matters even though its result is discarded: without `loaded` set, Flush would skip
    // the write and the next access would bring the old file back.
    Access a;
    a.s.data = json::object();
    a.s.dirty = true;
}

void Flush() {
    Store& s = TheStore();
    // Held through the write, so no change can slip in between the dump and the clearing of
    // `dirty`.
    std::scoped_lock lock(s.mutex);
    if (!s.loaded || !s.dirty) return;

    const fs::path folder = FolderLocked(s);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Warning("settings: cannot create folder {} ({}); settings not saved", folder.string(), ec.message());
        return;
    }
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw.
    const std::string text = s.data.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    try {
        DataFolder::WriteFileAtomically(folder / kFileName, text);
    } catch (const std::system_error& e) {
        Log::Warning("settings: {}; settings not saved", e.what());
        return;
    }
    // Reached only after a successful write; the early returns keep the flag, so a later Flush
    // tries again.
    s.dirty = false;
}

void SetFolder(std::filesystem::path dir) {
    Store& s = TheStore();
    std::scoped_lock lock(s.mutex);
    s.folder = std::move(dir);
    // Makes the next Access load from the new folder.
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
