// The member context of a name after '.', ME. or '..': the class whose members it names. The
// code generator resolves and checks the member itself when the statement is generated; the
// parser needs the context earlier, so that the scanner tells a member SUB call
// ("obj.Method 3") from an assignment.
#include "script/compiler/reference_actions.h"

#include <string>

#include "script/compiler/class_members.h"
#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/core/host_class_layout.h"

namespace merok::script {

std::uint16_t ClassOfSymbol(ScriptModule& m, std::uint16_t s) {
    if (s == 0) return 0;
    if (SymbolKind(m, s) == kSymHostClass) return s;  // Class("name"): an object of the class
    const std::uint16_t tw = m.symbols.u16(s + sym::kTypeWord);
    if (!(tw & kTwNamedMask)) return 0;
    std::uint16_t second = 0;
    switch (SymbolKind(m, s)) {
        case kSymVariable:
        case kSymAlias:
            second = m.symbols.u16(s + sym::kSecondWord);
            break;
        case kSymFunction:
        case kSymProperty:
            second = m.symbols.u16(s + sym::kResultSecond);
            break;
        case kSymHostProperty:
            second = m.symbols.u16(s + hostprop::kSecond);
            break;
        case kSymExternal:
        case kSymHostMethod: {
            TypeEntry e;
            if (!TypeListEntry(m, s, 0, e)) return 0;
            second = e.second;
            break;
        }
        default:
            return 0;
    }
    if (tw & kTwClassId) {
        const ClassSymbol c = FindClassById(second, m);
        return c.module == &m ? c.symbol : 0;
    }
    return second;
}

namespace {

std::string UpperName(ParseNode* id, CompileContext& ctx) {
    std::string text(NodeText(*id, ctx.pool));
    int suffix = 7;
    const std::uint16_t len = ScanNameLength(text, suffix, ctx);
    text.resize(len);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::uint16_t DefaultClass(CompileContext& ctx) {
    return ctx.session != nullptr && ctx.module != nullptr
               ? ctx.session->DefaultClassSymbol(*ctx.module)
               : 0;
}

// The symbol a reference names as far as the declarations know it now (no implicit
// declaration: that waits for the code generator).
std::uint16_t ParsedSymbol(ParseNode* ref, CompileContext& ctx);

std::uint16_t ParsedClass(ParseNode* ref, CompileContext& ctx) {
    if (ref == nullptr || ctx.module == nullptr) return 0;  // parsing without a module
    switch (ref->kind) {
        case Node_MEREF:
            return ctx.decls.current;
        case Node_PRODUCTREF:
            if (ParseNode* member = NextSibling(FirstChild(ref)))
                return ClassOfSymbol(*ctx.module, ParsedSymbol(member, ctx));
            return DefaultClass(ctx);
        default:
            return ClassOfSymbol(*ctx.module, ParsedSymbol(ref, ctx));
    }
}

std::uint16_t ParsedSymbol(ParseNode* ref, CompileContext& ctx) {
    if (ref == nullptr || ctx.module == nullptr) return 0;
    if (ref->kind == Node_REF) {
        if (ref->value == 0) {
            ParseNode* id = FirstChild(ref);
            if (id == nullptr) return 0;
            bool inScope = false;
            ref->value = FindDeclaredName(UpperName(id, ctx), false, inScope, ctx);
        }
        return static_cast<std::uint16_t>(ref->value);
    }
    if (ref->kind == Node_DOTREF) {
        ParseNode* member = ref->firstChild;
        while (member != nullptr && member->next != nullptr) member = member->next;
        ParseNode* object = FirstChild(ref) != member ? FirstChild(ref) : nullptr;
        const std::uint16_t cls = object ? ParsedClass(object, ctx) : DefaultClass(ctx);
        if (cls == 0 || member == nullptr || member->kind != Node_REF ||
            FirstChild(member) == nullptr)
            return 0;
        const ClassSymbol hit =
            FindClassMember(cls, UpperName(FirstChild(member), ctx), true, *ctx.module);
        return hit.module == ctx.module ? hit.symbol : 0;
    }
    return 0;
}

void SetContext(CompileContext& ctx, std::uint16_t cls, bool ofDefault) {
    ctx.memberClass = cls;
    ctx.memberOfDefault = ofDefault;
}

// Replaces the production's value (the top of the value stack) with a node of that kind
// holding the old value as its child.
void Wrap(CompileContext& ctx, std::int16_t kind) {
    ParseNode* node = AllocNode(ctx.pool);
    node->kind = kind;
    node->firstChild = ctx.actionValue;
    if (!ctx.valueStack.empty()) ctx.valueStack.back() = node;
    ctx.actionValue = node;
}

}  // namespace

void ActObjectBeforeDot(CompileContext& ctx) {  // 84
    // A chain of members is resolved, typed and compiled member by member, each on the one
    // before it; one deeper than the parser's own stack is refused as that stack's overflow is.
    int depth = 0;
    for (ParseNode* p = ctx.actionValue; p != nullptr && p->kind == Node_DOTREF;
         p = p->firstChild != nullptr && p->firstChild->next != nullptr ? p->firstChild : nullptr)
        if (++depth >= kStateStackLimit)
            ReportCompileError(kCompileStackOverflow, TokenShownInError(ctx).c_str(), kSeverityFatal,
                               ctx);
    SetContext(ctx, ParsedClass(ctx.actionValue, ctx), false);
}

void ActMeBeforeDot(CompileContext& ctx) {  // 76
    SetContext(ctx, ctx.decls.current, false);
    ParseNode* me = AllocNode(ctx.pool);
    me->kind = Node_MEREF;
    if (!ctx.valueStack.empty()) ctx.valueStack.back() = me;
    ctx.actionValue = me;
}

void ActLeadingDot(CompileContext& ctx) {  // 82
    SetContext(ctx, 0, true);
}

void ActParentMember(CompileContext& ctx) {  // 70
    ParseNode* cls = ctx.actionValue;
    SetContext(
        ctx,
        cls != nullptr && cls->kind == Node_CORTNAME ? static_cast<std::uint16_t>(cls->value) : 0,
        false);
    Wrap(ctx, Node_DotDotRef);
}

void ActEndOfReference(CompileContext& ctx) {  // 74
    SetContext(ctx, 0, false);
}

}  // namespace merok::script
