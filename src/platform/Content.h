// Content files: the component registry and the loader of object trees (scenes and templates).
//
// Format (JSON, comments allowed). An object tree:
//   { "name": "Canvas", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees), "scale": [x, y, z],
//     "components": [ { "type": "Text", "enabled": true, "text": "Money" } ],
//     "children": [ ...trees... ] }
// A template file is one tree; a scene file is { "name": "game", "objects": [ ...trees... ] }.
//
// A tree may be a copy of a template, made with the file (dormant and activated with it):
//   { "name": "Central_Map2", "template": "Templates/ElectricCentral", "position": [330, 4, 300],
//     "components": [ { "type": "ElectricCentral", "builtMapIndex": 2 } ] }
// The template's tree is built first; then the object's own keys apply: its name, active flag, tag and
// transform replace the template root's; a component entry whose type the template root has sets the
// fields it lists on that component (the first of the type) and leaves the others as the template has
// them; other entries add components; its children come after the template's. Paths in the template
// that start with the template root's name lead into this copy.
//
// Component fields are the ones the component lists in Reflect: numbers, strings, arrays for vectors,
// colours and lists, objects for nested records, Euler degrees for rotations, member names for enums
// ("lightType": "Spot"; a set of flags may also be a list of names: ["FreezePositionY", "FreezeRotation"]).
// A reference field holds an object path:
//   "Canvas/Money"      from the roots of the same file (the first name is a root object of the file),
//   "./Icon", "../Ok_"  from the object that owns the component ("." is the object itself),
//   "@scene:Map/Agua"   an object already loaded in a scene (inactive ones too),
//   null                no object.
// A reference to a component picks the first component of the field's type on the target object.
//
// Bad content never crashes: the loader reports one message naming file, object path and field,
// e.g. `assets/Scenes/game.json: Root/Canvas/Money: component Text: field "text": expected a string`,
// and leaves nothing half-loaded behind.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Component registry: component name (its StaticTypeName) -> factory.

using ComponentFactory = std::unique_ptr<Component> (*)();

class ComponentRegistry {
public:
    // False (and an error log) when the name is taken already; the first registration stays.
    static bool Register(std::string_view name, ComponentFactory factory);
    // A new, unattached component; null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    // Every registered name, sorted.
    static std::vector<std::string> Names();
};

namespace detail {
template <class T>
bool RegisterComponentType() {
    static_assert(std::is_base_of_v<Component, T>, "VI_REGISTER_COMPONENT needs a component class");
    static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
    return ComponentRegistry::Register(T::StaticTypeName(),
                                       []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
}
}  // namespace detail

// Registers a component class for content files and Instantiate. The game's subsystems call it from
// their registration file; engine components and test components use the macro at namespace scope.
template <class T>
void RegisterComponent() {
    detail::RegisterComponentType<T>();
}
// Static-initialiser form:   VI_REGISTER_COMPONENT(Camera);
#define VI_REGISTER_COMPONENT(Class)                                                          \
    [[maybe_unused]] static const bool VI_STATIC_RESET_CAT(vi_registered_component_, __LINE__) = \
        ::engine::detail::RegisterComponentType<Class>()

// ---------------------------------------------------------------------------------------------------
// Loading

// A problem in a content file; what() is the full message (file: object path: component: field: what).
// How a JSON value reads in an error message: "an integer", "a string", ...
const char* JsonKind(const nlohmann::json& j);

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An enum value from content: a member's name, or for a set of flags also a list of names (or'ed
// together). False when it names no member; error then says what is wrong, for the caller to put after
// the file and the field: `unknown value "Spto" (expected one of Directional, Point, Spot)`.
bool ReadEnumValue(const nlohmann::json& j, EnumNames names, int& out, std::string& error);
// The content form of an enum value: the member's name; for flags that are no one member, the list of
// single flags that make it up. A value no member stands for stays a number.
nlohmann::json WriteEnumValue(int value, EnumNames names);

// Parses content text (comments allowed). Throws ContentError naming the file and the line.
nlohmann::json ParseContent(std::string_view text, std::string_view fileName);

// Builds object trees from content in three steps, so that references between any objects of a file
// resolve, and Awake and OnEnable see every field filled:
//   AddTree (every tree, possibly over several frames) -> ResolveReferences -> Activate.
// Everything stays dormant until Activate; roots added at the root of a scene are kept out of the scene
// until then (lookups do not see them). Steps throw ContentError; the loader then (or when destroyed
// before Activate) removes everything it made, without running any hook.
class ContentLoader {
public:
    // fileName is used in messages only.
    explicit ContentLoader(std::string fileName);
    ~ContentLoader();
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // Number of objects of a tree (the tree and all its descendants).
    static size_t CountObjects(const nlohmann::json& tree);

    // Creates one tree dormant: under parent, or else as a root of scene (-1: the active scene).
    GameObject* AddTree(const nlohmann::json& tree, Transform* parent = nullptr, int scene = -1);
    // Resolves every reference field met so far.
    void ResolveReferences();
    // Puts the roots in their scene and gives them their active flags from the file: hooks run now,
    // root by root in file order. Returns the roots still alive.
    std::vector<GameObject*> Activate();
    // Removes everything made so far (no hooks run: nothing was active).
    void Abandon();

    const std::string& fileName() const { return file_; }
    size_t objectCount() const { return objects_; }

    struct Impl;

private:
    std::string file_;
    size_t objects_ = 0;
    std::unique_ptr<Impl> impl_;
};

// One tree (template format) under parent or at the root of scene. Null on failure (logged).
GameObject* LoadTree(const nlohmann::json& tree, std::string_view fileName, Transform* parent = nullptr,
                     int scene = -1);
GameObject* LoadTreeFromText(std::string_view text, std::string_view fileName, Transform* parent = nullptr,
                             int scene = -1);
// The objects of a scene-format value into a scene (-1: the active scene). False on failure (logged,
// nothing left behind); roots receives the new roots.
bool LoadSceneObjects(const nlohmann::json& sceneFile, std::string_view fileName, int scene = -1,
                      std::vector<GameObject*>* roots = nullptr);
// Checks the outline of a scene file ({ "name", "objects" }); throws ContentError.
void CheckSceneFile(const nlohmann::json& sceneFile, std::string_view fileName);

// ---------------------------------------------------------------------------------------------------
// Writing

// The tree in the content format. References to objects of the tree are written as paths from its
// root ("Root/Child"), references outside as "@scene:Path", dead or empty ones as null.
nlohmann::json SerializeTree(const GameObject* root);
// The fields of one component, as in a "components" entry (with "type").
nlohmann::json SerializeComponent(const Component* component, const GameObject* treeRoot = nullptr);

}  // namespace engine
