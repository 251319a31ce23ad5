// The code generator's object references and calls: members through an object value (obj.x,
// ME.x, [name].x, a leading '.'), members of Me by name, parent members written with '..',
// method and procedure frames, argument binding for script, imported, registered and
// product procedures, ME and product objects by name.
//
// A member REF under a DOTREF gets its member symbol when the DOTREF is first resolved (the
// DOTREF's flags remember that it was, so an error is reported once however often the
// expression is typed); it never goes through the plain name lookup.
#include <cstring>
#include <string>

#include "script/compiler/class_members.h"
#include "script/compiler/emitter.h"
#include "script/compiler/reference_actions.h"
#include "script/core/host_class_layout.h"
#include "script/core/linker.h"
#include "script/core/script_module.h"
#include "zsi.h"

namespace merok::script::codegen {

namespace {

constexpr std::uint16_t kResolvedMember = 0x4000;  // DOTREF flags: its member was looked up
constexpr std::uint16_t kAnyParameter = 0x8708;    // a registered procedure's ANY parameter

constexpr std::uint16_t kProductConstantAsked = 0x4000,
                        kProductConstantKnown = 0x2000;  // PCONST flags

bool IsReferenceRecord(const ScriptModule& m, std::uint16_t s) {
    return (SymbolFlags(m, s) & kSymFlagReference) != 0;
}

}  // namespace

// ---------------------------------------------------------------- classes

std::uint16_t Emitter::CurrentClass() const {
    if (g_.procedure == 0) return 0;
    return m_.symbols.u16(g_.procedure + sym::kOwnerClass);
}

std::uint16_t Emitter::DefaultClass() {
    return ctx_.session != nullptr ? ctx_.session->DefaultClassSymbol(m_) : 0;
}

// ---------------------------------------------------------------- member references

ParseNode* Emitter::DotMember(ParseNode* dotref) const {
    ParseNode* c = dotref ? dotref->firstChild : nullptr;
    while (c != nullptr && c->next != nullptr) c = c->next;
    return c;
}

ParseNode* Emitter::DotObject(ParseNode* dotref) const {
    ParseNode* first = dotref ? dotref->firstChild : nullptr;
    return first != DotMember(dotref) ? first : nullptr;
}

std::string Emitter::IdName(ParseNode* id) {
    std::string text(NodeText(*id, ctx_.pool));
    int suffix = 7;
    text.resize(ScanNameLength(text, suffix, ctx_));
    return Upper(text);
}

// The class whose members the object part names; errors 40 and 145 for an object part that
// is no instance, 110 for ME outside a class.
std::uint16_t Emitter::ObjectClass(ParseNode* object) {
    if (object == nullptr) return DefaultClass();
    switch (object->kind) {
        case Node_MEREF:
            if (CurrentClass() == 0) ErrorText(kCompileMeOutside, "");
            return CurrentClass();
        case Node_PRODUCTREF:
            return DefaultClass();
        case Node_REF:
        case Node_DOTREF: {
            const std::uint16_t s =
                object->kind == Node_REF ? RefSymbol(object) : MemberSymbol(object);
            if (s == 0) return 0;
            ParseNode* ref = object->kind == Node_REF ? object : DotMember(object);
            const std::uint16_t cls = ClassOfSymbol(m_, s);
            if (IsContainer(s) && !IsElementReference(ref)) {
                ErrorNamed(kCompileWholeContainer, SymbolName(m_, s));
                return 0;
            }
            if (cls == 0) ErrorNamed(kCompileNotInstance, SymbolName(m_, s));
            return cls;
        }
        default:
            ErrorText(kCompileNotInstance, "");
            return 0;
    }
}

std::uint16_t Emitter::MemberSymbol(ParseNode* dotref) {
    if (dotref == nullptr || dotref->kind != Node_DOTREF) return 0;
    if (dotref->flags & kResolvedMember) return static_cast<std::uint16_t>(dotref->value);
    dotref->flags |= kResolvedMember;
    dotref->value = 0;
    ParseNode* object = DotObject(dotref);
    ParseNode* ref = DotMember(dotref);
    if (ref == nullptr || ref->kind != Node_REF || FirstChild(ref) == nullptr) return 0;
    const std::string name = IdName(FirstChild(ref));
    bool privateVisible = false;
    std::uint16_t cls = 0;
    if (object != nullptr && object->kind == Node_DotDotRef) {
        // Class..member: a member of the current class's parent chain, private ones too.
        ParseNode* named = FirstChild(object);
        cls = named ? static_cast<std::uint16_t>(named->value) : 0;
        if (CurrentClass() == 0) {
            ErrorText(kCompileDotDotOutside, "");
            return 0;
        }
        if (cls == 0 || SymbolKind(m_, cls) != kSymClass || !ClassCompatible(cls, CurrentClass())) {
            ErrorText(kCompileNotParent, named ? IdName(named) : "");
            return 0;
        }
        privateVisible = true;
    } else {
        privateVisible = object != nullptr && object->kind == Node_MEREF;
        cls = ObjectClass(object);
        if (cls == 0) {
            if (object == nullptr) ErrorText(kCompileNotMember, name);
            return 0;
        }
    }
    const ClassSymbol hit = FindClassMember(cls, name, true, m_);
    if (!hit || hit.module != &m_) {
        ErrorText(kCompileNotMember, name);
        return 0;
    }
    const std::uint16_t s = hit.symbol;
    const bool ofType = SymbolKind(m_, cls) == kSymType;
    if (!ofType && !privateVisible && !(SymbolFlags(m_, s) & kFlPublic)) {
        ErrorText(kCompileNotPublic, name);
        return 0;
    }
    if (!ofType && (name == "NEW" || name == "DELETE")) {
        ErrorText(kCompileIllegalCall, name);
        return 0;
    }
    if (object != nullptr && object->kind == Node_DotDotRef) {
        const std::uint8_t k = SymbolKind(m_, s);
        if (k != kSymSub && k != kSymFunction && k != kSymProperty) {
            ErrorText(kCompileNotSubprogram, name);
            return 0;
        }
    }
    ref->value = s;
    dotref->value = s;
    return s;
}

// Whether ref names an element of a LIST of records.
bool Emitter::IsRecordListElement(ParseNode* ref) {
    if (ref == nullptr || ref->kind != Node_REF || !IsElementReference(ref)) return false;
    const std::uint16_t s = RefSymbol(ref);
    return (TypeWordOf(s) & kTwList) && (ElementTypeWord(s) & kTwType);
}

// Pushes the object part of a member reference. Of a target (an assignment or a by-reference
// argument), an element of a LIST of records is pushed as a reference, which creates it when
// it is missing; reading a member of a missing element stays an error.
void Emitter::ObjectPart(ParseNode* object, bool ofTarget) {
    if (object == nullptr) return ProductReference(nullptr, DefaultClass());
    switch (object->kind) {
        case Node_MEREF:
            return PushMe();
        case Node_PRODUCTREF:
            return ProductReference(object, DefaultClass());
        case Node_DOTREF:
            return Member(object, ofTarget && IsRecordListElement(DotMember(object)), ofTarget);
        default:
            return Reference(object, ofTarget && IsRecordListElement(object));
    }
}

void Emitter::PushMe() {
    if (CurrentClass() == 0) return ErrorText(kCompileMeOutside, "");
    Op(BC_PUSH_ME);
    Add(1);
}

void Emitter::PushName(std::string_view text) {
    std::uint16_t off = kNoName;
    InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off, m_.names);
    Op(BC_PUSH_STR);
    Word(off);
    Add(1);
}

