// Objects of one handle kind owned by the module that makes them: each is entered into the one
// handle table and destroyed when its handle is removed. Not locked: the owner guards it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/kernel/handles.h"

namespace merok::kernel {

template <class T, HandleKind Kind>
class HandleObjects {
public:
    // Answers the new handle value, 0 (and the object dropped) when the table is full.
    std::uint32_t Add(std::unique_ptr<T> object) {
        std::uint32_t h = AllocHandle(Kind, object.get());
        if (h) owned_[h] = std::move(object);
        return h;
    }
    // The object of a live handle of this kind, else null.
    T* Get(std::uint32_t handle) const { return static_cast<T*>(LookupHandle(handle, Kind)); }
    // Ends the handle and destroys its object; false for a stale handle.
    bool Remove(std::uint32_t handle) {
        if (!Get(handle) || !FreeHandle(handle)) return false;
        owned_.erase(handle);
        return true;
    }

private:
    std::map<std::uint32_t, std::unique_ptr<T>> owned_;
};

}  // namespace merok::kernel
