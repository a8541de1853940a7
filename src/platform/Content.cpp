// The content service: the component registry, enum values by name, the loader of object trees (with
// template instances and references by path) and the writer back to the content format.
//
// Sections:
//   Registry
//   Enum values
//   Parsing
//   Loader
//   Writer
#include "platform/Content.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/WorldInternal.h"

namespace engine {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------------
// Registry

const char* JsonKind(const json& j) {
    // The result is worded as the tail of a message: callers put it in "(found ...)", so a string
    // where an array belongs reads "found a string". Signed and unsigned integers read the same,
    // since the sign is only a matter of storage in the library.
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "true/false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

namespace {
// Lets the table be searched with a string_view without building a std::string first. That needs
// is_transparent here together with std::equal_to<> in the table type, and it works because the
// standard guarantees equal hashes for a string and a view of the same characters.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using FactoryTable = std::unordered_map<std::string, ComponentFactory, NameHash, std::equal_to<>>;
// A function-local static is built on first use, so registrars in other source files can run in
// any order during start-up. As a plain global, the table might not be constructed yet when the
// first of them calls Register.
FactoryTable& Factories() {
    // Filled by static registrars before main; never reset (it describes the program, not a game).
    static FactoryTable factories;
    return factories;
}
}  // namespace

// Adds a factory under its name, which is what the "type" key of a component in a content file is
// matched against. A duplicate returns false and leaves the table as it was.
bool ComponentRegistry::Register(std::string_view name, ComponentFactory factory) {
    auto& f = Factories();
    if (f.find(name) != f.end()) {
        Log::Error("component type \"{}\" is registered twice; the first registration is kept", name);
        return false;
    }
    f.emplace(std::string(name), factory);
    return true;
}

// An unknown name gives null rather than an error here; AddComponentByName passes the null on, and
// FillObject turns it into a message with the file and object path.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto& f = Factories();
    auto it = f.find(name);
    return it == f.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [n, f] : Factories()) out.push_back(n);
    // The hash table has no useful order, so the names are sorted to give callers the same list
    // each time.
    std::sort(out.begin(), out.end());
    return out;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
    if (!c) return nullptr;
    // The plain pointer has to be taken before the move, which leaves c empty.
    Component* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// Enum values

bool ReadEnumValue(const json& j, EnumNames names, int& out, std::string& error) {
    // Turns one JSON string into a member's value. It assigns value only after the name was found,
    // so a failure leaves the caller's number as it was and fills error instead.
    auto member = [&](const json& e, int& value) {
        if (!e.is_string()) {
            error = fmt::format("expected one of {}{} (found {})", names.List(), names.flags ? ", or a list of them" : "",
                                JsonKind(e));
            return false;
        }
        const std::string& s = e.get_ref<const std::string&>();
        const EnumMember* m = names.Find(s);
        if (!m) {
            error = fmt::format("unknown value \"{}\" (expected one of {})", s, names.List());
            return false;
        }
        value = m->value;
        return true;
    };
    // Flag enums take either one name or a list. With members worth 1 and 4, a list naming both
    // gives 1 | 4 = 5, a repeated name changes nothing, and an empty list gives 0. For an enum
    // without flags an array falls through to member, which rejects it.
    if (names.flags && j.is_array()) {
        // Bits are collected in a local and copied out at the end, so a bad name halfway through
        // the list does not leave out half changed.
        int bits = 0;
        for (const json& e : j) {
            int v = 0;
            if (!member(e, v)) return false;
            bits |= v;
        }
        out = bits;
        return true;
    }
    return member(j, out);
}

json WriteEnumValue(int value, EnumNames names) {
    // An exact match comes first, so a combination that has a name of its own is written as that
    // one name and not as a list.
    if (const EnumMember* m = names.Find(value)) return std::string(m->name);
    if (names.flags && value > 0) {
        json list = json::array();
        int rest = value;
        // Only members that are a single bit take part: 4 & 3 is 0, so 4 counts, while 6 & 5 is 4,
        // so 6 is passed over. Each match is cleared from rest, so a second name for the same bit
        // is not listed too. For value 5 with members 1 and 4, rest goes 5, 4, 0.
        for (const EnumMember& m : names.members)
            if (m.value > 0 && (m.value & (m.value - 1)) == 0 && (rest & m.value) == m.value) {
                list.push_back(std::string(m.name));
                rest &= ~m.value;
            }
        // The list is used only if it accounts for the whole value. With members 1 and 4, value 9
        // leaves 8 in rest, and the plain number is written so that no bit is lost.
        if (rest == 0) return list;
    }
    return value;
}

// ---------------------------------------------------------------------------------------------------
// Parsing

nlohmann::json ParseContent(std::string_view text, std::string_view fileName) {
    // The library's parse error is turned into a ContentError that names the file, so the load
    // functions below have one exception type to catch for both syntax and content problems.
    try {
        return json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (size_t p = what.find("] "); what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
            what = what.substr(p + 2);
        throw ContentError(fmt::format("{}: malformed JSON: {}", fileName, what));
    }
}

// ---------------------------------------------------------------------------------------------------
// Loader

namespace {

// Reads an array of exactly N numbers; a shorter or longer one is refused. Elements are written as
// they are checked, so [1, 2, "x"] stores two floats before returning false. For that reason
// callers read into a local and copy it on only after success.
template <int N>
bool ReadFloats(const json& j, float* out) {
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        const json& e = j[static_cast<size_t>(i)];
        if (!e.is_number()) return false;
        out[i] = e.get<float>();
    }
    return true;
}

// Root-relative paths of a template used inside another file resolve against the template instance.
struct RefBase {
    GameObject* object = nullptr;  // null: the file's own root list
    std::string name;              // the template root's name, the first segment of such paths
};

// A reference field noted while reading and filled in by ResolveReferences, because its target may
// be an object that comes later in the file. where and field are kept as text since the JsonReader
// that knew them is gone by then. The view points at the field itself, so the component must stay
// alive and the field in place until the reference is resolved.
struct PendingRef {
    RefFieldView view;
    std::string path;
    GameObject* owner;
    std::string where;  // "file: Object/Path: component Type"
    std::string field;  // "target", "data[2].text"
    RefBase base;
};

}  // namespace

// What a load has built so far, kept apart from the live scenes until Activate hands it over or
// Abandon throws it away.
struct ContentLoader::Impl {
    // The Ref notices when its object has been destroyed, which Activate and Abandon depend on.
    // active is the flag from the file; the object itself stays inactive until Activate.
    struct Root {
        Ref<GameObject> go;
        bool active = true;
    };
    // Owns a parentless root while it is out of its scene. The scene is held as a handle, not a
    // pointer, so Activate can look it up again and find out that it was closed in the meantime.
    struct Staged {
        std::unique_ptr<GameObject> owned;
        int scene = 0;
    };
    std::vector<Root> roots;
    std::vector<Staged> staged;
    std::vector<PendingRef> refs;
    // Set once by Activate. After that AddTree refuses more trees, and the destructor no longer
    // abandons the objects, since they have been handed over.
    bool activated = false;
};

namespace {

// Reads one component's fields from its JSON object, in the order its Reflect lists them.
class JsonReader final : public FieldVisitor {
public:
    JsonReader(const json& component, std::string where, GameObject* owner, std::vector<PendingRef>& refs,
               RefBase base = {})
        : where_(std::move(where)), owner_(owner), refs_(refs), base_(std::move(base)) {
        // The bottom frame is the component's own JSON object. Its label is empty and FieldPath
        // starts at frame 1, so messages show "speed" and not a path with an empty first part. The
        // frame keeps a pointer, so the JSON must outlive the reader.
        frames_.push_back({&component, false, 0, "", {}});
    }

