/*
 * Holds the constant tables that tie data kind numbers to property names, value types and an order
 * of registration, and object kinds to the data kind that finds them. kPropertyNames and
 * kIsStringData are both indexed by data kind, so their entries must stay in step. object_kind
 * turns an object kind into its row.
 */
#include "host/container_schema.h"

namespace merok::host {

const char* const kContainerTypeName = "QRL";
const char* const kBinaryDataType = "Merok:Quarnell:BinaryData";
const char* const kStringDataType = "Merok:Quarnell:StringData";

const std::array<const char*, kDataKinds> kPropertyNames = {
    "Merok:Quarnell:HeaderProp",
    "Merok:Quarnell:ScreenDataProp",
    "Merok:Quarnell:ScreenNameProp",
    "Merok:Quarnell:ScreenHeaderProp",
    "Merok:Quarnell:ScreenPrintProp",
    "Merok:Quarnell:ScreenSourceProp",
    "Merok:Quarnell:ScreenObjectProp",
    "Merok:Quarnell:ScreenDebugProp",
    "Merok:Quarnell:AppDataProp",
    "Merok:Quarnell:GlobalModuleNameProp",
    "Merok:Quarnell:GlobalModuleDataProp",
    "Merok:Quarnell:AFID",
    "Merok:Quarnell:AFIDData",
    "Merok:Quarnell:ConnName",
    "Merok:Quarnell:ConnData",
    "Merok:Quarnell:Fixups",
};

// True at 2, 9, 11 and 13, the finders of the named object kinds.
const std::array<bool, kDataKinds> kIsStringData = {
    false, false, true,  false, false, false, false, false,
    false, true,  false, true,  false, true,  false, false,
};

// Holds 0 to 15 once each, with kind 15 between 7 and 8.
const std::array<std::uint8_t, kDataKinds> kRegistrationOrder = {0,  1, 2, 3,  4,  5,  6,  7,
                                                                 15, 8, 9, 10, 11, 12, 13, 14};

// The kind is the row number; from 6 up the result is null.
const ObjectKindInfo* object_kind(std::uint8_t kind) {
    static const ObjectKindInfo kKinds[] = {
        {kHeaderData, false, false, nullptr}, {kScreenNameData, true, true, "screen_"},
        {kAppData, false, false, nullptr},    {kGlobalModuleNameData, true, false, "global_"},
        {kAfidData, true, false, "afid_"},    {kConnNameData, true, false, "connection_"},
    };
    return kind < sizeof kKinds / sizeof kKinds[0] ? &kKinds[kind] : nullptr;
}

}  // namespace merok::host
