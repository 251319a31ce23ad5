// USE links between modules and the search for PUBLIC names through them.
//
// UseEntry (14 bytes in the using module's symbol block, newest first in its USE list):
//   u16 next entry, u16 name-pool offset of the used module's name, u32 used module (its id,
//   0 until linked), u32 next module that uses the same module (id), u16 that module's entry.
// The chain that starts at the used module's first-user fields and runs through the last two
// fields lists every module that uses it.
#pragma once

#include "script/core/module_image.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace merok::script {

inline constexpr int kUseEntrySize = 14;
inline constexpr int kUseEntryNext = 0;
inline constexpr int kUseEntryName = 2;
inline constexpr int kUseEntryModule = 4;
inline constexpr int kUseEntryNextUser = 8;
inline constexpr int kUseEntryNextUserEntry = 12;

std::uint16_t FindUseEntry(std::uint16_t name_offset, const ScriptModule& module);
std::uint16_t FindOrAddUseEntry(std::uint16_t name_offset, ScriptModule& module);
// The using module's entry for the used module, now linked and chained into the used
// module's users list.
std::uint16_t AddUseLink(ScriptModule& used, ScriptModule& user);
// Unchains the user from the used module's users list.
void RemoveUser(ScriptModule& user, ScriptModule& used);
// Every user's entry for this module loses its module and users links, and the references
// the user resolved through it are cleared.
void DropUsers(ScriptModule& module);
// Every linked entry of this module is unchained from its used module and unlinked.
void DropUsedLinks(ScriptModule& module);
// Reference records of tables 1 and 3 carry a prefix {u16 use entry, u16 resolved offset}
// just before their head; those made through the entry become unresolved.
void ClearReferencesThrough(std::uint16_t entry, ScriptModule& module);
// One reference record unresolved (a class reference with its member references).
void ClearReference(std::uint16_t rec, ScriptModule& module);

// Search flags.
inline constexpr std::uint16_t kSearchTypes = 0x0001;  // table 2 instead of table 0
inline constexpr std::uint16_t kSearchMakeKnown =
    0x0010;  // make the hit known in the asking module
inline constexpr std::uint16_t kSearchSelf = 0x0100;
inline constexpr std::uint16_t kSearchUses = 0x0200;     // and, recursively, the USE list
inline constexpr std::uint16_t kSearchVisible = 0x0400;  // then the session's visible modules

struct NameQuery {
    ScriptModule* module = nullptr;  // on entry the module to skip; on success where found
    std::uint16_t offset = 0;        // the record found
    std::string_view name;
    std::uint16_t hash = 0;
    std::uint16_t flags = 0;
};

// 1 when a PUBLIC record of the name was found (query filled in), else 0.
int SearchModuleForName(NameQuery& query, ScriptModule& module);

// Makes a symbol found in another module known in the asking module and answers its offset
// there; supplied by the linker for kSearchMakeKnown.
using MakeKnownProc = std::function<std::uint16_t(ScriptModule& asking, ScriptModule& defining,
                                                  std::uint16_t symbol, const NameQuery& query)>;

// The symbol offset of a PUBLIC name, or 0. found_in receives the module where it was found.
std::uint16_t FindNameInUseGraph(std::string_view name, std::uint16_t flags, ScriptModule& module,
                                 const MakeKnownProc& make_known = {},
                                 ScriptModule** found_in = nullptr);

// Whether linking b under a's USE would give one PUBLIC name two meanings.
bool HasPublicNameClash(ScriptModule& a, ScriptModule& b);

}  // namespace merok::script
