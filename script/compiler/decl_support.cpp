#include "script/compiler/decl_support.h"

#include "script/compiler/node_kinds.h"

namespace merok::script::decl {

// Whether a named type may be used by a PUBLIC declaration: PUBLIC itself or another module's.
bool PublicOrReference(std::uint16_t typeSymbol, CompileContext& ctx) {
    if (typeSymbol == 0) return true;
    const std::uint8_t f = SymbolFlags(*ctx.module, typeSymbol);
    return (f & (kFlPublic | kSymFlagReference)) != 0 ||
           SymbolKind(*ctx.module, typeSymbol) == kSymHostClass;
}

std::uint16_t NewSymbol(std::uint16_t size, std::uint8_t kind, std::uint8_t flags,
                        std::uint16_t name, std::uint16_t hash, TableRef table,
                        CompileContext& ctx) {
    const std::uint16_t rec = ReserveSymbolSpace(size, *ctx.module);
    AddSymbolRecord(*ctx.module, rec, hash, kind, flags, table);
    SetSymbolName(*ctx.module, rec, name);
    return rec;
}

// Type of a name and an As clause that do not stand in a declaration item of their own (a
// FUNCTION or PROPERTY header, a REDIM item): a stand-in item of the given shape.
TypeRecord TypeOfParts(const ParseNode& id, std::int16_t shapeKind, ParseNode* typeNode,
                       bool takeDefault, CompileContext& ctx) {
    ParseNode shape{};
    shape.kind = shapeKind;
    shape.next = typeNode;
    ParseNode idCopy = id;
    idCopy.next = &shape;
    idCopy.firstChild = nullptr;
    ParseNode item{};
    item.kind = Node_VARDCL;
    item.firstChild = &idCopy;
    TypeRecord t;
    ParseTypeClause(&item, t, takeDefault, ctx);
    return t;
}

}  // namespace merok::script::decl
