// Semantic actions of references to members (the table is in semantic_actions.cpp) and the
// class an object-typed symbol names, which they share with the code generator.
#pragma once

#include <cstdint>

namespace merok::script {

struct CompileContext;
inline namespace image {
struct ScriptModule;
}

// The class or TYPE symbol (in module) whose instance a symbol holds or answers: a variable's
// named type, a FUNCTION's or PROPERTY's result class, a product property's class, a product
// method's or registered procedure's result class, a product class itself (named with an
// argument it is one of its objects); a class given by id is found through the session's
// class-id table. 0 when the symbol is not of an object or record type.
std::uint16_t ClassOfSymbol(ScriptModule& module, std::uint16_t symbol);

void ActObjectBeforeDot(CompileContext& ctx);  // 84: the object's class becomes the member context
void ActMeBeforeDot(CompileContext& ctx);  // 76: ME. : the current class; the value becomes a MEREF
void ActLeadingDot(CompileContext& ctx);   // 82: a leading '.': the session's default class
void ActParentMember(CompileContext& ctx);    // 70: Class.. : the value becomes a DotDotRef
void ActEndOfReference(CompileContext& ctx);  // 74: the member context ends with the reference

}  // namespace merok::script
