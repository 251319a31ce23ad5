// The application file's schema inside the container library: one table, read by the code
// that registers, finds, names and copies.
#pragma once

#include <array>
#include <cstdint>

namespace merok::host {

constexpr int kDataKinds = 16;
constexpr int kNoDataKind = -1;

extern const char* const kContainerTypeName;  // "QRL"
extern const std::array<const char*, kDataKinds> kPropertyNames;
extern const std::array<bool, kDataKinds> kIsStringData;
extern const char* const kBinaryDataType;
extern const char* const kStringDataType;
// Data kinds in the order of registration.
extern const std::array<std::uint8_t, kDataKinds> kRegistrationOrder;

constexpr int kHeaderData = 0, kScreenNameData = 2, kAppData = 8, kGlobalModuleNameData = 9,
              kAfidData = 11, kConnNameData = 13;

// Per object kind: the data kind that names (or finds) it, whether names compare without
// regard to case, and the prefix of generated names (null: the kind has no names).
struct ObjectKindInfo {
    int finder;
    bool named;
    bool case_blind;
    const char* prefix;
};
const ObjectKindInfo* object_kind(std::uint8_t kind);

}  // namespace merok::host