// A product object by name ([name], or the empty name of a leading '.'), bound through the
// class: the expected one, else the session's default class.
void Emitter::ProductReference(ParseNode* n, std::uint16_t cls) {
    if (cls == 0 || SymbolKind(m_, cls) != kSymHostClass) return Error(kCompileRunTypeMismatch);
    if (n != nullptr && !objectPart_) ReportMemberUse(n, 0, false);
    std::string text;
    if (ParseNode* name = n ? FirstChild(n) : nullptr) {
        text = std::string(NodeText(*name, ctx_.pool));
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            text = text.substr(1, text.size() - 2);
    }
    PushName(text);
    Op(BC_BIND);
    Word(cls);
}

void Emitter::Member(ParseNode* dotref, bool asReference, bool ofTarget) {
    const std::uint16_t s = MemberSymbol(dotref);
    if (s == 0) return;
    ParseNode* object = DotObject(dotref);
    ParseNode* ref = DotMember(dotref);
    if (object != nullptr && object->kind == Node_DotDotRef) {
        // A parent's member on Me: its procedures bound statically.
        const std::uint8_t k = SymbolKind(m_, s);
        if (k == kSymSub || k == kSymFunction || k == kSymProperty)
            return Call(s, RefArgs(ref), SymbolName(m_, s), Via::Parent, asReference);
        return Reference(ref, asReference);
    }
    // A default-class method written with a leading '.': the call takes the class's keyless
    // object when it finds no object (EMPTY) on the stack.
    if (object == nullptr && SymbolKind(m_, s) == kSymHostMethod)
        return Call(s, RefArgs(ref), SymbolName(m_, s), Via::Plain, asReference);
    const int before = g_.depth;
    objectPart_ = true;
    ObjectPart(object, asReference || ofTarget);
    objectPart_ = false;
    if (g_.depth == before) return;  // the object part failed
    ReportMemberUse(object, s, asReference);
    ThroughObject(s, ref, asReference);
}