    // Unknown keys of the component itself ("type" and "enabled" belong to the loader).
    void Finish() { CheckUnused(frames_.front(), {"type", "enabled"}); }

    // The pattern that the other Value overloads follow: an absent field keeps the value it had,
    // whether the component's default or one set by a template, and a field of the wrong kind
    // throws through Fail, which does not return, so v is written only with a checked value.
    void Value(const char* name, bool& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (!j->is_boolean()) Fail(label, "expected true or false", *j);
            v = j->get<bool>();
        }
    }
    void Value(const char* name, int& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (!j->is_number_integer()) Fail(label, "expected an integer", *j);
            // The parser stores non-negative integers as unsigned and negative ones as signed, so
            // each form gets its own range check before narrowing. 3000000000 is refused here
            // because it exceeds 2147483647; -3000000000 is refused by the lower bound in the
            // other branch. A number written as 1.0 is a float and was turned away above.
            if (j->is_number_unsigned()) {
                uint64_t u = j->get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) Fail(label, "integer out of range");
                v = static_cast<int>(u);
            } else {
                int64_t i = j->get<int64_t>();
                if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                    Fail(label, "integer out of range");
                v = static_cast<int>(i);
            }
        }
    }
    void Value(const char* name, float& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (!j->is_number()) Fail(label, "expected a number", *j);
            v = j->get<float>();
        }
    }
    void Value(const char* name, double& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (!j->is_number()) Fail(label, "expected a number", *j);
            v = j->get<double>();
        }
    }
    void Value(const char* name, std::string& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (!j->is_string()) Fail(label, "expected a string", *j);
            v = j->get<std::string>();
        }
    }
    // The message comes from ReadEnumValue, which already says what was found or which names are
    // accepted, so the Fail without the "(found ...)" part is used.
    void Enum(const char* name, int& v, EnumNames names) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            std::string error;
            if (!ReadEnumValue(*j, names, v, error)) Fail(label, error);
        }
    }
    void Value(const char* name, glm::vec2& v) override { Vector<2>(name, &v.x); }
    void Value(const char* name, glm::vec3& v) override { Vector<3>(name, &v.x); }
    void Value(const char* name, glm::vec4& v) override { Vector<4>(name, &v.x); }
    // Rotations are Euler angles in degrees in the file, the same form JsonWriter produces through
    // QuatToEuler; a quaternion's four numbers are refused because ReadFloats wants exactly three.
    void Value(const char* name, glm::quat& v) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            glm::vec3 e;
            if (!ReadFloats<3>(*j, &e.x)) Fail(label, "expected Euler angles in degrees [x, y, z]", *j);
            v = EulerToQuat(e);
        }
    }
    // Queues a path instead of looking it up, since the tree is still being built. The queued
    // entry carries the owner for relative paths and the base for paths inside a template. null
    // and "" are both accepted as no target and are not queued.
    void Reference(const char* name, RefFieldView ref) override {
        std::string label;
        if (const json* j = Field(name, label)) {
            if (j->is_null()) {
                *ref.index = 0;
                *ref.generation = 0;
                return;
            }
            if (!j->is_string()) Fail(label, "expected an object path (a string) or null", *j);
            std::string path = j->get<std::string>();
            if (path.empty()) {
                *ref.index = 0;
                *ref.generation = 0;
                return;
            }
            refs_.push_back({ref, std::move(path), owner_, where_, FieldPath(label), base_});
        }
    }
    // Tells Reflect how many elements to visit. If the list is absent, count keeps its value and
    // the pushed frame has a null node, so the elements visited afterwards keep their values too.
    // The frame is pushed in both cases so that EndList has one to pop.
    void BeginList(const char* name, size_t& count) override {
        std::string label;
        const json* j = Field(name, label);
        if (j && !j->is_array()) Fail(label, "expected an array", *j);
        if (j) count = j->size();
        frames_.push_back({j, true, 0, std::move(label), {}});
    }
    void EndList() override { frames_.pop_back(); }
    // Opens a nested object the same way: an absent one still gets a frame, with a null node, and
    // the fields inside it keep their values. JSON null is not the same as absent and is refused.
    void BeginRecord(const char* name) override {
        std::string label;
        const json* j = Field(name, label);
        if (j && !j->is_object()) Fail(label, "expected an object", *j);
        frames_.push_back({j, false, 0, std::move(label), {}});
    }
    void EndRecord() override {
        // The check runs before the pop because CheckUnused builds its message from the labels of
        // the frames still on the stack, this record's included.
        CheckUnused(frames_.back(), {});
        frames_.pop_back();
    }

