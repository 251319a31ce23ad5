/*
 * Maps between the type a declaration names and the type tag a slot holds, and gives the storage
 * size of a scalar.
 */
#include "script/core/data_types.h"

#include "script/core/values/value_slot.h"

namespace merok::script {

std::uint8_t ValueTypeOfDataType(std::uint8_t dt) {
    switch (dt) {
        case kDtInteger:
            return VtInteger;
        case kDtLong:
            return VtLong;
        case kDtSingle:
            return VtSingle;
        case kDtDouble:
            return VtDouble;
        case kDtCurrency:
            return VtCurrency;
        case kDtString:
            return VtString;
        default:
            // Types without a value type of their own, such as Variant, give VtEmpty;
            // DataTypeOfValueType turns that back into kDtVariant, so the round trip holds for
            // them.
            return VtEmpty;
    }
}

std::uint8_t DataTypeOfValueType(std::uint8_t vt) {
    switch (vt) {
        case VtInteger:
            return kDtInteger;
        case VtLong:
            return kDtLong;
        case VtSingle:
            return kDtSingle;
        case VtDouble:
            return kDtDouble;
        case VtCurrency:
            return kDtCurrency;
        case VtString:
            return kDtString;
        default:
            return kDtVariant;  // EMPTY, NULL, DATE
    }
}

std::uint16_t ScalarSize(std::uint8_t dt) {
    switch (dt) {
        case kDtInteger:
            return 2;
        case kDtLong:
        case kDtSingle:
        // The 4 bytes of a string do not depend on the length of its text.
        case kDtString:
            return 4;
        case kDtDouble:
        case kDtCurrency:
            return 8;
        default:
            return 16;  // Variant, Any
    }
}

}  // namespace merok::script
