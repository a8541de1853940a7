/*
 * Turns resource paths into files under one asset root, reads those files as bytes or JSON, and
 * builds template object trees from them. The root is worked out on the first call to Root and
 * kept until SetRoot or a reset clears it. The readers share one route: ResolvePath picks the
 * file, ReadFile fetches its bytes, and ParseContent handles JSON under the name DisplayPath gives
 * it. Templates add a cache in front and a holder object behind: the cache finds a template by
 * path, while the holder keeps the tree outside the scenes. Failures are logged here and come back
 * as an empty optional or a null pointer.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ResourceCache.h"
#include "platform/WorldInternal.h"

namespace engine::Resources {

namespace fs = std::filesystem;

namespace {

// overrideRoot is what SetRoot was given, and root is the value in use. They are kept apart so
// that clearing root alone makes the next Root call decide again.
struct State {
    std::string overrideRoot;
    std::string root;  // resolved, empty until first use
    // The template store: one dormant holder outside every scene, with the templates as its children.
    std::unique_ptr<GameObject> holder;
    ResourceCache<Ref<GameObject>> templates;  // emptied by Engine::Reset like every resource cache
};
State& S() {
    static State* s = new State();  // never destroyed: objects must not die after the registry at exit
    return *s;
}

// Clearing both strings brings back the default root, and VOLTISLE_ASSETS is read again on the
// next use.
void ResetState() {
    State& s = S();
    s.overrideRoot.clear();
    s.root.clear();
    s.holder.reset();  // dormant since creation: no hook runs
}
VI_STATIC_RESET(ResetState);

// Where an installed game keeps its content, relative to the executable's folder (CMake passes the
// install layout's own).
#ifndef VOLTISLE_CONTENT_FROM_BIN
#define VOLTISLE_CONTENT_FROM_BIN "../share/voltisle"
#endif
// A build that may fall back on the source tree's assets folder (an installed one must not).
#ifndef VOLTISLE_SOURCE_CONTENT
#define VOLTISLE_SOURCE_CONTENT 1
#endif

std::string DefaultRoot() {
    // A variable that is set but empty counts as unset, so the search goes on to the executable's
    // folder.
    if (const char* env = std::getenv("VOLTISLE_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (std::optional<std::string> beside = ContentRootBeside(exe.string())) return *beside;
    }
#if VOLTISLE_SOURCE_CONTENT
    return VOLTISLE_SOURCE_DIR "/assets";
#else
    // No source tree to fall back on: the root is where the content should have been, so that every
    // missing file names that folder.
    return (exe.parent_path() / VOLTISLE_CONTENT_FROM_BIN).lexically_normal().string();
#endif
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Creates the holder on first use. NewObject leaves it among the roots of a scene, so its owning
// pointer is moved from that list into the state; otherwise the templates would belong to that
// scene.
GameObject* Holder() {
    State& s = S();
    if (!s.holder) {
        GameObject* h = World::NewObject("TemplateStore", nullptr, 0, false);
        SceneData* scene = World::FindScene(h->scene());
        for (auto it = scene->roots.begin(); it != scene->roots.end(); ++it)
            if (it->get() == h) {
                s.holder = std::move(*it);
                scene->roots.erase(it);
                // The erase has invalidated the iterator, so the loop must end here.
                break;
            }
    }
    return s.holder.get();
}

}  // namespace

// With the default layout, "/opt/x/bin/game" tries "/opt/x/share/voltisle", then "/opt/x/assets",
// then "/opt/x/bin/assets". The error code overload makes a folder that cannot be examined count
// as absent instead of throwing.
std::optional<std::string> ContentRootBeside(const std::string& executable) {
    const fs::path folder = fs::path(executable).parent_path();
    std::error_code ec;
    for (const fs::path& candidate :
         {folder / VOLTISLE_CONTENT_FROM_BIN, folder.parent_path() / "assets", folder / "assets"})
        if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
    return std::nullopt;
}

// Templates already cached stay as they are; the new root affects later lookups.
void SetRoot(std::string path) {
    State& s = S();
    s.overrideRoot = std::move(path);
    s.root.clear();
}

const std::string& Root() {
    State& s = S();
    if (s.root.empty()) {
        // Trailing slashes go because DisplayPath expects the separator right after the root:
        // "/data/assets//" becomes "/data/assets". The size check keeps a root of "/" whole.
        s.root = s.overrideRoot.empty() ? DefaultRoot() : s.overrideRoot;
        while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    }
    return s.root;
}

std::optional<std::string> ResolvePath(std::string_view resourcePath, std::initializer_list<std::string_view> extensions,
                                       bool logMissing) {
    fs::path given(resourcePath);
    fs::path base = given.is_absolute() ? given : fs::path(Root()) / given;
    if (!resourcePath.empty() && IsFile(base)) return base.string();
    std::string tried = fmt::format("\"{}\"", resourcePath);
    for (std::string_view ext : extensions) {
        fs::path p = base;
        // Appends the text instead of replacing an extension, so "Maps/v1.2" becomes
        // "Maps/v1.2.json" and keeps its ".2".
        p += ext;
        if (IsFile(p)) return p.string();
        tried += fmt::format(", \"{}{}\"", resourcePath, ext);
    }
    if (logMissing) Log::Error("missing resource \"{}\": no file {} under {}", resourcePath, tried, Root());
    return std::nullopt;
}

std::string DisplayPath(const std::string& filePath) {
    const std::string& root = Root();
    // The test for '/' stops a sibling folder from matching: with root "/data/assets",
    // "/data/assets2/a.json" is returned unchanged, while "/data/assets/a.json" becomes
    // "assets/a.json".
    if (filePath.size() > root.size() && filePath.compare(0, root.size(), root) == 0 && filePath[root.size()] == '/')
        return fs::path(root).filename().string() + filePath.substr(root.size());
    return filePath;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error("cannot read {}", filePath);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file skips the read and gives an empty vector, which callers can tell from the
    // nullopt of a failure.
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    if (!in && !in.eof()) {
        Log::Error("cannot read {}", filePath);
        return std::nullopt;
    }
    return bytes;
}

std::optional<ResourceFile> ReadResource(std::string_view kind, std::string_view resourcePath,
                                         std::initializer_list<std::string_view> extensions) {
    // Logging is off here because the message below also names the kind; with it on, a missing
    // file would be reported twice.
    auto file = ResolvePath(resourcePath, extensions, false);
    if (!file) {
        std::string tried = fmt::format("\"{}\"", resourcePath);
        size_t n = 0;
        // The last extension is joined with "or": for ".a" and ".b" the list reads "x", "x.a" or
        // "x.b".
        for (std::string_view ext : extensions)
            tried += fmt::format("{}\"{}{}\"", ++n == extensions.size() ? " or " : ", ", resourcePath, ext);
        Log::Error("{} \"{}\": no file {} under {}", kind, resourcePath, tried, Root());
        return std::nullopt;
    }
    auto bytes = ReadFile(*file);
    if (!bytes) return std::nullopt;
    return ResourceFile{std::move(*file), std::move(*bytes)};
}

std::optional<std::vector<uint8_t>> LoadBytes(std::string_view resourcePath) {
    // The order decides when several files share a name: ".bytes" wins over ".json", and ".json"
    // over ".txt".
    auto file = ResolvePath(resourcePath, {".bytes", ".json", ".txt"});
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

std::optional<nlohmann::json> LoadJson(std::string_view resourcePath) {
    auto file = ResolvePath(resourcePath, {".json"});
    if (!file) return std::nullopt;
    auto bytes = ReadFile(*file);
    if (!bytes) return std::nullopt;
    try {
        // The view points into bytes, which must stay alive until parsing is done.
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return ParseContent(text, DisplayPath(*file));
    } catch (const ContentError& e) {
        Log::Error("{}", e.what());
        return std::nullopt;
    }
}

namespace {

// The loader behind the template cache. An empty Ref from any exit makes the cache record the path
// as failed, so later requests neither read the file nor log again until the cache is cleared.
Ref<GameObject> ReadTemplate(const std::string& resourcePath) {
    auto file = ReadResource("template", resourcePath, {".json"});
    if (!file) return {};
    std::string shown = DisplayPath(file->path);
    ContentLoader loader(shown);
    try {
        std::string_view text(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size());
        nlohmann::json tree = ParseContent(text, shown);
        loader.AddTree(tree, &Holder()->transform());
        loader.ResolveReferences();
    } catch (const ContentError& e) {
        loader.Abandon();
        Log::Error("{}", e.what());
        return {};
    }
    // The holder is never active, so the template's own flags are set without any hook running.
    std::vector<GameObject*> roots = loader.Activate();
    // A tree that yields no roots counts as a failure too; otherwise the first root stands for the
    // template.
    if (roots.empty()) return {};
    return roots.front();
}

}  // namespace

GameObject* LoadTemplate(std::string_view resourcePath) {
    // A template destroyed by someone is loaded again.
    return S().templates.Get(resourcePath, ReadTemplate).Get();
}

// Counts cached handles that still hold an object, so a destroyed template drops out at once,
// before its path is asked for again.
size_t LoadedTemplateCount() { return S().templates.LiveCount(); }

}  // namespace engine::Resources