private:
    // One open level of the JSON: an object, whose fields are found by name, or a list, whose
    // elements are taken in turn. next is the index of the coming list element. used gathers the
    // keys that were asked for and present, for CheckUnused.
    struct Frame {
        const json* node;  // null: absent in the file, the fields keep their values
        bool list;
        size_t next;
        std::string label;
        std::vector<std::string> used;
    };

    // The JSON value of the next field, or null when absent. label receives its name for messages.
    const json* Field(const char* name, std::string& label) {
        Frame& f = frames_.back();
        // The label is set before any early return, because callers need it for messages and for
        // the frames they push even when nothing was found. An element without a name is shown by
        // its index, such as "[2]".
        if (name) {
            label = name;
        } else {
            label = fmt::format("[{}]", f.next);
        }
        if (!f.node) return nullptr;
        if (f.list) {
            // Running past the end of the array, or asking for a named field directly inside a
            // list, counts as absent, so the field keeps its value.
            if (name || f.next >= f.node->size()) {
                ++f.next;
                return nullptr;
            }
            return &(*f.node)[f.next++];
        }
        if (!name) return nullptr;
        auto it = f.node->find(name);
        if (it == f.node->end()) return nullptr;
        // Recording the key is what lets CheckUnused tell a field the component knows from a
        // misspelt one.
        f.used.emplace_back(name);
        return &*it;
    }

    // Joins the labels of the open frames and the last one into a readable path. With frames
    // "data" and "[2]" and last "text" the result grows from "data" to "data[2]" to
    // "data[2].text"; a part that starts with a bracket gets no dot before it.
    std::string FieldPath(const std::string& last) const {
        std::string p;
        auto add = [&p](const std::string& part) {
            if (part.empty()) return;
            if (!p.empty() && part[0] != '[') p += '.';
            p += part;
        };
        for (size_t i = 1; i < frames_.size(); ++i) add(frames_[i].label);
        add(last);
        return p;
    }

    // Throws on the first key in an object that no field asked for, so that a typo in a content
    // file is reported instead of silently leaving a default. It can run only after the fields
    // were visited, when used is complete. Lists have no keys, and an absent object has nothing to
    // check.
    void CheckUnused(const Frame& f, std::initializer_list<std::string_view> reserved) {
        if (!f.node || f.list) return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            const std::string& key = it.key();
            if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
            if (std::find(f.used.begin(), f.used.end(), key) != f.used.end()) continue;
            std::string p;
            for (size_t i = 1; i < frames_.size(); ++i) {
                const std::string& part = frames_[i].label;
                if (!p.empty() && !part.empty() && part[0] != '[') p += '.';
                p += part;
            }
            if (!p.empty()) p += '.';
            throw ContentError(fmt::format("{}: unknown field \"{}{}\"", where_, p, key));
        }
    }

    // The path includes the frames that are open now, so a field nested in lists and records is
    // named in full.
    [[noreturn]] void Fail(const std::string& label, std::string_view what) {
        throw ContentError(fmt::format("{}: field \"{}\": {}", where_, FieldPath(label), what));
    }
    [[noreturn]] void Fail(const std::string& label, std::string_view what, const json& got) {
        throw ContentError(fmt::format("{}: field \"{}\": {} (found {})", where_, FieldPath(label), what, JsonKind(got)));
    }

    // Reads into a temporary first, since ReadFloats may write some elements before it meets a bad
    // one. &v.x is used as an array of N floats, relying on glm storing the components next to
    // each other.
    template <int N>
    void Vector(const char* name, float* out) {
        std::string label;
        if (const json* j = Field(name, label)) {
            float tmp[N];
            if (!ReadFloats<N>(*j, tmp)) Fail(label, fmt::format("expected an array of {} numbers", N), *j);
            std::copy(tmp, tmp + N, out);
        }
    }

    std::string where_;
    GameObject* owner_;
    std::vector<PendingRef>& refs_;
    RefBase base_;
    std::vector<Frame> frames_;
};