// A module compiled with flag 8 tells the host of each use of a product object variable, of a
// product member through one, and of a member of a bracketed product object (event 31).
void Emitter::ReportMemberUse(ParseNode* object, std::uint16_t member, bool notValue) {
    if (!(m_.state_flags & kModReportMemberUse)) return;
    const std::uint8_t k = member ? SymbolKind(m_, member) : 0;
    if (member != 0 && k != kSymHostProperty && k != kSymHostMethod) return;
    if (k == kSymHostMethod) notValue = true;  // a call
    if (object != nullptr && object->kind == Node_PRODUCTREF) {
        std::string text;
        if (ParseNode* name = FirstChild(object)) {
            text = std::string(NodeText(*name, ctx_.pool));
            if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
                text = text.substr(1, text.size() - 2);
        }
        return ReportProductMemberUse(g_.procedure, 0, text, member, notValue, m_);
    }
    const std::uint16_t var = object && object->kind == Node_REF ? RefSymbol(object) : 0;
    if (var == 0 || SymbolKind(m_, var) != kSymVariable || !(TypeWordOf(var) & kTwHostClass))
        return;
    ReportProductMemberUse(g_.procedure, var, {}, member, notValue, m_);
}

// The member s of the object on the stack.
void Emitter::ThroughObject(std::uint16_t s, ParseNode* ref, bool asReference) {
    ParseNode* args = RefArgs(ref);
    const std::uint16_t name = SymbolName(m_, s);
    const bool ext = IsReferenceRecord(m_, s);
    switch (SymbolKind(m_, s)) {
        case kSymVariable:
            if (IsElementReference(ref)) {
                const int n = Subscripts(s, args);
                if (n < 0) return;
                Op(static_cast<std::uint8_t>(
                    (asReference ? BC_REF_ELEM_FIELD : BC_LOAD_ELEM_FIELD) + (ext ? 1 : 0)));
                Word(s);
                return Drop(n);
            }
            if (args != nullptr && args->kind != Node_EmptyParens)
                return ErrorNamed(kCompileIllegalParenthesized, name);
            if (IsContainer(s) && !asReference) return ErrorNamed(kCompileWholeContainer, name);
            Op(static_cast<std::uint8_t>((asReference ? BC_REF_FIELD : BC_LOAD_FIELD) +
                                         (ext ? 1 : 0)));
            return Word(s);
        case kSymFunction:
        case kSymSub:
        case kSymHostMethod:
            if (asReference)
                return ErrorNamed(kCompileVariableRequired, name);  // not an assignment target
            return Call(s, args, name, Via::Object);
        case kSymProperty:
            return Call(s, args, name, Via::Object, asReference);
        case kSymHostProperty:
            Op(asReference ? BC_REF_PRODUCT_PROP : BC_LOAD_PRODUCT_PROP);
            return Word(s);
        default:
            return ErrorNamed(kCompileTypeMismatchOn, name);
    }
}

