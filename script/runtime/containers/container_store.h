// The session's dynamic array blocks and LIST headers. A variable holds a 32-bit handle to
// its block or header (0 while there is none); handles come from LiveHandles, so a handle
// kept after the container was freed (a FORALL alias over an erased list) finds nothing.
// A session is used by the thread that opened it alone, so its tables take no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/runtime/containers/array_block.h"
#include "script/runtime/containers/list_container.h"
#include "script/runtime/interpreter/live_handles.h"

namespace merok::script {

template <class T>
class ContainerTable {
public:
    // Takes the container; answers its handle, 0 when the table is full.
    std::uint32_t add(std::unique_ptr<T> item) {
        const std::uint32_t handle = handles_.add(item.get());
        if (handle == 0) return 0;
        const std::size_t index = handle & 0xFFFF;
        if (index >= owned_.size()) owned_.resize(index + 1);
        owned_[index] = std::move(item);
        return handle;
    }
    // The owning pointer of a live handle, or null.
    std::unique_ptr<T>* slot(std::uint32_t handle) {
        if (handle == 0 || handles_.get(handle) == nullptr) return nullptr;
        return &owned_[handle & 0xFFFF];
    }
    T* get(std::uint32_t handle) { return handle == 0 ? nullptr : handles_.get(handle); }
    void remove(std::uint32_t handle) {
        if (slot(handle) == nullptr) return;
        handles_.remove(handle);
        owned_[handle & 0xFFFF].reset();
    }

private:
    LiveHandles<T, NoLock> handles_;
    std::vector<std::unique_ptr<T>> owned_;
};

struct ContainerStore {
    ContainerTable<ArrayBlock> arrays;
    ContainerTable<ListHeader> lists;
};

}  // namespace merok::script