// The keys an object may have in a content file; FillObject rejects others. "name" and "active"
// are listed although FillObject does not read them: whoever creates the object has applied them
// already through TreeName and TreeActive.
constexpr std::string_view kTreeKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                          "scale", "components", "children", "template"};
// Templates may use templates, but not endlessly.
constexpr int kMaxTemplateDepth = 16;

// Read before the object exists, because the name is needed to create it and to form the path used
// in later messages. That is why the caller passes its own description of the place in where.
std::string TreeName(const json& tree, const std::string& file, const std::string& where) {
    auto it = tree.find("name");
    if (it == tree.end()) return "GameObject";
    if (!it->is_string())
        throw ContentError(fmt::format("{}: {}: \"name\": expected a string (found {})", file, where, JsonKind(*it)));
    return it->get<std::string>();
}

bool TreeActive(const json& tree, const std::string& file, const std::string& path) {
    auto it = tree.find("active");
    if (it == tree.end()) return true;
    if (!it->is_boolean())
        throw ContentError(fmt::format("{}: {}: \"active\": expected true or false (found {})", file, path, JsonKind(*it)));
    return it->get<bool>();
}

// Applies a JSON tree to an object that already exists: key check, template, tag and transform,
// components, then children by recursion. References are only queued in refs. On a bad value it
// throws and leaves the object partly filled; the caller of the loader is expected to abandon the
// load then. depth counts nested templates, not nested children.
void FillObject(GameObject* go, const json& tree, const std::string& file, const std::string& path,
                std::vector<PendingRef>& refs, const RefBase& base = {}, int depth = 0) {
    for (auto it = tree.begin(); it != tree.end(); ++it)
        if (std::find(std::begin(kTreeKeys), std::end(kTreeKeys), it.key()) == std::end(kTreeKeys))
            throw ContentError(fmt::format("{}: {}: unknown key \"{}\"", file, path, it.key()));

    auto bad = [&](const char* key, std::string_view what, const json& got) {
        return ContentError(fmt::format("{}: {}: \"{}\": {} (found {})", file, path, key, what, JsonKind(got)));
    };
    // An instance of a template: the template's tree first, then this object's own keys on top (its
    // transform and tag replace the template's, its components change or add to the template root's,
    // its children are added).
    size_t templateComponents = 0;
    if (auto it = tree.find("template"); it != tree.end()) {
        if (!it->is_string()) throw bad("template", "expected a template's resource path", *it);
        // Stops a template that uses itself, directly or through a child, from recursing without
        // end. Bodies of templates are read at depth 1 and up, so a "template" key met at depth 16
        // is the first one refused.
        if (depth >= kMaxTemplateDepth)
            throw ContentError(fmt::format("{}: {}: \"template\": templates nest too deep (a template uses itself?)",
                                           file, path));
        const std::string& resource = it->get_ref<const std::string&>();
        auto templateFile = Resources::ResolvePath(resource, {".json"}, false);
        if (!templateFile)
            throw ContentError(fmt::format("{}: {}: \"template\": no template \"{}\" under {}", file, path, resource,
                                           Resources::Root()));
        auto bytes = Resources::ReadFile(*templateFile);
        std::string shown = Resources::DisplayPath(*templateFile);
        if (!bytes) throw ContentError(fmt::format("{}: {}: \"template\": cannot read {}", file, path, shown));
        json templ = ParseContent(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), shown);
        if (!templ.is_object()) throw ContentError(fmt::format("{}: expected one object tree", shown));
        // The template root's name must be read before it is erased below. It lets a path such as
        // "Lamp/Bulb" inside the template work on an instance that is called "Lamp2": the first
        // segment is compared with the template's name, and the rest is followed from this object.
        RefBase inner{go, TreeName(templ, shown, "(root)")};
        // The name and active flag of the instance are the ones that count, and they were applied
        // when go was created, so the template's own are dropped.
        templ.erase("name");
        templ.erase("active");
        // The template is poured into the same object, not into a child. Messages from here on
        // name the template's file, while the path is still the one of the instance.
        FillObject(go, templ, shown, path, refs, inner, depth + 1);
        // Taken after the template has been applied and before this tree's own components are
        // read, so it covers just what the template brought. Without a template it stays 0, and
        // each entry below creates a new component.
        templateComponents = go->components().size();
    }
    // Tag, position, rotation and scale are touched only when their key is present, so an instance
    // that gives just a position keeps the template's rotation, scale and tag.
    if (auto it = tree.find("tag"); it != tree.end()) {
        if (!it->is_string()) throw bad("tag", "expected a string", *it);
        go->SetTag(it->get<std::string>());
    }
    Transform& t = go->transform();
    if (auto it = tree.find("position"); it != tree.end()) {
        glm::vec3 p;
        if (!ReadFloats<3>(*it, &p.x)) throw bad("position", "expected an array of 3 numbers", *it);
        t.SetLocalPosition(p);
    }
    if (auto it = tree.find("rotation"); it != tree.end()) {
        glm::vec3 e;
        if (!ReadFloats<3>(*it, &e.x)) throw bad("rotation", "expected Euler angles in degrees [x, y, z]", *it);
        t.SetLocalEulerAngles(e);
    }
    if (auto it = tree.find("scale"); it != tree.end()) {
        glm::vec3 s;
        if (!ReadFloats<3>(*it, &s.x)) throw bad("scale", "expected an array of 3 numbers", *it);
        t.SetLocalScale(s);
    }

    if (auto it = tree.find("components"); it != tree.end()) {
        if (!it->is_array()) throw bad("components", "expected an array", *it);
        size_t i = 0;
        for (const json& cj : *it) {
            if (!cj.is_object())
                throw ContentError(fmt::format("{}: {}: \"components\"[{}]: expected an object (found {})", file, path,
                                               i, JsonKind(cj)));
            auto type = cj.find("type");
            if (type == cj.end() || !type->is_string())
                throw ContentError(
                    fmt::format("{}: {}: \"components\"[{}]: expected \"type\": the component's name", file, path, i));
            const std::string& typeName = type->get_ref<const std::string&>();
            // On a template instance, the template root's component of that type, if it has one.
            Component* c = nullptr;
            // Reusing the template's component makes the entry an override: its fields are read on
            // top of the template's values, and those it does not mention stay. The first
            // component of the type is the one taken.
            for (size_t k = 0; k < templateComponents && !c; ++k)
                if (go->components()[k]->TypeName() == typeName) c = go->components()[k].get();
            if (!c) c = go->AddComponentByName(typeName);
            if (!c) throw ContentError(fmt::format("{}: {}: unknown component type \"{}\"", file, path, typeName));
            std::string where = fmt::format("{}: {}: component {}", file, path, typeName);
            if (auto en = cj.find("enabled"); en != cj.end()) {
                if (!en->is_boolean())
                    throw ContentError(fmt::format("{}: \"enabled\": expected true or false (found {})", where, JsonKind(*en)));
                c->SetEnabled(en->get<bool>());
            }
            // where is moved into the reader, so it must not be used for messages after this line.
            JsonReader reader(cj, std::move(where), go, refs, base);
            c->Reflect(reader);
            // Has to follow Reflect: until then no key is marked as used, and each field would be
            // reported as unknown.
            reader.Finish();
            ++i;
        }
    }

    if (auto it = tree.find("children"); it != tree.end()) {
        if (!it->is_array()) throw bad("children", "expected an array", *it);
        size_t i = 0;
        for (const json& ch : *it) {
            if (!ch.is_object())
                throw ContentError(fmt::format("{}: {}: \"children\"[{}]: expected an object (found {})", file, path, i,
                                               JsonKind(ch)));
            std::string name = TreeName(ch, file, fmt::format("{}/\"children\"[{}]", path, i));
            std::string childPath = path + "/" + name;
            bool active = TreeActive(ch, file, childPath);
            // The child gets its own active flag right away. The roots that AddTree makes are
            // inactive until Activate, so a child under one is not active in the hierarchy yet.
            GameObject* child = World::NewObject(std::move(name), &go->transform(), -1, active);
            // base goes on unchanged, so a path in a template's child still starts from the
            // template instance. depth does too, since a child is not a further template level; a
            // template used by that child is then counted on top of the current depth.
            FillObject(child, ch, file, childPath, refs, base, depth);
            ++i;
        }
    }
}

