// Field reflection: a component lists its data fields once, in Reflect(FieldVisitor&), and the same
// list serves the content loader (scenes, templates), Instantiate (copy with references remapped into
// the copy) and diagnostic dumps.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Object.h"

namespace engine {

class GameObject;
// Defined with GameObject: the object as an Object, and the first component of a game object that is a T.
Object* AsObject(GameObject* go);
template <class T>
Object* PickComponent(GameObject* go);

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
        int i = static_cast<int>(v);
        Value(name, i);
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
