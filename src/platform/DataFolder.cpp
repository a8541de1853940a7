/*
 * Finds the per-user data folder, holds a lock on it, and replaces files in it so that a reader
 * meets either the old or the new content. The chosen folder, the last prepared one and the lock's
 * descriptor sit in one mutex-guarded state that Path, SetPath, Lock and Unlock share. A write
 * first follows symbolic links to the real file, then passes through a temporary file whose
 * destructor cleans up on failure. The order is fixed: write, flush, close, optional callback,
 * rename, folder flush.
 */
#include "platform/DataFolder.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset. The passwd record lives in storage the C library reuses, so its
// folder is copied into the returned path at once.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

// The temporary file of one replacement: closed, and removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        static std::atomic<unsigned> next{0};
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0;; ++attempt) {
            // The process id separates processes and the counter separates writes within one: for
            // save.json in process 4711 the names run save.json.tmp-4711-0, save.json.tmp-4711-1
            // and so on. The file sits in the target's own folder because rename cannot cross
            // filesystems.
            path_ = folder / fmt::format("{}.tmp-{}-{}", target.filename().string(), getpid(), next++);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // O_EXCL refuses a name that already exists, for instance one left by a crashed run,
            // and the loop then tries the next number. Other errors end it at once, with fd_ still
            // negative for Opened to report.
            if (fd_ >= 0 || errno != EEXIST || attempt == 100) break;
        }
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    const fs::path& path() const { return path_; }

    bool WriteAll(std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            // write may take fewer bytes than offered, so the rest goes round again: 10 bytes with
            // 4 taken leaves 6.
            bytes = bytes.subspan(static_cast<size_t>(n));
        }
        return true;
    }
    bool SyncAndClose() {
        const bool synced = ::fsync(fd_) == 0;
        const int err = errno;
        const bool closed = ::close(fd_) == 0;
        // Cleared even when close fails, so the destructor cannot close a number that may since
        // belong to another file.
        fd_ = -1;
        // close can overwrite errno; the caller should see why the flush failed.
        if (!synced) errno = err;
        return synced && closed;
    }
    bool RenameTo(const fs::path& target) {
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

// Makes a rename in `folder` survive a crash. Filesystems that cannot flush a folder say EINVAL: nothing
// more can be done there.
bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return synced;
}

}  // namespace

std::filesystem::path XdgUserFolder(const char* variable, const std::filesystem::path& homeRelative) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "voltisle";
    return HomeFolder() / homeRelative / "voltisle";
}

namespace DataFolder {
namespace {

struct State {
    std::mutex mutex;
    fs::path chosen;    // empty: the default folder
    // Compared with the current folder, so creation and its warning happen once per folder rather
    // than on each call.
    fs::path prepared;  // the last folder Path() created (or tried to)
    int lockFd = -1;    // the folder, open and locked
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

std::filesystem::path Path() {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    fs::path dir = s.chosen.empty() ? XdgUserFolder("XDG_DATA_HOME", ".local/share") : s.chosen;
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
    // Forgetting the prepared folder makes the next Path call create the new one, even if it
    // equals the last.
    s.prepared.clear();
}

bool Lock(std::string& why) {
    // Path takes the same non-recursive mutex, so it must run before the lock below or this would
    // deadlock. It also creates the folder that is opened next.
    const fs::path dir = Path();
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    // flock belongs to an open descriptor, so a second open in this process would conflict with
    // the first; a repeated call succeeds here instead.
    if (s.lockFd >= 0) return true;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = fmt::format("the data folder {} cannot be opened: {}", dir.string(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        why = err == EWOULDBLOCK
                  ? fmt::format("another copy of the game is running with the data folder {}; close it first "
                                "(two copies would overwrite each other's saves)",
                                dir.string())
                  : fmt::format("the data folder {} cannot be locked: {}", dir.string(), std::strerror(err));
        return false;
    }
    s.lockFd = fd;
    return true;
}

void Unlock() {
    State& s = TheState();
    std::scoped_lock lock(s.mutex);
    if (s.lockFd >= 0) ::close(s.lockFd);
    s.lockFd = -1;
}

std::filesystem::path WriteTarget(const std::filesystem::path& file) {
    fs::path target = file;
    // As the system does: a chain of more than 40 links is a loop.
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(target, ec)) break;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec || hops == 40) return file;
        // A relative link counts from the folder that holds it: /a/save pointing to data/save
        // leads to /a/data/save.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // A link to what is no file (a device, a folder) is replaced itself.
    std::error_code ec;
    const fs::file_type type = fs::status(target, ec).type();
    // A link whose target does not exist yet still counts, so the write creates that target.
    return type == fs::file_type::regular || type == fs::file_type::not_found ? target : file;
}

void WriteFileAtomically(const std::filesystem::path& link, std::span<const uint8_t> bytes,
                         const std::function<void(const std::filesystem::path& replaced)>& beforeReplace) {
    const fs::path file = WriteTarget(link);
    TemporaryFile temp(file);
    // Reads errno before anything else can change it.
    const auto check = [&](bool ok, const char* step) {
        if (ok) return;
        const int err = errno;
        throw std::system_error(err, std::generic_category(),
                                fmt::format("cannot replace {} ({} {})", file.string(), step, temp.path().string()));
    };
    check(temp.Opened(), "creating the temporary file");
    check(temp.WriteAll(bytes), "writing the temporary file");
    check(temp.SyncAndClose(), "flushing the temporary file");
    // Receives the resolved target, not the link. If it throws, the old file is untouched and the
    // temporary one is removed.
    if (beforeReplace) beforeReplace(file);
    check(temp.RenameTo(file), "renaming the temporary file");
    // The new content is in place; flushing the folder makes the rename itself outlive a crash.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // A failure here still throws, although the new content has already replaced the old.
    check(SyncFolder(folder), "flushing the folder after renaming the temporary file");
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view text) {
    WriteFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace DataFolder
}  // namespace engine
