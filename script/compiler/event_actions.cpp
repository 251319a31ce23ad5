/*
 * Checks an ON EVENT statement as it is parsed and records the outcome in its nodes. The source is
 * settled first, because its class decides which event names are valid, and the event's record in
 * turn decides which handler fits. A failed check ends the work at once, so the nodes keep only
 * what was settled before it.
 */
#include "script/compiler/event_actions.h"

#include <string>

#include "script/compiler/class_members.h"
#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/core/host_class_layout.h"
#include "script/core/symbol_records.h"

namespace merok::script {

namespace {

// The upper-cased name of an identifier node, without its suffix.
std::string NameOf(ParseNode* id, CompileContext& ctx) {
    std::string text(NodeText(*id, ctx.pool));
    // Brackets come off before the scan, so [Name] and Name give the same text.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    int suffix = 7;
    text.resize(ScanNameLength(text, suffix, ctx));
    // Only ASCII letters are raised; other bytes stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The product class of the event source: a bracketed named object's class is the session's
// default class; a variable (or an element of an array of them) must be of a product class.
std::uint16_t SourceClass(ParseNode* source, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    if (source->kind == Node_PRODUCTREF)
        return ctx.session != nullptr ? ctx.session->DefaultClassSymbol(m) : 0;
    ParseNode* id = source->kind == Node_REF ? FirstChild(source) : nullptr;
    const std::string name = id ? NameOf(id, ctx) : std::string(NodeText(*source, ctx.pool));
    bool inScope = false;
    const std::uint16_t s = id ? FindDeclaredName(name, false, inScope, ctx) : 0;
    // An unknown name or a symbol that is not a variable leaves the type word 0, which the host
    // class test below then reports.
    const std::uint16_t tw =
        s != 0 && SymbolKind(m, s) == kSymVariable ? m.symbols.u16(s + sym::kTypeWord) : 0;
    // An array or list must be followed by a subscript or tag, since the event source is one
    // object and not the whole container. A plain variable passes as it stands.
    const bool element = (tw & kTwArray) ? NextSibling(id) != nullptr
                                         : !(tw & kTwList) || NextSibling(id) != nullptr;
    if (!(tw & kTwHostClass) || !element) {
        ReportText(kCompileNotProductInstance, name, kSeverityError, ctx);
        return 0;
    }
    return m.symbols.u16(s + sym::kSecondWord);
}

}  // namespace

void ActOnEvent(CompileContext& ctx) {
    ParseNode* node = ctx.actionValue;
    if (node == nullptr) return;
    // Stored ahead of every check, so the node carries the production's parameter even when there
    // is no module or an error follows.
    node->flags = static_cast<std::uint16_t>(ProductionParameter(ctx));
    if (ctx.module == nullptr) return;
    // Refused directly in a class body, but allowed inside a procedure of the class, where both
    // scope flags are set.
    if ((ctx.scopeFlags & kScopeClass) && !(ctx.scopeFlags & kScopeProcedure)) {
        ReportText(kCompileIllegalInClass, "ON EVENT", kSeverityError, ctx);
        return;
    }
    ScriptModule& m = *ctx.module;
    ParseNode* event = FirstChild(node);
    ParseNode* source = NextSibling(event);
    ParseNode* handler = NextSibling(source);
    if (event == nullptr || source == nullptr) return;
    const std::uint16_t cls = SourceClass(source, ctx);
    if (cls == 0) return;
    const std::string eventName = NameOf(event, ctx);
    std::uint16_t record = 0;
    const int id = FindClassEvent(cls, eventName, record, m);
    // Only a negative result means that the class lacks the event; 0 is a valid id.
    if (id < 0) {
        ReportText(kCompileNotEventName, eventName, kSeverityError, ctx);
        return;
    }
    event->flags = static_cast<std::uint16_t>(id);
    // A statement without a handler is complete here, with the event id already stored.
    if (handler == nullptr) return;
    const std::string handlerName = NameOf(handler, ctx);
    bool inScope = false;
    const std::uint16_t sub = FindDeclaredName(handlerName, false, inScope, ctx);
    if (sub == 0 || SymbolKind(m, sub) != kSymSub) {
        ReportText(kCompileHandlerNotSub, handlerName, kSeverityError, ctx);
        return;
    }
    ClassSymbol resolved;
    // A nonzero result is itself the error number to report against the handler's name.
    if (const std::uint16_t err =
            CheckEventHandler(ClassSymbol{&m, cls}, ClassSymbol{&m, sub}, record, resolved)) {
        ReportText(err, handlerName, kSeverityError, ctx);
        return;
    }
    // Set only once the SUB has passed the check against the event's record.
    handler->value = sub;
}

}  // namespace merok::script