// Whether n is an operand of IS: NOTHING, ME, a product object, or a reference to a script or
// product object.
bool Emitter::IsObjectOperand(ParseNode* n) {
    if (n == nullptr) return false;
    switch (n->kind) {
        case Node_NCONST:
            return n->value == TokNothing;
        case Node_MEREF:
        case Node_PRODUCTREF:
            return true;
        case Node_OP_PAREN:
            return IsObjectOperand(FirstChild(n));
        case Node_REF:
        case Node_DOTREF: {
            const std::uint16_t s = n->kind == Node_REF ? RefSymbol(n) : MemberSymbol(n);
            const std::uint16_t cls = ClassOfSymbol(m_, s);
            if (cls == 0 || SymbolKind(m_, cls) == kSymType) return false;
            ParseNode* ref = n->kind == Node_REF ? n : DotMember(n);
            return !IsContainer(s) || IsElementReference(ref);
        }
        default:
            return false;
    }
}

// Whether a reference may stand as a value: a SUB (or a registered procedure or product
// method without a result) is 35; a FUNCTION (or one with a result) named without its
// argument list is 32.
bool Emitter::IsValueReference(ParseNode* n) {
    const std::uint16_t s = RefSymbol(n);
    if (s == 0) return true;  // its lookup answered the error
    ParseNode* ref = n->kind == Node_DOTREF ? DotMember(n) : n;
    const std::uint8_t k = SymbolKind(m_, s);
    const bool registered = k == kSymExternal || k == kSymHostMethod;
    if (k == kSymSub || (registered && TypeWordOf(s) == kDtNoResult)) {
        ErrorNamed(kCompileIllegalReference, SymbolName(m_, s));
        return false;
    }
    if ((k == kSymFunction || registered) && RefArgs(ref) == nullptr) {
        ErrorNamed(kCompileFunctionNeedsParentheses, SymbolName(m_, s));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- calls

void Emitter::Call(std::uint16_t proc, ParseNode* args, std::uint16_t name, Via via,
                   bool asTarget) {
    const std::uint8_t k = SymbolKind(m_, proc);
    std::uint16_t target = proc;
    bool propertyRead = false;
    if (k == kSymProperty) {
        // The SET half follows the GET half; an imported property's reference names both.
        if (asTarget) {
            target = IsReferenceRecord(m_, proc)
                         ? proc
                         : static_cast<std::uint16_t>(proc + sym::kProcedureSize);
            if (!IsReferenceRecord(m_, proc) && !(SymbolFlags(m_, target) & kFlDeclared))
                return ErrorNamed(kCompileSetUndefined, name);
        } else {
            if (!IsReferenceRecord(m_, proc) && !(SymbolFlags(m_, proc) & kFlDeclared))
                return ErrorNamed(kCompileGetUndefined, name);
            propertyRead = true;
        }
    }
    const bool product = k == kSymHostMethod;
    // A GET half's frame starts with its value's slot, as a FUNCTION's with its result.
    const bool result = k == kSymFunction || propertyRead ||
                        ((k == kSymExternal || product) && TypeWordOf(proc) != kDtNoResult);
    const bool method =
        (k == kSymFunction || k == kSymSub || k == kSymProperty) &&
        (IsReferenceRecord(m_, proc) ? (SymbolFlags(m_, proc) & kFlStorageMask) == kFlMemberRef
                                     : m_.symbols.u16(proc + sym::kOwnerClass) != 0);
    std::uint8_t op = BC_FRAME;
    if (product) {
        // A product method takes its object from the stack; by name, EMPTY asks the default
        // class's object.
        if (via == Via::Plain) {
            Op(BC_PUSH_EMPTY);
            Add(1);
        }
        op = BC_FRAME_METHOD;
    } else if (via == Via::Object) {
        op = BC_FRAME_METHOD;
    } else if (via == Via::Parent) {
        op = BC_FRAME_ME_STATIC;
    } else if (method) {
        op = CurrentClass() != 0 ? BC_FRAME_ME_VIRTUAL : BC_FRAME;
    }
    Op(op);
    Word(target);
    Add((via == Via::Object && !product ? 4 : 5) + (result ? 1 : 0));
    const int n = Arguments(target, args, name, 0, asTarget && k == kSymProperty ? 1 : 0);
    if (n < 0) return;
    if (asTarget && k == kSymProperty) return;  // the value and the call follow
    Op(BC_CALL);
    Drop(n + 5 + (product ? 1 : 0));
}

// The parameter list: a script procedure's parameter symbols, an imported one's type list, a
// registered procedure's or product method's compact type list after its result.
std::vector<Emitter::Parameter> Emitter::Parameters(std::uint16_t proc, bool& furtherAsIs) {
    std::vector<Parameter> out;
    furtherAsIs = false;
    const std::uint8_t k = SymbolKind(m_, proc);
    const std::uint8_t flags = SymbolFlags(m_, proc);
    if (k == kSymExternal || k == kSymHostMethod) {
        const std::uint16_t n = m_.symbols.u16(proc + sym::kExternalParams);
        for (std::uint16_t i = 1; i <= n; ++i) {
            TypeEntry e;
            if (!TypeListEntry(m_, proc, i, e)) break;
            out.push_back({e.type, e.second});
        }
        // A library procedure or library method of a variable count takes further
        // arguments as they are (a variable by reference).
        furtherAsIs = (flags & 0x02) && !(flags & kProcHost);
        return out;
    }
    if (flags & kSymFlagReference) {
        const std::uint16_t n = m_.symbols.u16(proc + sym::kParamCount);
        std::uint32_t at = proc + kRefTypeList;
        for (int i = 0; i <= n; ++i) {
            const std::uint16_t tw = m_.symbols.u16(at);
            at += 2;
            std::uint16_t second = 0;
            if (tw & kTwNamedMask) {
                second = m_.symbols.u16(at);
                at += 2;
            }
            if (i > 0) out.push_back({tw, second});
        }
        return out;
    }
    ForEachParameter(m_, proc, [&](std::uint16_t p) {
        const std::uint16_t tw = TypeWordOf(p);
        out.push_back(
            {tw, HasSecondWord(tw) ? m_.symbols.u16(p + sym::kSecondWord) : std::uint16_t{0}});
    });
    // A PROPERTY half holds its value variable among its parameters: the GET half's is its
    // result, the SET half's its one argument.
    if (k == kSymProperty) {
        const std::size_t count = m_.symbols.u16(proc + sym::kParamCount);
        if (out.size() > count)
            out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(count));
    }
    return out;
}

int Emitter::Arguments(std::uint16_t proc, ParseNode* args, std::uint16_t name,
                       std::uint16_t ctorClass, int extra) {
    bool further = false;
    std::vector<Parameter> params = Parameters(proc, further);
    const std::uint8_t k = SymbolKind(m_, proc);
    const bool registered = k == kSymExternal || k == kSymHostMethod;
    if (extra > 0 && params.size() >= static_cast<std::size_t>(extra))
        params.resize(params.size() - extra);
    std::vector<ParseNode*> given;
    if (args && args->kind == Node_EmptyParens) args = nullptr;
    if (args && args->kind == Node_ArgList) {
        for (ParseNode* a = args->firstChild; a; a = a->next) given.push_back(a);
    } else {
        for (ParseNode* a = args; a; a = a->next) given.push_back(a);
    }
    if (given.size() < params.size() || (given.size() > params.size() && !further)) {
        if (ctorClass != 0)
            ErrorNamed(kCompileCtorArgCount, SymbolName(m_, ctorClass));
        else
            ErrorNamed(kCompileWrongArgCount, name);
        return -1;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        ParseNode* a = given[i]->kind == Node_ArgItem ? FirstChild(given[i]) : given[i];
        if (a == nullptr || a->kind == Node_VoidExpr) {
            ErrorNamed(ctorClass ? kCompileCtorArgCount : kCompileWrongArgCount,
                       ctorClass ? SymbolName(m_, ctorClass) : name);
            return -1;
        }
        if (a->kind == Node_OP_BYVAL && !registered) {
            ErrorNamed(kCompileIllegalByValArgument, name);
            return -1;
        }
        if (a->kind == Node_RangeExpr) {
            ErrorNamed(kCompileIllegalTo, name);
            return -1;
        }
        Parameter p = i < params.size() ? params[i] : Parameter{kDtAny, 0};
        if (registered && (p.type & 0xFF) == kDtAny && !(p.type & kTwNamedMask))
            p.type = kAnyParameter;
        if (!Argument(a, p, registered)) return -1;
    }
    return static_cast<int>(given.size());
}

// Whether a is a reference to a variable, element, field or FORALL alias of the type (8: any).
bool Emitter::IsReferenceTo(ParseNode* a, std::uint8_t type) {
    if (a == nullptr) return false;
    std::uint16_t s = 0;
    ParseNode* ref = a;
    if (a->kind == Node_REF) {
        s = RefSymbol(a);
        if (s == 0 || IsCurrentResult(s)) return false;
        if (SymbolKind(m_, s) == kSymAlias)
            return !RefArgs(a) && (type == kAsIs || TypeOf(a) == type);
    } else if (a->kind == Node_DOTREF) {
        s = MemberSymbol(a);
        ref = DotMember(a);
    } else {
        return false;
    }
    if (s == 0 || SymbolKind(m_, s) != kSymVariable) return false;
    if (IsContainer(s) && !IsElementReference(ref)) return false;
    if (!IsContainer(s) && RefArgs(ref)) return false;
    return type == kAsIs || TypeOf(a) == type;
}

bool Emitter::Argument(ParseNode* a, Parameter p, bool registered) {
    const std::uint16_t tw = p.type;
    const bool any = tw == kAnyParameter;
    const bool aggregate = !any && (tw & (kTwNamedMask | kTwArray | kTwList)) != 0;
    const std::uint8_t pt = any ? kAsIs : StaticTypeOfWord(tw);
    auto emitRef = [&](ParseNode* r) {
        if (r->kind == Node_DOTREF)
            Member(r, true);
        else
            Reference(r, true);
    };
    // A parenthesised or BYVAL argument is a value: never for an object, TYPE, array or list
    // parameter, and a whole array or list not even for ANY.
    if (a->kind == Node_OP_BYVAL || a->kind == Node_OP_PAREN) {
        ParseNode* inner = FirstChild(a);
        if (aggregate) {
            Error(kCompileIllegalPassByValue);
            return false;
        }
        if (any && inner && inner->kind == Node_REF && IsContainer(RefSymbol(inner)) &&
            !IsElementReference(inner)) {
            ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, RefSymbol(inner)));
            return false;
        }
        if (a->kind == Node_OP_PAREN) return ExpressionAs(a, pt == kStObject ? kAsIs : pt);
        if (!ExpressionAs(inner, pt == kStObject ? kAsIs : pt)) return false;
        Op(BC_MARK_BYVAL);
        return true;
    }
    // A whole array or LIST goes by reference, and only to a parameter that is one (or ANY).
    if (a->kind == Node_REF && (!RefArgs(a) || RefArgs(a)->kind == Node_EmptyParens) &&
        IsContainer(RefSymbol(a))) {
        const std::uint16_t s = RefSymbol(a);
        if (!RefArgs(a)) {
            ErrorNamed(kCompileContainerArgumentParentheses,
                       SymbolName(m_, s));  // written a() or l()
            return false;
        }
        if (!any && ((tw & (kTwArray | kTwList)) != (TypeWordOf(s) & (kTwArray | kTwList)) ||
                     ElementTypeWord(s) !=
                         static_cast<std::uint16_t>(tw & ~(kTwArray | kTwList | kTwByValue)))) {
            ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, s));
            return false;
        }
        Variable(s, true);
        return true;
    }
    if (pt == kStObject) {
        // An object or record: of the parameter's class or one derived from it.
        const std::uint8_t t = TypeOf(a);
        if (t == kStNothing) return ExpressionAs(a, kAsIs);
        std::uint16_t given = 0, named = 0;
        if (a->kind == Node_MEREF)
            given = CurrentClass();
        else if (a->kind == Node_REF)
            given = ClassOfSymbol(m_, named = RefSymbol(a));
        else if (a->kind == Node_DOTREF)
            given = ClassOfSymbol(m_, named = MemberSymbol(a));
        else if (a->kind == Node_PRODUCTREF)
            given = DefaultClass();
        const std::uint16_t wanted = SecondIsSymbol(tw) ? p.second : 0;
        if (t != kStObject || (given != 0 && !ClassCompatible(wanted, given))) {
            if (named)
                ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, named));
            else
                Error(kCompileRunTypeMismatch);
            return false;
        }
        if (!(tw & kTwByValue) && IsReferenceTo(a, kStObject)) {
            emitRef(a);
            return true;
        }
        if (a->kind == Node_PRODUCTREF) {
            ProductReference(a, wanted ? wanted : DefaultClass());
            return true;
        }
        return ExpressionAs(a, kAsIs);
    }
    // A reference of the parameter's own type goes by reference, any reference to ANY; a
    // String variable to a registered procedure always.
    const bool byReference = !(tw & kTwByValue) || (registered && pt == kStString);
    if (byReference && IsReferenceTo(a, pt)) {
        emitRef(a);
        return true;
    }
    // A product property to a by-reference parameter: a property reference, which a library
    // call reads first and sets from what the procedure left, and through which a script
    // procedure reads and sets the property itself.
    if (!(tw & kTwByValue) && a->kind == Node_DOTREF && MemberSymbol(a) != 0 &&
        SymbolKind(m_, MemberSymbol(a)) == kSymHostProperty && !RefArgs(DotMember(a)) &&
        (pt == kAsIs || TypeOf(a) == pt)) {
        Member(a, true);
        return true;
    }
    return ExpressionAs(a, pt);
}

