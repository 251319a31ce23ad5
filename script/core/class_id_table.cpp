/*
 * Finds and adds class entries through four hash chains. The links are indexes and survive growth
 * of the vector, but a pointer from lookup or add may dangle after a later add.
 */
#include "script/core/class_id_table.h"

namespace merok::script {

const ClassIdEntry* ClassIdTable::lookup(std::uint16_t classId) const {
    if (classId == 0) return nullptr;
    for (std::uint16_t i = heads_[classId & 3]; i != 0; i = entries_[i].next)
        if (entries_[i].classId == classId) return &entries_[i];
    return nullptr;
}

ClassIdEntry* ClassIdTable::lookup(std::uint16_t classId) {
    return const_cast<ClassIdEntry*>(static_cast<const ClassIdTable&>(*this).lookup(classId));
}

ClassIdEntry* ClassIdTable::add(std::uint16_t classId) {
    if (classId == 0) return nullptr;
    if (ClassIdEntry* e = lookup(classId)) return e;
    std::uint16_t index = static_cast<std::uint16_t>(used_ + 1);
    if (index >= capacity()) {
        // From 480 the block still grows to 500; index 500 would need 520 and gives null, so 499
        // ids fit.
        std::uint32_t grown = capacity() + kGrowth;
        if (grown > kMaxCapacity) return nullptr;
        entries_.resize(grown);
    }
    ClassIdEntry& e = entries_[index];
    e = ClassIdEntry{};
    e.classId = classId;
    e.next = heads_[classId & 3];
    heads_[classId & 3] = index;
    used_ = index;
    return &e;
}

}  // namespace merok::script
