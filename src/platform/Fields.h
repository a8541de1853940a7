// Field reflection: a component lists its data fields once, in Reflect(FieldVisitor&), and the same
// list serves the content loader (scenes, templates), Instantiate (copy with references remapped into
// the copy) and diagnostic dumps.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Object.h"

namespace engine {

class GameObject;
// Defined with GameObject: the object as an Object, and the first component of a game object that is a T.
Object* AsObject(GameObject* go);
template <class T>
Object* PickComponent(GameObject* go);

// ---------------------------------------------------------------------------------------------------
// Enumerations are named by member in content files. An enum that a component reflects lists its
// members once, beside its declaration, so that the content loader and writer find them:
//   enum class LightType { Directional = 0, Point = 1, Spot = 2 };
//   VI_ENUM_MEMBERS(LightType, Directional, Point, Spot);
// An enum declared in a class lists them there, as a friend:
//   enum class Type { Simple = 0, Sliced = 1 };
//   friend VI_ENUM_MEMBERS(Type, Simple, Sliced);
// A set of flags (members or'ed together) adds VI_ENUM_FLAGS(Enum); content may then list several members.

struct EnumMember {
    std::string_view name;
    int value = 0;
};

// The members of one enumeration, as a field visitor sees them.
struct EnumNames {
    std::span<const EnumMember> members;
    bool flags = false;

    const EnumMember* Find(std::string_view name) const {
        for (const EnumMember& m : members)
            if (m.name == name) return &m;
        return nullptr;
    }
    const EnumMember* Find(int value) const {
        for (const EnumMember& m : members)
            if (m.value == value) return &m;
        return nullptr;
    }
    // "Directional, Point, Spot" (for messages).
    std::string List() const {
        std::string out;
        for (const EnumMember& m : members) {
            if (!out.empty()) out += ", ";
            out += m.name;
        }
        return out;
    }
};

namespace detail {
// The members named in "A, B, C" (the macro's argument list as text), with their values.
template <class E, size_t N>
constexpr std::array<EnumMember, N> MakeEnumMembers(std::string_view names, const E (&values)[N]) {
    std::array<EnumMember, N> out{};
    size_t at = 0;
    for (size_t i = 0; i < N; ++i) {
        while (at < names.size() && (names[at] == ' ' || names[at] == ',' || names[at] == '\n')) ++at;
        size_t end = at;
        while (end < names.size() && names[end] != ',' && names[end] != ' ' && names[end] != '\n') ++end;
        out[i] = {names.substr(at, end - at), static_cast<int>(values[i])};
        at = end;
    }
    return out;
}
}  // namespace detail

#define VI_ENUM_MEMBERS(Enum, ...)                                                       \
    constexpr auto EnumMembers(Enum) {                                                   \
        using enum Enum;                                                                 \
        return ::engine::detail::MakeEnumMembers<Enum>(#__VA_ARGS__, {__VA_ARGS__});     \
    }                                                                                    \
    static_assert(true)
#define VI_ENUM_FLAGS(Enum)                            \
    constexpr bool EnumIsFlags(Enum) { return true; } \
    static_assert(true)

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumMembers(E{}); };

// The member names of E.
template <NamedEnum E>
EnumNames NamesOf() {
    static constexpr auto kMembers = EnumMembers(E{});
    bool flags = false;
    if constexpr (requires { EnumIsFlags(E{}); }) flags = EnumIsFlags(E{});
    return {kMembers, flags};
}

// A type-erased view of one Ref<T> field.
struct RefFieldView {
    uint32_t* index;
    uint32_t* generation;
    // Picks the target of type T on a game object (the object itself, or its first component that is
    // a T); null when there is none.
    Object* (*pick)(GameObject*);
    // True when the object is a T.
    bool (*accepts)(Object*);
    const char* typeName;  // for error messages
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Value(const char* name, bool& v) = 0;
    virtual void Value(const char* name, int& v) = 0;
    virtual void Value(const char* name, float& v) = 0;
    virtual void Value(const char* name, double& v) = 0;
    virtual void Value(const char* name, std::string& v) = 0;
    virtual void Value(const char* name, glm::vec2& v) = 0;
    virtual void Value(const char* name, glm::vec3& v) = 0;
    virtual void Value(const char* name, glm::vec4& v) = 0;  // also colours (r, g, b, a)
    virtual void Value(const char* name, glm::quat& v) = 0;  // content gives Euler degrees [x, y, z]
    virtual void Reference(const char* name, RefFieldView ref) = 0;
    // An enum field: the value as an int; names lists its members (content files use the names).
    virtual void Enum(const char* name, int& v, EnumNames names) {
        (void)names;
        Value(name, v);
    }

    // Lists: the visitor may change count (loading); elements are visited with name = nullptr.
    virtual void BeginList(const char* name, size_t& count) = 0;
    virtual void EndList() = 0;
    // Nested plain records (structs with their own Reflect).
    virtual void BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;

    template <class T>
    void operator()(const char* name, T& v);
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
void FieldVisitor::operator()(const char* name, T& v) {
    if constexpr (std::is_enum_v<T>) {
        static_assert(NamedEnum<T>, "an enum field needs EnumMembers(T) beside the enum: content names its members");
        int i = static_cast<int>(v);
        Enum(name, i, NamesOf<T>());
        v = static_cast<T>(i);
    } else if constexpr (IsRef<T>::value) {
        using Target = std::remove_pointer_t<decltype(v.Get())>;
        struct Raw {
            uint32_t index, generation;
        };
        static_assert(sizeof(T) == sizeof(Raw));
        auto* raw = reinterpret_cast<Raw*>(&v);
        RefFieldView view{&raw->index, &raw->generation,
                          [](GameObject* go) -> Object* {
                              if constexpr (std::is_same_v<Target, GameObject>)
                                  return AsObject(go);
                              else
                                  return PickComponent<Target>(go);
                          },
                          [](Object* o) { return dynamic_cast<Target*>(o) != nullptr; }, Target::StaticTypeName()};
        Reference(name, view);
    } else if constexpr (std::is_same_v<T, std::string>) {
        Value(name, v);
    } else if constexpr (requires { v.Reflect(*this); }) {
        BeginRecord(name);
        v.Reflect(*this);
        EndRecord();
    } else if constexpr (requires { v.resize(size_t{}); v[0]; }) {
        size_t count = v.size();
        BeginList(name, count);
        v.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = v[i];
                (*this)(nullptr, b);
                v[i] = b;
            } else {
                (*this)(nullptr, v[i]);
            }
        }
        EndList();
    } else {
        Value(name, v);
    }
}

}  // namespace engine