// ---------------------------------------------------------------- PROPERTY targets

bool Emitter::IsPropertySet(ParseNode* target) {
    const std::uint16_t s =
        target && target->kind == Node_DOTREF ? MemberSymbol(target) : RefSymbol(target);
    return s != 0 && SymbolKind(m_, s) == kSymProperty && !IsCurrentResult(s);
}

// target = value for a PROPERTY: its SET half called with the value as the last argument.
void Emitter::MemberPropertyAssignment(ParseNode* target, ParseNode* value) {
    const bool member = target->kind == Node_DOTREF;
    const std::uint16_t s = member ? MemberSymbol(target) : RefSymbol(target);
    const int start = g_.depth;
    if (member)
        Member(target, true);
    else
        Call(s, RefArgs(target), SymbolName(m_, s), Via::Plain, true);
    if (g_.depth == start) return;
    bool further = false;
    const std::uint16_t set =
        IsReferenceRecord(m_, s) ? s : static_cast<std::uint16_t>(s + sym::kProcedureSize);
    const std::vector<Parameter> params = Parameters(set, further);
    const std::uint8_t wanted = params.empty() ? kAsIs : StaticTypeOfWord(params.back().type);
    if (!ExpressionAs(value, wanted == kStObject ? kAsIs : wanted)) return;
    Op(BC_CALL);
    Drop(g_.depth - start);
}

