// The table of script-callable declarations: its names and library names first, then the
// entries, in one block built once through the byte writer.
#include <array>
#include <string_view>
#include <vector>

#include "merok/bytes.h"
#include "qrlapi/qrlapi.h"

namespace merok::api {
namespace {

// The by-value flag is part of the type word: script strings, shorts and longs passed by value use
// these three, while results and the unflagged ConnectionGetDef arguments use the bare type.
constexpr std::uint16_t kShortValue = kApiTypeShort | kApiTypeByValue;
constexpr std::uint16_t kLongValue = kApiTypeLong | kApiTypeByValue;
constexpr std::uint16_t kStringValue = kApiTypeString | kApiTypeByValue;

struct Declaration {
    std::string_view name;
    std::string_view library;
    std::uint16_t ordinal;
    std::uint16_t result;
    // A 0 in the middle would hide every type behind it, because BuildBlock stops counting at the
    // first 0.
    std::array<std::uint16_t, 6> arguments;  // 0 after the last
    std::uint16_t flags;
};

constexpr std::string_view kApi = "qrlapi.dll";
constexpr std::string_view kAdt = "qrladt.dll";
constexpr std::string_view kGrid = "qrlgrid.dll";
constexpr std::string_view kUtil = "qrlutil.dll";

// A row's position is the index that APIGETFUNCTIONDECLARE takes, so moving a row changes what
// callers receive for that index. The ordinal, not the name, ties a row to its export: ScriptEdit
// has 221, which library.cpp gives to AUTHORSCRIPTEDIT2. A row missing against kApiDeclareCount
// would still compile and leave an empty declaration at the end.
constexpr Declaration kDeclarations[kApiDeclareCount] = {
    {"authorScriptEdit", kApi, 220, 0, {}, 0},
    {"ScriptEdit", kApi, 221, kApiTypeShort, {kStringValue}, 0},
    {"nGetScreenName", kApi, 2003, kApiTypeString, {}, 0},
    {"GetScreenBindName", kApi, 2002, kApiTypeString, {}, 0},
    {"GetPublicScript", kApi, 2010, kApiTypeString, {}, 0},
    {"SetPublicScript", kApi, 2009, kApiTypeShort, {kStringValue}, 0},
    {"nGetNextEvent", kApi, 2006, kApiTypeString, {kStringValue, kStringValue, kStringValue}, 0},
    {"nGetNextObject", kApi, 2007, kApiTypeString, {kStringValue, kStringValue}, 0},
    {"nTimer", kApi, 105, 0, {kShortValue}, 0},
    {"OpenAppWindow", kApi, 1022, kApiTypeString, {kStringValue, kShortValue},
     kApiDeclareCallerPops},
    {"CloseAppWindow", kApi, 1003, kApiTypeShort, {kStringValue}, 0},
    {"AppHalt", kApi, 1007, kApiTypeShort, {kShortValue}, 0},
    {"authorCreateObject", kApi, 8502, kApiTypeShort,
     {kShortValue, kShortValue, kShortValue, kShortValue, kShortValue}, 0},
    {"displayHelpOnKey", kApi, 8000, 0, {kStringValue, kStringValue}, 0},
    {"displayHelpOnId", kApi, 8001, 0, {kStringValue, kLongValue}, 0},
    {"RGB", kAdt, 1700, kApiTypeLong, {kShortValue, kShortValue, kShortValue}, 0},
    {"WindowsHelp", kAdt, 1701, kApiTypeShort,
     {kStringValue, kShortValue, kStringValue, kLongValue}, 0},
    {"ColorSelect", kAdt, 1702, kApiTypeLong, {kLongValue}, 0},
    {"expandPath", kApi, 8100, kApiTypeString, {kShortValue, kStringValue}, 0},
    {"nDoEvents", kApi, 1006, 0, {}, 0},
    {"ConnectionGetDef", kGrid, 225, kApiTypeShort,
     {kStringValue, kApiTypeString, kApiTypeString, kApiTypeShort, kApiTypeString,
      kApiTypeShort},
     0},
    {"ConnectionSetDef", kGrid, 226, kApiTypeShort,
     {kStringValue, kStringValue, kStringValue, kShortValue, kStringValue, kShortValue}, 0},
    {"SetConnectionsFromDravi", kGrid, 261, kApiTypeShort, {kStringValue, kStringValue}, 0},
    {"DraviCollateANSI", kUtil, 609, kApiTypeShort, {kStringValue, kStringValue}, 0},
    {"jorDbgCtl", kApi, 8101, kApiTypeShort, {kStringValue}, 0},
    {"jorDbgOut", kApi, 8102, 0, {kShortValue, kShortValue, kStringValue, kStringValue}, 0},
};

struct Block {
    std::vector<std::uint8_t> bytes;
    std::size_t table = 0;  // where the first entry starts
};

// The names, each library name once, then the entries; a name field holds how far its text
// lies before the entry.
Block BuildBlock() {
    ByteWriter w;
    // Positions are kept as offsets from the start of the block, since the writer's storage may
    // move while it grows.
    std::size_t name_at[kApiDeclareCount];
    std::vector<std::pair<std::string_view, std::size_t>> libraries;
    // Returns where a library's text starts, writing it on first use only. The second row asks for
    // qrlapi.dll again and gets the offset stored by the first.
    auto library_at = [&](std::string_view library) {
        for (const auto& [text, at] : libraries)
            if (text == library) return at;
        // The offset has to be noted before the text is written, because size() then moves past
        // it.
        libraries.emplace_back(library, w.size());
        w.cstr(library);
        return libraries.back().second;
    };
    std::size_t library_of[kApiDeclareCount];
    for (std::size_t i = 0; i < kApiDeclareCount; ++i) {
        name_at[i] = w.size();
        w.cstr(kDeclarations[i].name);
        library_of[i] = library_at(kDeclarations[i].library);
    }
    while (w.size() % 2) w.u8(0);
    Block block;
    // The padding before this makes the table start at an even offset.
    block.table = w.size();
    for (std::size_t i = 0; i < kApiDeclareCount; ++i) {
        const Declaration& d = kDeclarations[i];
        // Distances count back from the start of this entry. The texts were written earlier, so
        // the subtractions below cannot go under zero.
        const std::size_t entry = w.size();
        std::uint16_t count = 0;
        while (count < d.arguments.size() && d.arguments[count]) ++count;
        // An entry takes 4+2+2+2 bytes here, 6*4 for the arguments and 4+2+2 at the end, 42 in
        // all. APIGETFUNCTIONDECLARE steps by kApiDeclareSize, so a field added here must be
        // counted there too.
        w.u32(static_cast<std::uint32_t>(entry - name_at[i])).u16(count).u16(d.result).u16(0);
        // Unused argument slots are written as well, which keeps the entries equally long whatever
        // their count.
        for (std::uint16_t type : d.arguments) w.u16(type).u16(0);
        w.u32(static_cast<std::uint32_t>(entry - library_of[i])).u16(d.ordinal).u16(d.flags);
    }
    block.bytes = w.take();
    return block;
}

// Built on the first call; the language makes concurrent first calls wait for one build. If the
// build throws, the next call tries again.
const Block& TheBlock() {
    static const Block block = BuildBlock();
    return block;
}

}  // namespace
}  // namespace merok::api

extern "C" {

std::uint16_t APICOUNT() {
    return static_cast<std::uint16_t>(kApiDeclareCount);
}

// The pointer leads into the shared block, so the caller must not free it. The names lie before
// the entry: subtracting a distance field from the entry's address gives the text.
const std::uint8_t* APIGETFUNCTIONDECLARE(std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kApiDeclareCount) return nullptr;
    try {
        const merok::api::Block& block = merok::api::TheBlock();
        return block.bytes.data() + block.table + kApiDeclareSize * static_cast<std::size_t>(index);
    } catch (...) {
        // A failed allocation during the build gives the same null as an index out of range, and
        // no exception leaves the C interface.
        return nullptr;
    }
}
}
