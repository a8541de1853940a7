#include "persistence/SaveSlot.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "persistence/SaveFile.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "settings/Localisation.h"
#include "ui/Notification.h"

namespace fs = std::filesystem;

namespace SaveSlot {

namespace {

std::optional<std::string> g_lastFailure;

void ResetStatics() { g_lastFailure.reset(); }
VI_STATIC_RESET(ResetStatics);

// Reads up to `count` bytes (fewer only at the end of the file); false on a read error (errno set).
bool ReadUpTo(int fd, std::vector<uint8_t>& out, size_t count) {
    const size_t start = out.size();
    out.resize(start + count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, out.data() + start + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(start + got);
    return true;
}

// A file's temporary of this process: <name>.tmp-<pid>-<n>, or the backup's <name>.bak.tmp-<pid>.
std::string OwnTemporaryMark() { return fmt::format("tmp-{}", getpid()); }

fs::path BackupTemporary(const fs::path& backup) {
    fs::path temp = backup;
    temp += "." + OwnTemporaryMark();
    return temp;
}

// The file about to be replaced becomes the backup: a second name for it (a copy where the file system has
// no links), put in place in one rename. Runs once the new file is complete, so that a failed write never
// leaves the backup holding what the save file holds.
void KeepAsBackup(const fs::path& replaced, const fs::path& backup) {
    std::error_code ec;
    if (!fs::is_regular_file(replaced, ec) || fs::file_size(replaced, ec) == 0 || ec) return;
    const fs::path temp = BackupTemporary(backup);
    fs::remove(temp, ec);
    fs::create_hard_link(replaced, temp, ec);
    if (ec) fs::copy_file(replaced, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, backup, ec);
    if (ec) engine::Log::Warning("save: cannot keep the previous save as {}: {}", backup.string(), ec.message());
    // A rename between two names of one file (a save killed right after keeping its backup) does nothing
    // and leaves the temporary name: it goes either way.
    fs::remove(temp, ec);
}

void Tell(const std::string& text, Notification::Type type) {
    Notification::Send(engine::FindObjectOfType<Notification>(), text, type, nullptr);
}

}  // namespace

std::string Reason(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return std::strerror(ENOMEM);
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
        // A stream's failure carries no system reason of its own; errno still holds it.
        if (system->code().category() == std::iostream_category()) return errno ? std::strerror(errno) : "input/output error";
        return system->code().message();
    }
    return e.what();
}

FileRead ReadFile(const fs::path& path) {
    FileRead r;
    const auto unreadable = [&](std::string problem) {
        r.status = FileRead::Status::Unreadable;
        r.bytes.clear();
        r.problem = std::move(problem);
        return r;
    };
    // Non-blocking: a FIFO in the file's place must not hold the game at its start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return r;
        return unreadable(std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return unreadable(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return unreadable("it is not a regular file");
    if (!ReadUpTo(fd, r.bytes, 4)) return unreadable(std::strerror(errno));
    if (r.bytes.empty()) {
        r.status = FileRead::Status::Empty;
        return r;
    }
    r.status = FileRead::Status::Read;
    if (r.bytes.size() < 4) return r;  // too short: the reader says so
    int32_t length = 0;
    std::memcpy(&length, r.bytes.data(), 4);  // little-endian, as the machines the game runs on
    if (length <= 0) return r;
    if (length > kMostPayloadBytes)
        return unreadable(fmt::format("its payload length {} is more than a save of this game holds ({})", length,
                                      kMostPayloadBytes));
    // What the file really holds, not what its length field claims: a short file costs no more than it is.
    const auto held = static_cast<size_t>(std::max<off_t>(st.st_size - 4, 0));
    r.bytes.reserve(4 + std::min(static_cast<size_t>(length), held));
    if (!ReadUpTo(fd, r.bytes, static_cast<size_t>(length))) return unreadable(std::strerror(errno));
    return r;
}

fs::path SetAside(const fs::path& path, const char* suffix) {
    fs::path target = path;
    target += suffix;
    std::error_code ec;
    for (int n = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n) {
        target = path;
        target += fmt::format("{}.{}", suffix, n);
    }
    fs::rename(path, target, ec);
    if (ec) {
        engine::Log::Error("cannot set the save file {} aside: {}", path.string(), ec.message());
        return path;
    }
    return target;
}

void RemoveStaleTemporaries(const fs::path& save) {
    const std::string own = OwnTemporaryMark() + "-";
    const std::string name = save.filename().string();
    const std::string prefixes[] = {name + ".tmp-", name + ".bak.tmp"};
    fs::path folders[] = {save.parent_path(), engine::DataFolder::WriteTarget(save).parent_path()};
    for (size_t f = 0; f < std::size(folders); ++f) {
        if (f == 1 && folders[1] == folders[0]) break;
        std::error_code ec;
        for (fs::directory_iterator it(folders[f].empty() ? fs::path(".") : folders[f], ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            for (const std::string& prefix : prefixes) {
                if (entry.rfind(prefix, 0) != 0) continue;
                if (entry.find("." + own) != std::string::npos || entry.ends_with("." + OwnTemporaryMark())) break;
                std::error_code removed;
                if (it->is_regular_file(removed) && fs::remove(it->path(), removed))
                    engine::Log::Info("save: removed {}, left by a save that did not finish", it->path().string());
                break;
            }
        }
    }
}

SaveGameManager::LoadResult Load(const fs::path& save, const fs::path& backup, const ApplyFile& apply) {
    using Result = SaveGameManager::LoadResult;
    using Status = FileRead::Status;
    RemoveStaleTemporaries(save);
    const auto holds = [](const FileRead& r) { return r.status == Status::Read || r.status == Status::Unreadable; };
    FileRead main = ReadFile(save);
    FileRead previous = ReadFile(backup);

    bool damaged = false;
    const auto attempt = [&](const fs::path& path, const FileRead& read) {
        std::string problem = read.problem;
        if (read.status == Status::Read) {
            try {
                apply(read.bytes);
                return true;
            } catch (const SaveFileError& e) {
                problem = fmt::format("it is damaged: {}", e.what());
            }
        }
        damaged = true;
        const fs::path kept = SetAside(path, ".damaged");
        engine::Log::Error("The save file {} cannot be read ({}); nothing of it was applied, it is kept as {}",
                           path.string(), problem, kept.string());
        return false;
    };
    if (holds(main) && attempt(save, main)) return Result::Loaded;
    if (holds(previous) && attempt(backup, previous)) {
        engine::Log::Warning("save: the previous save {} was loaded instead", backup.string());
        // Written back at once: a start that ends before its first save must not find the save file missing.
        try {
            engine::DataFolder::WriteFileAtomically(save, previous.bytes);
        } catch (const std::exception& e) {
            engine::Log::Error("save: cannot write the loaded backup back as {}: {}", save.string(), e.what());
        }
        return Result::LoadedBackup;
    }
    if (damaged) {
        engine::Log::Error("save: no save file could be read; a new game starts");
        return Result::DamagedNewGame;
    }
    engine::Log::Info("Save game file doesnt exists");
    // A first start: an empty file stands for "no game yet".
    if (main.status == Status::Missing) {
        std::error_code ec;
        fs::create_directories(save.parent_path(), ec);
        const int fd = ::open(save.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) ::close(fd);
    }
    return Result::NewGame;
}

bool Save(const fs::path& save, const fs::path& backup, const std::function<std::vector<uint8_t>()>& build,
          const ReadBack& readBack) {
    try {
        const std::vector<uint8_t> bytes = build();
        if (readBack) {
            try {
                readBack(bytes);
            } catch (const SaveFileError& e) {
                throw std::runtime_error(
                    fmt::format("the file would not load again ({}); the previous save is kept", e.what()));
            }
        }
        // The folder may have gone since the start (removed by hand): it comes back.
        std::error_code ec;
        fs::create_directories(save.parent_path(), ec);
        engine::DataFolder::WriteFileAtomically(save, bytes,
                                                [&](const fs::path& replaced) { KeepAsBackup(replaced, backup); });
        g_lastFailure.reset();
        return true;
    } catch (const std::exception& e) {
        const std::string reason = Reason(e);
        engine::Log::Error("Failed to save game: {}", e.what());
        g_lastFailure = reason;
        Tell(Localisation::Choose("Não foi possível salvar o jogo: " + reason, "The game could not be saved: " + reason,
                                  "No se pudo guardar la partida: " + reason),
             Notification::Type::Error);
        return false;
    }
}

std::optional<std::string> LastSaveFailure() { return g_lastFailure; }
void ForgetLastSave() { g_lastFailure.reset(); }

void TellPlayer(SaveGameManager::LoadResult result) {
    using Result = SaveGameManager::LoadResult;
    if (result == Result::LoadedBackup)
        Tell(Localisation::Choose("O último jogo salvo não pôde ser lido: o jogo salvo antes dele foi carregado",
                                  "The last save could not be read: the save before it was loaded",
                                  "La última partida guardada no se pudo leer: se cargó la anterior"),
             Notification::Type::Alert);
    else if (result == Result::DamagedNewGame)
        Tell(Localisation::Choose("O jogo salvo não pôde ser lido e foi guardado à parte: um novo jogo começou",
                                  "The saved game could not be read and was kept aside: a new game has started",
                                  "La partida guardada no se pudo leer y se guardó aparte: empezó una partida nueva"),
             Notification::Type::Error);
}

}  // namespace SaveSlot
