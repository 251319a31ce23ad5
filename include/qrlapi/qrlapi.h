// The programming interface library QRLAPI: the process-wide print, query and calculation
// engine handles, and the table of script-callable declarations the script-language layer
// reads. The library is reached by name and ordinal as "QRLAPI"; the ordinals stand beside
// the declarations.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// --- Handle slots: three fields of ApplicationGlobals (print, query, calculation engine, in
// that order). The library keeps no copy: each set writes its field and answers the value,
// each get reads it; a slot holds 0 until it is set.

// #4, #5 The report library's print context.
std::uintptr_t APISETPRINTHANDLE(std::uintptr_t handle);
std::uintptr_t APIPRINTHANDLE();
// #7, #8 The query engine access session.
std::uintptr_t APISETQUERYHANDLE(std::uintptr_t handle);
std::uintptr_t APIGETQUERYHANDLE();
// #11, #12 The calculation engine.
std::uintptr_t APISETCALCENGHANDLE(std::uintptr_t handle);
std::uintptr_t APIGETCALCENGHANDLE();

// --- The declaration table: kApiDeclareCount entries of kApiDeclareSize bytes, one after the
// other, little-endian:
//   0  u32  name: the distance back from the entry's first byte to the function's name as
//           scripts call it (NUL-terminated; the names sit ahead of the table)
//   4  u16  argument count (0 to 6)
//   6  u16  result type (0 none)
//   8  u16  0
//  10  six pairs of u16: the type of argument 1 to 6 (0: no argument), then 0
//  34  u32  library: the distance back from the entry's first byte to the name of the
//           library file that exports the function (NUL-terminated)
//  38  u16  export ordinal in that library
//  40  u16  flags (kApiDeclareCallerPops or 0)
inline constexpr std::size_t kApiDeclareCount = 26;
inline constexpr std::size_t kApiDeclareSize = 42;

// Type words: the kind in the low bits, kApiTypeByValue for an argument passed by value (one
// without it is passed by reference and written by the function).
enum : std::uint16_t {
    kApiTypeNone = 0,
    kApiTypeShort = 1,
    kApiTypeLong = 2,
    kApiTypeString = 6,
    kApiTypeByValue = 0x0800,
};
// The function takes its arguments last pushed first and the caller removes them.
enum : std::uint16_t { kApiDeclareCallerPops = 4 };

// The entry that names an ordinal no library exports ("nTimer", 105 of "qrlapi.dll"): its
// bytes stand as they are, and a call through it is refused.
inline constexpr std::int16_t kApiDeclareUnbound = 8;

// #100 Always kApiDeclareCount.
std::uint16_t APICOUNT();
// #101 The entry of index (0 to APICOUNT() - 1); null for any other index.
const std::uint8_t* APIGETFUNCTIONDECLARE(std::int16_t index);

// The library's entry and exit: both answer 1.
std::uint16_t QRLAPILIBMAIN(std::uint16_t instance, std::uint16_t data_segment,
                            std::uint16_t heap_size, const char* command_line);
std::uint16_t QRLAPIWEP(std::uint16_t);
}
