// The "DLIB" object and its table of loaded libraries (read by the tests).
#pragma once

#include "zas.h"

namespace merok::services {

struct LibraryEntry {
    std::uint32_t library;  // handle from the library load (high word 0)
    std::uint32_t module;   // module handle of the same library
    std::uint16_t uses;     // 0 = free entry
};

struct DlibObject : ServiceObject {
    ServiceObject* mem;
    std::uint16_t refs;
    LibraryEntry* table;  // null until the first load
    std::uint16_t count;  // entries in the table
    std::uint16_t start;  // where the search for a free entry starts
};

inline constexpr std::uint16_t kLibraryTableStep = 8;

}  // namespace merok::services
