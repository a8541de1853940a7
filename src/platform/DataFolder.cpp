#include "platform/DataFolder.h"

#include "platform/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace engine::DataFolder {
namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex mutex;
    fs::path chosen;    // empty: the default folder
    fs::path prepared;  // the last folder Path() created (or tried to)
};

State& TheState() {
    static State state;
    return state;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

fs::path DefaultFolder() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "voltisle";
    return HomeFolder() / ".local" / "share" / "voltisle";
}

}  // namespace

std::filesystem::path Path() {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    fs::path dir = s.chosen.empty() ? DefaultFolder() : s.chosen;
    if (dir != s.prepared) {
        s.prepared = dir;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) Log::Warning("data folder {} cannot be created ({})", dir.string(), ec.message());
    }
    return dir;
}

void SetPath(std::filesystem::path dir) {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    s.chosen = std::move(dir);
    s.prepared.clear();
}

}  // namespace engine::DataFolder
