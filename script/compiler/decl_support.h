// What the declaration actions share: the state they reach through the compile context, their
// error reports and scope tests, and the declaring of variable items and new symbols.
#pragma once

#include <cstdint>

#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"

namespace merok::script::decl {

inline ModuleBlock& Sym(CompileContext& ctx) {
    return ctx.module->symbols;
}

inline DeclarationState& D(CompileContext& ctx) {
    return ctx.decls;
}

inline std::uint16_t NameOfId(ParseNode* id) {
    return id ? static_cast<std::uint16_t>(id->value) : kNoName;
}

inline std::uint16_t HashOfId(ParseNode* id) {
    return id ? id->hashOrLine : 0;
}

inline bool HasSuffix(ParseNode* id) {
    return id && id->suffixOrLine != 7;
}

inline void Report(std::uint16_t id, std::uint16_t name, CompileContext& ctx) {
    ReportNamed(id, name, kSeverityError, ctx);
}

inline void ReportPlain(std::uint16_t id, CompileContext& ctx) {
    ReportCompileError(id, nullptr, kSeverityError, ctx);
}

inline bool AtModuleLevel(const CompileContext& ctx) {
    return ctx.scopeFlags == kScopeModule;
}

inline bool InProcedure(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeProcedure) != 0;
}

inline bool InClass(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeClass) != 0 && !InProcedure(ctx);
}

inline bool InType(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeType) != 0;
}

// The element size of a declared variable.
inline std::uint16_t ElementSize(const TypeRecord& t, std::uint16_t scalar) {
    if (t.typeWord & kTwList) return 4;
    if (t.typeWord & (kTwClass | kTwHostClass)) return 4;
    return scalar;
}

enum class VarRole { Plain, Parameter };

// Whether a named type may be used by a PUBLIC declaration: PUBLIC itself or another module's.
bool PublicOrReference(std::uint16_t typeSymbol, CompileContext& ctx);

// A new symbol record of size bytes: chained into table by its hash and named.
std::uint16_t NewSymbol(std::uint16_t size, std::uint8_t kind, std::uint8_t flags,
                        std::uint16_t name, std::uint16_t hash, TableRef table,
                        CompileContext& ctx);

// Type of a name and an As clause that do not stand in a declaration item of their own (a
// FUNCTION or PROPERTY header, a REDIM item): a stand-in item of the given shape.
TypeRecord TypeOfParts(const ParseNode& id, std::int16_t shapeKind, ParseNode* typeNode,
                       bool takeDefault, CompileContext& ctx);

// Declares one variable item (VARDCL, ByValArgItem or CONSTRUCTOR node); answers the
// symbol, or 0 when the declaration ended.
std::uint16_t DeclareVariable(ParseNode* item, VarRole role, CompileContext& ctx);

}  // namespace merok::script::decl
