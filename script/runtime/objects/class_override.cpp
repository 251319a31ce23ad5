/*
 * Climbs from the object's class through its parents until one supplies the called member, so the
 * override nearest the object wins.
 */
#include "script/runtime/objects/class_override.h"

#include <string>

#include "script/core/linker.h"
#include "script/core/name_pool.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"

namespace merok::script {

bool FindClassOverride(ScriptModule*& m, std::uint16_t& member, ScriptModule& object_module,
                       std::uint16_t object_class) {
    ScriptModule* rm = m;
    const std::uint16_t r = member;
    const std::uint16_t owner = rm->symbols.u16(r + sym::kOwnerClass);
    if (&object_module == rm && object_class == owner) return true;
    const std::uint8_t kind = SymbolKind(*rm, r);
    // Each module has its own name pool, so the name is carried as text and looked up again in
    // each class's module.
    const std::string name(NameAt(rm->names, SymbolName(*rm, r)));
    const std::uint16_t hash = HashName(name);
    // A PROPERTY record pair: a call names its first or its second half.
    bool first = true;
    if (kind == kSymProperty) {
        const std::uint16_t found =
            FindSymbol(*rm, hash, SymbolName(*rm, r),
                       TableRef::InBlock(static_cast<std::uint16_t>(owner + sym::kMemberTable)));
        // The lookup yields the pair's start; any other r means the second half, kProcedureSize
        // further on.
        first = found == r;
    }
    ScriptModule* cm = &object_module;
    std::uint16_t cls = object_class;
    // The step limit ends a parent chain that loops, which then counts as not found.
    for (std::uint32_t guard = 0; cm && cls && guard < 1024; ++guard) {
        // Offsets mean nothing without their module, so resolving a reference moves cm and cls
        // together.
        if (SymbolFlags(*cm, cls) & kSymFlagReference) {
            ScriptModule* found = cm;
            cls = ResolveExternalName(cls, found, *cm);
            cm = found;
            if (!cm || !cls) break;
        }
        // No class below the owner overrode the member, so m and member stay as passed.
        if (cm == rm && cls == owner) return true;
        const std::uint16_t off = FindName(name, cm->names);
        if (off != kNoName) {
            const std::uint16_t p =
                FindSymbol(*cm, hash, off,
                           TableRef::InBlock(static_cast<std::uint16_t>(cls + sym::kMemberTable)));
            if (p && SymbolKind(*cm, p) == kind && !(SymbolFlags(*cm, p) & kSymFlagReference)) {
                const std::uint16_t half =
                    first ? p : static_cast<std::uint16_t>(p + sym::kProcedureSize);
                // A class that declares just one property half inherits the other: the climb
                // continues when the needed half lacks kFlDeclared.
                if (kind != kSymProperty || (SymbolFlags(*cm, half) & kFlDeclared)) {
                    m = cm;
                    member = half;
                    return true;
                }
            }
        }
        cls = cm->symbols.u16(cls + sym::kParentClass);
    }
    m = nullptr;
    member = 0;
    return false;
}

}  // namespace merok::script
