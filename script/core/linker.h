// The linker: symbols of other modules made known in a using module (copies of constants,
// types imported as reference records, reference records of variables and procedures), and
// the lazy binding of a reference to its defining symbol with the kind and type checks.
//
// A reference record has a 4-byte prefix before its head: u16 UseEntry of the defining
// module, u16 offset of the defining symbol (0 until resolved). docs/declarations.md draws
// the records.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/core/symbol_table.h"
#include "script/core/use_graph.h"
#include "script/core/values/run_error.h"

namespace merok::script {

// Record sizes of references, prefix included.
inline constexpr std::uint16_t kVariableRefSize = 14;
inline constexpr std::uint16_t kTypedVariableRefSize = 18;
inline constexpr std::uint16_t kArrayVariableRefSize = 32;
inline constexpr std::uint16_t kProcedureRefBase = 78;  // plus 2 per parameter and per named type
inline constexpr std::uint16_t kPropertyRefSize = 162;
inline constexpr std::uint16_t kTypeRefSize = 76;
inline constexpr std::uint16_t kClassRefSize = 84;
// Fields of references, from the head.
inline constexpr std::size_t kRefImported = 12;    // variable: the named type made known here
inline constexpr std::size_t kRefDimensions = 14;  // array variable: dimension count
inline constexpr std::size_t kRefTypeList = 72;    // procedure: result, then parameter type words
inline constexpr std::size_t kRefGetHalf = 12;     // property: resolved halves
inline constexpr std::size_t kRefSetHalf = 14;

// Makes a symbol of `defining` known in `asking` and answers its offset there: a constant
// copied whole into table 0, a TYPE or CLASS imported into table 3, a product class copied
// into table 2, a variable or procedure as a resolved reference in table 1.
std::uint16_t MakeReferenceSymbol(ScriptModule& asking, ScriptModule& defining,
                                  std::uint16_t symbol);
// A member of a CLASS of `defining` made known in `asking` as a member reference (flags
// 0x40 | 3, PUBLIC kept) in the member table of owner, the class reference that names the
// member's class; the prefix holds owner and the member's offset.
std::uint16_t MakeMemberReference(ScriptModule& asking, ScriptModule& defining,
                                  std::uint16_t member, std::uint16_t owner);
// A kind-15 or kind-18 record of source copied into table of module, with its alias name
// and the class references of its compact type list rewritten for module.
std::uint16_t CopyRegisteredProcedure(const ScriptModule& source, std::uint16_t symbol,
                                      ScriptModule& module, TableRef table);
// Words of a compact type list of count entries at list (second words included).
std::uint16_t TypeListWords(std::uint16_t count, const ModuleBlock& block, std::uint32_t list);
// Copies words type-list words from source to dest (module's block) at to, re-importing the
// class and type symbols that follow their type words.
void CopyTypeList(ModuleBlock& dest, std::uint32_t to, const ScriptModule& source,
                  std::uint32_t from, std::uint16_t words, ScriptModule& module);
// The same, in the form the USE-graph search calls for a hit.
std::uint16_t MakeKnownByLinker(ScriptModule& asking, ScriptModule& defining, std::uint16_t symbol,
                                const NameQuery& query);
// A TYPE, CLASS or product class of another module made known here (see linker.cpp).
std::uint16_t ImportSymbol(ScriptModule& asking, ScriptModule& defining, std::uint16_t symbol);

// The defining symbol of the reference at `symbol` (flag 0x40); its module goes to found.
// Raises run-time error 150, 151 or 152 with the name as insert.
std::uint16_t ResolveExternalName(std::uint16_t symbol, ScriptModule*& found, ScriptModule& module);

// The used module of a UseEntry, linked by name when it is not linked yet; 150 when none.
ScriptModule& GetUsedModule(std::uint16_t entry, ScriptModule& module);

// Copies the event list that starts at first in source into module, names translated, in the
// same order; answers the new list's head.
std::uint16_t CopyEventList(const ScriptModule& source, std::uint16_t first, ScriptModule& module);

// Whether two named types (TYPE, CLASS or product class symbols) are the same type.
bool SameNamedType(ScriptModule& ma, std::uint16_t a, ScriptModule& mb, std::uint16_t b);

// The same name's offset in module's pool, added when missing; 0 and 0xFFFF stay.
std::uint16_t TranslateName(const ScriptModule& source, std::uint16_t nameOffset,
                            ScriptModule& module);

// After a module was read from a file: no users, no linked entries, every reference of
// tables 1 and 3 unresolved, every library handle cleared.
void ResetModuleLinks(ScriptModule& module);

}  // namespace merok::script