// Looks at direct children only and takes the first match, so a later sibling of the same name
// cannot be reached by path.
GameObject* ChildByName(GameObject* go, std::string_view name) {
    for (int i = 0; i < go->childObjectCount(); ++i)
        if (go->childObject(i)->name() == name) return go->childObject(i);
    return nullptr;
}

// Follows "A/B/.." segments from an object ("." stays, ".." goes up).
GameObject* Follow(GameObject* go, std::string_view path) {
    // Takes one segment per turn. From a lamp, "../Door" first moves to the parent with "Door"
    // left, then finds the child Door and leaves the path empty, which ends the loop. A missing
    // child or parent makes go null and the result null. Empty segments are skipped, so "A//B"
    // equals "A/B", and an empty path returns go itself.
    while (go && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        go = part == ".." ? go->parentObject() : ChildByName(go, part);
    }
    return go;
}

// An object of a loaded scene by path from a scene root, or by name; inactive objects too.
GameObject* FindInScenes(std::string_view path) {
    // A slash decides the meaning: with one, the first segment must be a scene root's name;
    // without one, the word is a name searched for at any depth. A path with a slash that leads
    // nowhere is not tried as a name.
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        std::string_view rootName = path.substr(0, slash);
        // Several roots may share a name, so a root without the rest of the path does not end the
        // search; the next one of that name is tried.
        for (GameObject* r : AllRootObjects())
            if (r->name() == rootName)
                if (GameObject* g = Follow(r, path.substr(slash + 1))) return g;
        return nullptr;
    }
    GameObject* found = nullptr;
    for (GameObject* r : AllRootObjects()) {
        // The visitor returns false once something is found, and the check after the call keeps
        // later roots from replacing that first match.
        r->VisitHierarchy(true, [&](const GameObject* g) {
            if (g->name() == path) found = const_cast<GameObject*>(g);
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

}  // namespace

ContentLoader::ContentLoader(std::string fileName) : file_(std::move(fileName)), impl_(std::make_unique<Impl>()) {}

ContentLoader::~ContentLoader() {
    // A loader that goes out of scope without Activate, for instance because an exception passed
    // through, takes its half-built objects with it.
    if (!impl_->activated) Abandon();
}

// Counts the objects written in the tree itself: 1 for the node plus the sum over its "children".
// A root with two children, one of which has a child, gives 1 + 1 + 2 = 4. The check of the types
// lets it run on any JSON value without throwing.
size_t ContentLoader::CountObjects(const json& tree) {
    size_t n = 1;
    if (tree.is_object())
        if (auto it = tree.find("children"); it != tree.end() && it->is_array())
            for (const json& ch : *it) n += CountObjects(ch);
    return n;
}

// Builds one tree and remembers it for ResolveReferences and Activate. It may be called several
// times, and all calls must come before ResolveReferences if the trees refer to one another. It
// throws ContentError on bad content, after which the loader still holds what was built.
GameObject* ContentLoader::AddTree(const json& tree, Transform* parent, int scene) {
    if (impl_->activated) throw ContentError(fmt::format("{}: the loader has been activated already", file_));
    if (!tree.is_object())
        throw ContentError(fmt::format("{}: expected an object tree (found {})", file_, JsonKind(tree)));
    std::string name = TreeName(tree, file_, "(root)");
    // A copy, because name is moved into the new object below.
    std::string path = name;
    bool active = TreeActive(tree, file_, path);
    // Created inactive whatever the file says; the wanted state is kept in the Root entry until
    // Activate.
    GameObject* go = World::NewObject(std::move(name), parent, scene, false);
    if (!parent) {
        // Keep the root out of its scene until Activate: lookups must not meet half-built objects.
        SceneData* s = World::FindScene(go->scene());
        auto it = std::find_if(s->roots.begin(), s->roots.end(), [&](auto& p) { return p.get() == go; });
        // Ownership is moved out before the slot is erased. Erasing first would destroy the object
        // that was just made.
        impl_->staged.push_back({std::move(*it), s->handle});
        s->roots.erase(it);
    }
    // Recorded before FillObject, which may throw: for a root under an existing parent this entry
    // is the only way Abandon can find it again.
    impl_->roots.push_back({go, active});
    FillObject(go, tree, file_, path, impl_->refs);
    objects_ += CountObjects(tree);
    return go;
}

// Fills in the queued reference fields. It belongs after the last AddTree and before Activate, so
// that each target exists and the fields are set when the objects wake up. The first path that
// does not resolve throws, with earlier fields already written.
void ContentLoader::ResolveReferences() {
    auto& refs = impl_->refs;
    for (PendingRef& r : refs) {
        GameObject* target = nullptr;
        std::string_view p = r.path;
        // The form of the path decides where the search starts, and the order of the tests
        // matters: "@scene:" and relative paths mean the same inside a template as outside, so
        // they are tested before the template base. The 7 below is the length of "@scene:".
        if (p.rfind("@scene:", 0) == 0) {
            target = FindInScenes(p.substr(7));
        } else if (p == "." || p == ".." || p.rfind("./", 0) == 0 || p.rfind("../", 0) == 0) {
            target = Follow(r.owner, p);
        } else if (r.base.object) {
            // Inside a template the first segment must be the template root's own name; another
            // name leaves target null and is reported below. A path of that one segment means the
            // instance itself.
            size_t slash = p.find('/');
            if (p.substr(0, slash) == r.base.name)
                target = slash == std::string_view::npos ? r.base.object : Follow(r.base.object, p.substr(slash + 1));
        } else {
            size_t slash = p.find('/');
            std::string_view rootName = p.substr(0, slash);
            // Roots of this load may share a name. With two called "Door", "Door/Knob" skips the
            // first if it has no Knob and takes the second.
            for (auto& root : impl_->roots) {
                GameObject* g = root.go.Get();
                if (!g || g->name() != rootName) continue;
                target = slash == std::string_view::npos ? g : Follow(g, p.substr(slash + 1));
                if (target) break;
            }
        }
        if (!target)
            throw ContentError(fmt::format("{}: field \"{}\": no object at \"{}\"", r.where, r.field, r.path));
        // pick gets from the object what the field can hold. The field then stores slot index and
        // generation rather than a pointer, which lets a reader of the field notice that the
        // target is gone.
        Object* picked = r.view.pick(target);
        if (!picked)
            throw ContentError(fmt::format("{}: field \"{}\": \"{}\" has no {} component", r.where, r.field, r.path,
                                           r.view.typeName));
        *r.view.index = picked->SlotIndex();
        *r.view.generation = picked->Generation();
    }
    // The entries point into components, so they are dropped as soon as they have served.
    refs.clear();
}

// Hands the finished objects to their scenes, switches on those that should be active and returns
// the surviving roots, inactive ones included. Unresolved references are discarded, so
// ResolveReferences has to come first.
std::vector<GameObject*> ContentLoader::Activate() {
    Impl& m = *impl_;
    m.activated = true;
    m.refs.clear();
    // All roots are back in their scenes before the first is activated, so code that runs on
    // waking can already find the objects of the other roots.
    for (auto& s : m.staged) {
        if (SceneData* scene = World::FindScene(s.scene)) {
            scene->roots.push_back(std::move(s.owned));
        } else {
            Log::Error("{}: the scene was closed while loading; its objects are dropped", file_);
            // Destroying the object here empties the Ref in roots, so the loop below passes over
            // it.
            s.owned.reset();
        }
    }
    m.staged.clear();
    std::vector<GameObject*> out;
    for (auto& r : m.roots) {
        GameObject* g = r.go.Get();
        if (!g) continue;
        // Awake of an earlier root may destroy a later one: check each before use.
        if (r.active) g->SetActive(true);
        // The Ref is asked again because the object may have been destroyed by its own activation.
        if (r.go) out.push_back(g);
    }
    m.roots.clear();
    return out;
}

// Undoes the load. Clearing staged destroys the parentless roots, and their Refs turn null, so the
// loop that follows destroys only roots built under an existing parent. A second call finds empty
// lists and does nothing, which matters because the destructor calls it again after an explicit
// Abandon.
void ContentLoader::Abandon() {
    Impl& m = *impl_;
    m.refs.clear();
    m.staged.clear();  // never in a scene, never active: deleting runs no hook
    for (auto& r : m.roots)
        if (GameObject* g = r.go.Get()) DestroyImmediate(g);
    m.roots.clear();
    objects_ = 0;
}

// The whole sequence for one tree: AddTree, ResolveReferences, Activate. Bad content is logged and
// gives null, with nothing left behind. The result is also null when the root did not survive its
// own activation.
GameObject* LoadTree(const json& tree, std::string_view fileName, Transform* parent, int scene) {
    ContentLoader loader{std::string(fileName)};
    try {
        loader.AddTree(tree, parent, scene);
        loader.ResolveReferences();
    } catch (const ContentError& e) {
        loader.Abandon();
        Log::Error("{}", e.what());
        return nullptr;
    }
    std::vector<GameObject*> roots = loader.Activate();
    return roots.empty() ? nullptr : roots.front();
}

// Parse errors are handled here, because LoadTree catches only what happens once there is a tree.
GameObject* LoadTreeFromText(std::string_view text, std::string_view fileName, Transform* parent, int scene) {
    json tree;
    try {
        tree = ParseContent(text, fileName);
    } catch (const ContentError& e) {
        Log::Error("{}", e.what());
        return nullptr;
    }
    return LoadTree(tree, fileName, parent, scene);
}

// Checks just the outer shape of a scene file. Both keys may be missing; the entries of "objects"
// are checked one by one in AddTree.
void CheckSceneFile(const json& sceneFile, std::string_view fileName) {
    if (!sceneFile.is_object())
        throw ContentError(fmt::format("{}: expected a scene object {{\"name\", \"objects\"}} (found {})", fileName,
                                       JsonKind(sceneFile)));
    for (auto it = sceneFile.begin(); it != sceneFile.end(); ++it)
        if (it.key() != "name" && it.key() != "objects")
            throw ContentError(fmt::format("{}: unknown key \"{}\"", fileName, it.key()));
    if (auto it = sceneFile.find("name"); it != sceneFile.end() && !it->is_string())
        throw ContentError(fmt::format("{}: \"name\": expected a string (found {})", fileName, JsonKind(*it)));
    if (auto it = sceneFile.find("objects"); it != sceneFile.end() && !it->is_array())
        throw ContentError(fmt::format("{}: \"objects\": expected an array (found {})", fileName, JsonKind(*it)));
}

// Loads a scene's objects all or none: one bad object abandons those already built, and nothing is
// activated. Sharing one loader lets objects refer to others anywhere in the file. roots may be
// null and is left alone on failure.
bool LoadSceneObjects(const json& sceneFile, std::string_view fileName, int scene, std::vector<GameObject*>* roots) {
    ContentLoader loader{std::string(fileName)};
    try {
        CheckSceneFile(sceneFile, fileName);
        if (auto it = sceneFile.find("objects"); it != sceneFile.end())
            for (const json& tree : *it) loader.AddTree(tree, nullptr, scene);
        loader.ResolveReferences();
    } catch (const ContentError& e) {
        loader.Abandon();
        Log::Error("{}", e.what());
        return false;
    }
    std::vector<GameObject*> made = loader.Activate();
    if (roots) *roots = std::move(made);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Writer

namespace {

// The shortest decimal that reads back as the same float (0.1f is written 0.1, not 0.10000000149).
json Number(float f) {
    // JSON has no spelling for infinity or NaN, so they are written as null.
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    // to_chars writes no terminator, and strtod needs one. The shortest form of a float is far
    // below 32 characters, so there is room for it.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    // Going through text gives the double nearest to the short decimal: 0.1f becomes "0.1" and
    // then 0.1. A direct conversion would keep the float's exact value and print all its digits.
    return std::strtod(buf, nullptr);
}

json Vec(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(Number(v[i]));
    return a;
}

// The path of go from the roots of the tree under root ("Root/Child"), or "@scene:Path" outside it.
std::string PathFor(const GameObject* go, const GameObject* root) {
    // Built from the object upwards: for Root/Arm/Hand, p goes from "Hand" to "Arm/Hand" to
    // "Root/Arm/Hand". The root's name comes first because ResolveReferences matches the first
    // segment with a root. With a null root the scene form is used.
    if (root && go->transform().IsChildOf(&root->transform())) {
        std::string p = go->name();
        for (const GameObject* g = go; g != root; g = g->parentObject()) p = g->parentObject()->name() + "/" + p;
        return p;
    }
    return "@scene:" + go->transform().Path();
}

// Writes a component's fields into a JSON object as Reflect visits them. The stack holds the open
// objects and arrays, the innermost last. Its pointers stay valid because values are added only to
// the innermost one; an outer array could otherwise move its elements when it grows.
class JsonWriter final : public FieldVisitor {
public:
    JsonWriter(json& out, const GameObject* root) : root_(root) { stack_.push_back(&out); }

    void Value(const char* name, bool& v) override { Put(name, v); }
    void Value(const char* name, int& v) override { Put(name, v); }
    void Value(const char* name, float& v) override { Put(name, Number(v)); }
    void Value(const char* name, double& v) override { Put(name, std::isfinite(v) ? json(v) : json(nullptr)); }
    void Value(const char* name, std::string& v) override { Put(name, v); }
    void Enum(const char* name, int& v, EnumNames names) override { Put(name, WriteEnumValue(v, names)); }
    void Value(const char* name, glm::vec2& v) override { Put(name, Vec(&v.x, 2)); }
    void Value(const char* name, glm::vec3& v) override { Put(name, Vec(&v.x, 3)); }
    void Value(const char* name, glm::vec4& v) override { Put(name, Vec(&v.x, 4)); }
    void Value(const char* name, glm::quat& v) override {
        glm::vec3 e = QuatToEuler(v);
        Put(name, Vec(&e.x, 3));
    }
    void Reference(const char* name, RefFieldView ref) override {
        Object* o = nullptr;
        // Generation 0 means no target. For others the slot's generation must match as well: once
        // a slot is reused its generation differs, and the old reference is written as null
        // instead of naming the wrong object.
        if (*ref.generation != 0 && *ref.index < detail::g_slots.size()) {
            const detail::Slot& s = detail::g_slots[*ref.index];
            if (s.generation == *ref.generation) o = s.object;
        }
        // A field may refer to an object or to a component. For both the object's path is written,
        // and on loading pick finds the component again on that object.
        const GameObject* go = dynamic_cast<GameObject*>(o);
        if (!go)
            if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
        Put(name, go ? json(PathFor(go, root_)) : json(nullptr));
    }
    // The count is left alone, so Reflect goes on to visit the elements the list has.
    void BeginList(const char* name, size_t&) override { stack_.push_back(&Put(name, json::array())); }
    void EndList() override { stack_.pop_back(); }
    void BeginRecord(const char* name) override { stack_.push_back(&Put(name, json::object())); }
    void EndRecord() override { stack_.pop_back(); }

private:
    json& Put(const char* name, json v) {
        // A named value becomes a key of the innermost object, and one without a name is appended
        // to the innermost array. The returned reference is to the stored value, which BeginList
        // and BeginRecord need to write into it.
        json& top = *stack_.back();
        if (name) return top[name] = std::move(v);
        top.push_back(std::move(v));
        return top.back();
    }

    const GameObject* root_;
    std::vector<json*> stack_;
};

// Writes an object and its children, leaving out tag, active and transform values that equal the
// defaults, which a freshly loaded object has without them. What came from a template is written
// out in full, with no "template" key. root is passed down unchanged so that reference paths start
// at the top of the tree.
json WriteTree(const GameObject* go, const GameObject* root) {
    json j = json::object();
    j["name"] = go->name();
    if (go->tag() != "Untagged") j["tag"] = go->tag();
    if (!go->activeSelf()) j["active"] = false;
    const Transform& t = go->transform();
    glm::vec3 p = t.localPosition(), s = t.localScale(), e = t.localEulerAngles();
    if (p != glm::vec3(0.0f)) j["position"] = Vec(&p.x, 3);
    if (e != glm::vec3(0.0f)) j["rotation"] = Vec(&e.x, 3);
    if (s != glm::vec3(1.0f)) j["scale"] = Vec(&s.x, 3);
    if (!go->components().empty()) {
        json& comps = j["components"] = json::array();
        for (auto& c : go->components()) comps.push_back(SerializeComponent(c.get(), root));
    }
    if (go->childObjectCount() > 0) {
        json& children = j["children"] = json::array();
        for (int i = 0; i < go->childObjectCount(); ++i) children.push_back(WriteTree(go->childObject(i), root));
    }
    return j;
}

}  // namespace

// Gives an empty object for a null component. "enabled" is written only when false, matching the
// loader, which leaves the flag alone when the key is missing. treeRoot decides how references
// look: inside its tree they are paths from it, and elsewhere, or with a null treeRoot, "@scene:"
// paths.
json SerializeComponent(const Component* component, const GameObject* treeRoot) {
    json j = json::object();
    if (!component) return j;
    j["type"] = component->TypeName();
    if (!component->enabled()) j["enabled"] = false;
    JsonWriter writer(j, treeRoot);
    // Reflect is not const, but a writer only reads the fields.
    const_cast<Component*>(component)->Reflect(writer);
    return j;
}

// The given object serves both as the start of the writing and as the root for reference paths, so
// links within the tree do not depend on where it stands in a scene. A null root gives JSON null.
json SerializeTree(const GameObject* root) {
    if (!root) return nullptr;
    return WriteTree(root, root);
}

}  // namespace engine
