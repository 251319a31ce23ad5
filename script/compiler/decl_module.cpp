// Module-level declarations: the start of module level and of a new section, DEFtype, OPTION
// and USE.
#include "script/compiler/decl_actions.h"

#include <algorithm>
#include <string>

#include "script/compiler/compile_context.h"
#include "script/compiler/compile_driver.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/decl_support.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"
#include "script/core/script_module.h"
#include "script/core/use_graph.h"

namespace merok::script {

using namespace decl;

// Assigns scopeFlags outright instead of clearing single bits, so class and procedure scope both
// end here. Both flag sets restart from moduleDefault, which OPTION PUBLIC changes to kFlPublic.
void ActModuleLevel(CompileContext& ctx) {  // 85
    DeclarationState& d = D(ctx);
    ctx.scopeFlags = kScopeModule;
    d.declaring = 0;
    d.flags = d.statementFlags = d.moduleDefault;
}

// Beyond the module-level reset, forgets the current class or type and its member names, which
// ActModuleLevel alone leaves in place.
void ActEndSection(CompileContext& ctx) {  // 68
    ActModuleLevel(ctx);
    D(ctx).current = 0;
    ClearMemberNames(ctx);
}

// Kept in the declaration state because the type is needed only once the ranges are complete;
// ActDeftype reads it from there.
void ActDeftypeKeyword(CompileContext& ctx) {  // 87
    D(ctx).deftypeKeyword = static_cast<std::uint8_t>(ProductionParameter(ctx));
}

// A range end must be exactly one character: "AB" has size 2 and is reported here. The rangeBad
// mark then makes ActDeftype enter nothing for the whole statement.
void ActRangeLetter(CompileContext& ctx) {  // 39
    ParseNode* node = ctx.actionValue;
    if (node != nullptr && NodeText(*node, ctx.pool).size() != 1) {
        ReportPlain(kCompileIllegalRange, ctx);
        D(ctx).rangeBad = true;
    }
}

void ActDeftype(CompileContext& ctx) {  // 9
    DeclarationState& d = D(ctx);
    // Taken and cleared before any return, so a bad letter in one DEFtype cannot spoil the next.
    const bool bad = d.rangeBad;
    d.rangeBad = false;
    if (ctx.module == nullptr) return;
    if (!AtModuleLevel(ctx)) {
        ReportPlain(kCompileInsideSubprogram, ctx);
        return;
    }
    // Only reported: the ranges are still entered, so later names get the types the script asked
    // for.
    if (d.forbidsDeftype) ReportPlain(kCompileDeftypeAfterDeclaration, ctx);
    const std::uint8_t dt = d.deftypeKeyword;
    d.flags = d.moduleDefault;
    ParseNode* ranges = ctx.actionValue ? ctx.actionValue->firstChild : nullptr;
    if (ranges == nullptr) {
        ReportPlain(kCompileIllegalRange, ctx);
        return;
    }
    if (bad) return;
    for (ParseNode* r = ranges; r != nullptr; r = r->next) {
        // A single letter is a range of one: with no second node, both ends are the same.
        ParseNode* a = FirstChild(r);
        ParseNode* b = NextSibling(a) ? NextSibling(a) : a;
        auto letter = [&](ParseNode* n) {
            std::string_view t = NodeText(*n, ctx.pool);
            // Letters are compared in upper case, and an empty text counts as A.
            char c = t.empty() ? 'A' : t[0];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return c;
        };
        char lo = letter(a), hi = letter(b);
        // A reversed range is accepted: Z-A becomes A-Z.
        if (lo > hi) std::swap(lo, hi);
        // After the swap these two tests cover both ends: the digit 1 sorts below A, an underscore
        // above Z. Ranges of this statement already entered stay entered.
        if (lo < 'A' || hi > 'Z') {
            ReportPlain(kCompileIllegalRange, ctx);
            return;
        }
        // A filled kDeftypeAll slot means that all letters are taken, so whatever range follows is
        // a duplicate.
        if (d.deftype[kDeftypeAll] != kDtNoResult) {
            ReportPlain(kCompileDuplicateRange, ctx);
            return;
        }
        // The full range is stored only in the kDeftypeAll slot. The loop still visits the 26
        // letters, but just to report those set earlier: after A-C, a range A-Z gives three
        // duplicate errors.
        if (lo == 'A' && hi == 'Z') d.deftype[kDeftypeAll] = dt;
        for (char c = lo; c <= hi; ++c) {
            std::uint8_t& e = d.deftype[static_cast<std::size_t>(c - 'A')];
            if (e != kDtNoResult)
                ReportPlain(kCompileDuplicateRange, ctx);
            else if (!(lo == 'A' && hi == 'Z'))
                e = dt;
        }
    }
}

void ActOption(CompileContext& ctx) {  // 79
    if (ctx.module == nullptr) return;
    DeclarationState& d = D(ctx);
    if (!AtModuleLevel(ctx)) {
        ReportPlain(kCompileInsideSubprogram, ctx);
        return;
    }
    std::uint8_t code = 0;
    switch (ctx.lastShifted) {
        case TokIntegerconst:
            // Stands for either base for now; the value itself is read further down.
            code = kOptBase0;
            break;
        case TokDeclare:
            code = kOptDeclare;
            break;
        case TokBinary:
            code = kOptCompareBinary;
            break;
        case TokNocase:
            code = kOptCompareNocase;
            break;
        case TokPublic:
            code = kOptPublic;
            break;
        default:
            return;
    }
    // The bits that exclude each other: the two bases form one group, the two compare modes
    // another, and the rest stand alone. OPTION BASE 1 after OPTION BASE 0 is thus caught as a
    // duplicate.
    const std::uint8_t group = code == kOptBase0 ? (kOptBase0 | kOptBase1)
                               : code == kOptCompareBinary || code == kOptCompareNocase
                                   ? (kOptCompareBinary | kOptCompareNocase)
                                   : code;
    if (d.options & group) ReportPlain(kCompileDuplicateOption, ctx);
    switch (code) {
        case kOptPublic:
            if (ctx.module->state_flags & kModNoPublic)
                ReportPlain(kCompilePublicNotAllowed, ctx);
            else if (d.anyExplicit)
                ReportPlain(kCompileOptionPublicAfterDeclaration, ctx);
            d.moduleDefault = kFlPublic;
            // Changing moduleDefault alone would take effect only at the next reset of the flags,
            // so the current ones are raised too.
            d.flags |= kFlPublic;
            d.statementFlags |= kFlPublic;
            d.options |= code;
            break;
        case kOptBase0: {
            if (d.arrayDeclared) {
                ReportPlain(kCompileOptionBaseAfterArray, ctx);
                break;
            }
            // A nonzero answer from ConstantIntegerValue is a failure; apart from that only 0 and
            // 1 pass.
            std::int16_t v = -1;
            if (ConstantIntegerValue(ctx.actionValue, v, ctx) != 0 || (v != 0 && v != 1)) {
                ReportPlain(kCompileIllegalOptionBase, ctx);
                break;
            }
            d.options |= v == 0 ? kOptBase0 : kOptBase1;
            break;
        }
        case kOptDeclare:
            if (d.implicitDecl) ReportPlain(kCompileOptionDeclareAfterImplicit, ctx);
            d.options |= code;
            break;
        default:
            // Only the two compare codes get here. The stored mode is computed from the numeric
            // value of the option bit, so renumbering those bits changes the mode.
            ctx.module->text_compare_mode = static_cast<std::uint8_t>(code / 8 - 1);
            d.options |= code;
            break;
    }
}

void ActUse(CompileContext& ctx) {  // 63
    if (ctx.module == nullptr) return;
    // Neither error stops the action: the flag below is set in every case that has a module.
    if (!AtModuleLevel(ctx))
        ReportPlain(kCompileInsideSubprogram, ctx);
    else if (D(ctx).implicitDecl)
        ReportPlain(kCompileUseAfterDeclaration, ctx);
    // The statement runs as soon as it is generated: it loads and links the used module, whose
    // names the rest of the compilation may need.
    ctx.immediateFlags |= 1;
}

}  // namespace merok::script
