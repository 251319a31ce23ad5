// The sixteen service ids the registry knows, in the order of their slots in a task's table.
#pragma once

#include "zas.h"

#include <array>

namespace merok::services {

inline constexpr std::array<ServiceId, 16> kSlotIds{
    merok::zas::MakeServiceId("SAM "), merok::zas::MakeServiceId("MEM "),
    merok::zas::MakeServiceId("FILE"), merok::zas::MakeServiceId("CLS "),
    merok::zas::MakeServiceId("DLIB"), merok::zas::MakeServiceId("PLAT"),
    merok::zas::MakeServiceId("GS  "), merok::zas::MakeServiceId("SM  "),
    merok::zas::MakeServiceId("FONT"), merok::zas::MakeServiceId("INFO"),
    merok::zas::MakeServiceId("MAFH"), merok::zas::MakeServiceId("NFMT"),
    merok::zas::MakeServiceId("RES "), merok::zas::MakeServiceId("MISC"),
    merok::zas::MakeServiceId("ZSI "), merok::zas::MakeServiceId("TEST"),
};

// The slot of an id, or -1 for an id outside the list.
constexpr int SlotOf(ServiceId id) {
    for (std::size_t i = 0; i < kSlotIds.size(); ++i)
        if (kSlotIds[i] == id) return static_cast<int>(i);
    return -1;
}

}  // namespace merok::services