// ---------------------------------------------------------------- product constants

// The node keeps the answer: its data type, and in its payload the value's 8 bytes, or for a
// String the name-pool offset of its text. A String is interned and an object refused, so
// that no pointer of the host's ever reaches a constant record (which a compiled module file
// would carry).
bool Emitter::ProductConstant(ParseNode* n, ValueSlot& out) {
    out = MakeEmptySlot();
    std::string name(NodeText(*n, ctx_.pool));
    if (!name.empty() && name.front() == '$') name.erase(0, 1);
    const bool first = !(n->flags & kProductConstantAsked);
    if (first) {
        n->flags |= kProductConstantAsked;
        ValueSlot v = MakeEmptySlot();
        std::string textValue;
        const bool found =
            ctx_.session != nullptr && ctx_.session->ProductConstant(name, v, textValue);
        const bool scalar = v.type <= VtString && v.type != VtEmpty && !v.isIndirect();
        if (found && scalar) {
            n->dataType = v.type;
            if (v.type == VtString) {
                std::uint16_t off = kNoName;
                InternName(textValue.data(), static_cast<std::uint16_t>(textValue.size()),
                           HashName(textValue), off, m_.names);
                std::memcpy(n->payload.data(), &off, sizeof off);
            } else {
                std::memcpy(n->payload.data(), &v.v, n->payload.size());
            }
            n->flags |= kProductConstantKnown;
        }
    }
    if (!(n->flags & kProductConstantKnown)) {
        if (first) ErrorText(kCompileProductConstant, Upper(name));
        return false;
    }
    out.type = n->dataType;
    if (out.type != VtString)
        std::memcpy(&out.v, n->payload.data(), n->payload.size());
    else
        std::memcpy(&out.aux, n->payload.data(), sizeof out.aux);  // the name-pool offset
    out.flags = kSlotHostText;
    return true;
}

}  // namespace merok::script::codegen
