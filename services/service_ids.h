// The sixteen service ids the registry knows, in the order of their slots in a task's table.
#pragma once

#include "zas.h"

#include <array>

namespace merok::services {

inline constexpr std::array<ServiceId, 16> kSlotIds{
    zas::MakeServiceId("SAM "), zas::MakeServiceId("MEM "), zas::MakeServiceId("FILE"),
    zas::MakeServiceId("CLS "), zas::MakeServiceId("DLIB"), zas::MakeServiceId("PLAT"),
    zas::MakeServiceId("GS  "), zas::MakeServiceId("SM  "), zas::MakeServiceId("FONT"),
    zas::MakeServiceId("INFO"), zas::MakeServiceId("MAFH"), zas::MakeServiceId("NFMT"),
    zas::MakeServiceId("RES "), zas::MakeServiceId("MISC"), zas::MakeServiceId("ZSI "),
    zas::MakeServiceId("TEST"),
};

// The slot of an id, or -1 for an id outside the list.
constexpr int SlotOf(ServiceId id) {
    for (std::size_t i = 0; i < kSlotIds.size(); ++i)
        if (kSlotIds[i] == id) return static_cast<int>(i);
    return -1;
}

}  // namespace merok::services
