// Engine-internal: the live (enabled) components of one type that a service walks every frame, with
// constant-time adding and swap-removal. Each component keeps its own slot index (-1 when not listed).
// The lists are never destroyed: a component may be disabled while the process exits (after the static
// destructors of function-local lists would have run).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

template <class T>
std::vector<T*>& LiveList() {
    static auto* list = new std::vector<T*>();
    return *list;
}

template <class T>
void AddLive(T* item, int32_t& index) {
    if (index >= 0) return;
    auto& list = LiveList<T>();
    index = static_cast<int32_t>(list.size());
    list.push_back(item);
}

// slot names the member that holds each item's index (private members may be named by the class itself).
template <class T>
void RemoveLive(int32_t& index, int32_t T::*slot) {
    if (index < 0) return;
    auto& list = LiveList<T>();
    T* last = list.back();
    list[static_cast<size_t>(index)] = last;
    last->*slot = index;
    list.pop_back();
    index = -1;
}

}  // namespace engine
