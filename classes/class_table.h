// The object classes' static table: 22 classes in registration order, each with its property
// rows, its method rows (the implementing export's ordinal and the argument signature) and its
// control procedure's ordinal; the common members' exclusion masks by type bit. Registration,
// property lookup and enumeration are all driven from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zsi_register.h"

namespace merok::adt {

inline constexpr std::size_t kClassCount = 22;
inline constexpr std::size_t kCommonPropertyCount = 35;
inline constexpr std::size_t kCommonMethodCount = 26;
inline constexpr std::size_t kTypeCount = 34;  // type codes 0 to 33
inline constexpr std::uint16_t kClassIdBase = 256;
inline constexpr std::uint16_t kClassReferenceBit = 0x80;

// Value types of property rows.
enum : std::uint16_t { kValueInt16 = 1, kValueInt32 = 2, kValueString = 6 };

// One property row; a table ends with a row whose name is empty.
struct AdtPropertyEntry {
    const char* name;
    std::uint16_t type;
    std::uint16_t reserved;
    std::uint16_t id;
};

// One method row. signature: the result letter, ':', one letter per argument after the
// object (I Integer, L Long, D Double, S String, A array, AI array of Integers, all by value;
// PI, PL, PD, PS by reference), and '*' when further arguments may follow. Results: I, L, D,
// S, V none, X none (the list clear methods' type 10), N an object of the class itself (the
// constructors). ordinal 0: the constructor New, made through control code 41.
struct AdtMethodEntry {
    const char* name;
    const char* signature;
    std::uint16_t ordinal;
    const char* export_name;  // empty for the constructors
};

struct AdtClassEntry {
    const char* name;
    const char* prefix;
    std::uint16_t type;
    std::uint16_t property_count;
    std::uint16_t method_count;
    std::uint16_t control_ordinal;
    const char* control_name;
    const AdtPropertyEntry* properties;  // property_count rows and the end row
    const AdtMethodEntry* methods;       // method_count rows (null for none)
};

std::span<const AdtClassEntry> Classes();
const AdtClassEntry& ObjectClass();
// The 35 common properties and 26 common methods (the Object class's rows), and their masks.
std::span<const AdtPropertyEntry> CommonProperties();
std::span<const AdtMethodEntry> CommonMethods();
std::uint32_t CommonPropertyMask(std::size_t index);
std::uint32_t CommonMethodMask(std::size_t index);

// The type bit a type code takes in the exclusion masks (0 for a type with none).
std::uint32_t TypeBit(std::uint16_t type);
// True when the common property or method at index is left to classes of the type.
bool CommonPropertyAvailable(std::size_t index, std::uint16_t type);
bool CommonMethodAvailable(std::size_t index, std::uint16_t type);

// The class whose properties serve objects of the type: its own rows (null for the types
// that have none: 8, 20 to 26, 28, 29 Matrix, 30 Draw). Data objects of every data type take
// the data class's.
const AdtClassEntry* PropertyClassForType(std::uint16_t type);
// The first class-table row of the type; null when none.
const AdtClassEntry* ClassForType(std::uint16_t type);

// The interpreter's form of a signature: the result type first, then one entry per argument
// after the object; variable is set when further arguments may follow.
struct InterpreterSignature {
    std::vector<ZSITYPEENTRY> types;
    bool variable = false;
};
InterpreterSignature ParseSignature(std::string_view signature);

}  // namespace merok::adt
