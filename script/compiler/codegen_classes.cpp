// The statement side of objects: NEW (SET x = NEW and DIM ... AS NEW), SET, BIND, DELETE,
// assignments to PROPERTY targets, the parent constructor and destructor calls of class
// bodies, the implicit NEW and DELETE made at END CLASS, ON EVENT and USE.
#include "script/compiler/class_members.h"
#include "script/compiler/emitter.h"
#include "script/core/host_class_layout.h"
#include "script/core/linker.h"

namespace merok::script::codegen {

namespace {}  // namespace

// ---------------------------------------------------------------- classes of symbols

std::uint16_t Emitter::ClassOf(std::uint16_t s) const {
    if (s == 0) return 0;
    const std::uint16_t tw = TypeWordOf(s);
    if (!(tw & (kTwClass | kTwHostClass))) return 0;
    const std::uint8_t k = SymbolKind(m_, s);
    const std::size_t second =
        k == kSymFunction || k == kSymProperty ? sym::kResultSecond : sym::kSecondWord;
    return m_.symbols.u16(s + second);
}

bool Emitter::IsScriptClass(std::uint16_t cls) const {
    return cls != 0 && SymbolKind(m_, cls) == kSymClass;
}
bool Emitter::IsProductClass(std::uint16_t cls) const {
    return cls != 0 && SymbolKind(m_, cls) == kSymHostClass;
}

// The NEW or DELETE of a script class as this module names it: the class's own for a class of
// this module, a member reference for a class of a used module.
std::uint16_t Emitter::ClassProcedure(std::uint16_t cls, bool isNew) {
    if (!IsScriptClass(cls)) return 0;
    if (!(SymbolFlags(m_, cls) & kSymFlagReference))
        return m_.symbols.u16(cls + (isNew ? sym::kSubNew : sym::kSubDelete));
    const ClassSymbol hit = FindClassMember(cls, isNew ? "NEW" : "DELETE", true, m_);
    return hit.module == &m_ ? hit.symbol : 0;
}

// Whether an object of class `given` may stand where one of class `wanted` is asked for: the
// same class, or (script classes) one derived from it, or (product classes) one whose chain
// of parent class ids reaches the wanted id.
bool Emitter::ClassCompatible(std::uint16_t wanted, std::uint16_t given) const {
    if (wanted == 0 || given == 0 || wanted == given) return true;
    if (IsScriptClass(wanted)) {
        std::uint16_t c = given;
        for (int guard = 0; c != 0 && guard < 256; ++guard) {
            if (c == wanted) return true;
            // The chain is followed through this module's classes.
            if (!IsScriptClass(c) || (SymbolFlags(m_, c) & kSymFlagReference)) return false;
            c = m_.symbols.u16(c + sym::kParentClass);
        }
        return false;
    }
    if (IsProductClass(wanted) && IsProductClass(given)) {
        const std::uint16_t want = m_.symbols.u16(wanted + hostclass::kClassId);
        std::uint16_t id = m_.symbols.u16(given + hostclass::kClassId);
        for (int guard = 0; id != 0 && guard < 512; ++guard) {
            if (id == want) return true;
            ClassSymbol c = FindClassById(id, m_);
            if (!c) return false;
            id = c.module->symbols.u16(c.symbol + hostclass::kParentId);
        }
    }
    return false;
}

// The arguments of a constructor (a NEW clause or a parent-constructor clause) bound against
// the class's constructor; a wrong count is 143 with the class's name. Empty parentheses are
// no arguments; a class without a constructor takes none.
bool Emitter::ConstructorArguments(std::uint16_t ctor, ParseNode* args, std::uint16_t cls) {
    if (args && args->kind == Node_EmptyParens) args = nullptr;
    if (ctor == 0) {
        if (args == nullptr) return true;
        ErrorNamed(kCompileCtorArgCount, SymbolName(m_, cls));
        return false;
    }
    return Arguments(ctor, args, SymbolName(m_, ctor), cls) >= 0;
}

// The constructor method of a product class as this module names it. A class copied from its
// registration has none of its own: the registered one is copied in (outside the member
// table, as registration keeps it), so that NEW runs it and its arguments are bound here.
std::uint16_t Emitter::ProductConstructor(std::uint16_t cls) {
    if (const std::uint16_t ctor = m_.symbols.u16(cls + hostclass::kConstructor)) return ctor;
    const std::uint16_t id = m_.symbols.u16(cls + hostclass::kClassId);
    const ClassIdEntry* reg = ctx_.session != nullptr ? ctx_.session->FindClassId(id) : nullptr;
    ScriptModule* holder = reg != nullptr ? ModuleById(reg->module) : nullptr;
    if (holder == nullptr || holder == &m_ || reg->classSymbol == 0 ||
        reg->classSymbol + 8u > holder->symbols.used)
        return 0;
    const std::uint16_t source = holder->symbols.u16(reg->classSymbol + hostclass::kConstructor);
    if (source == 0) return 0;
    const TableRef members =
        TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers));
    const std::uint16_t ctor = CopyRegisteredProcedure(*holder, source, m_, members);
    RemoveSymbolRecord(m_, ctor, HashName(NameAt(m_.names, SymbolName(m_, ctor))), members);
    m_.symbols.set_u16(ctor + sym::kMethodClass, cls);
    m_.symbols.set_u16(cls + hostclass::kConstructor, ctor);
    return ctor;
}

// The target of an assignment as a reference; false when it has no code form.
bool Emitter::TargetReference(ParseNode* target) {
    const std::uint16_t before = Here();
    Reference(target, true);
    return Here() != before;
}

// The TYPE of a record variable, element or member a reference names; 0 for anything else.
std::uint16_t Emitter::RecordTypeOf(ParseNode* ref) {
    if (ref == nullptr || (ref->kind != Node_REF && ref->kind != Node_DOTREF)) return 0;
    const std::uint16_t s = RefSymbol(ref);
    if (s == 0 || SymbolKind(m_, s) != kSymVariable) return 0;
    ParseNode* named = ref->kind == Node_DOTREF ? DotMember(ref) : ref;
    const bool element = IsElementReference(named);
    if (IsContainer(s) && !element) return 0;
    const std::uint16_t tw = element ? ElementTypeWord(s) : TypeWordOf(s);
    return (tw & kTwType) ? m_.symbols.u16(s + sym::kSecondWord) : 0;
}

// LET between records: a record takes only a record of its own TYPE (44 with the value's
// name; 313 for a value that is no reference), and a record is no value for anything else.
bool Emitter::RecordAssignmentFits(ParseNode* target, ParseNode* value) {
    const std::uint16_t want = RecordTypeOf(target), given = RecordTypeOf(value);
    if (want == given) return true;
    if (want != 0 && value->kind != Node_REF && value->kind != Node_DOTREF) {
        Error(kCompileRunTypeMismatch);
        return false;
    }
    if (want == 0 && (value->kind == Node_REF || value->kind == Node_DOTREF) && given == 0)
        return true;
    ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, RefSymbol(value)));
    return false;
}

// ---------------------------------------------------------------- NEW

// NEW of class `cls` with its argument nodes into the target (a REF node, or null with the
// target variable `var` of a declaration). A PROPERTY target receives the object through its
// SET procedure.
void Emitter::New(ParseNode* target, std::uint16_t var, ParseNode* classNode, bool inDeclaration) {
    const std::uint16_t cls = classNode ? static_cast<std::uint16_t>(classNode->value) : 0;
    ParseNode* args = classNode ? classNode->next : nullptr;
    if (target != nullptr) var = RefSymbol(target);
    if (var == 0 || cls == 0) return;
    const std::uint16_t name = SymbolName(m_, var);
    if (!IsScriptClass(cls) && !IsProductClass(cls))
        return ErrorNamed(kCompileTypeMismatchOn, name);
    const bool property = SymbolKind(m_, var) == kSymProperty;
    const std::uint16_t wanted =
        ClassOf(property ? static_cast<std::uint16_t>(var + sym::kProcedureSize) : var);
    if ((wanted == 0 && StaticTypeOfWord(TypeWordOf(var)) != kStVariant) ||
        !ClassCompatible(wanted, cls))
        return ErrorNamed(kCompileTypeMismatchOn, name);
    const int before = g_.depth;
    if (property && target != nullptr && target->kind == Node_DOTREF) {
        Member(target, true);  // the object and its SET half's frame
        if (g_.depth == before) return;
    } else if (property) {
        if (!PropertySetFrame(var)) return;
    } else if (target != nullptr) {
        Reference(target, true);
    } else {
        Variable(var, true);
    }
    if (IsScriptClass(cls)) {
        Op(BC_FRAME_NEW);
        Word(cls);
        Add(6);
        const int frame = g_.depth;
        if (!ConstructorArguments(ClassProcedure(cls, true), args, cls)) return;
        Op(BC_CALL);
        Drop(g_.depth - frame + 5);
    } else {
        const std::uint16_t ctor = ProductConstructor(cls);
        Op(BC_FRAME_NEW_PRODUCT);
        Word(cls);
        Add(6);
        const int frame = g_.depth;
        if (ctor == 0 || SymbolKind(m_, ctor) != kSymHostMethod) {
            if (args && args->kind != Node_EmptyParens)
                return ErrorNamed(kCompileCtorArgCount, SymbolName(m_, cls));
            Drop(5);
        } else {
            if (!ConstructorArguments(ctor, args, cls)) return;
            Op(BC_CALL_NEW_PRODUCT);
            Drop(g_.depth - frame + 5);
        }
        // Run at once in immediate mode, a declaration's construction stays in the module's
        // initialisation code, so a module loaded later constructs its object again.
        if (inDeclaration && (ctx_.immediateFlags & 1)) ctx_.immediateFlags |= 2;
    }
    if (property) {
        Op(BC_CALL);
    } else {
        Op(BC_ASSIGN);
    }
    Drop(g_.depth - before);
}

// A declaration list: the NEW of every item declared AS NEW (or constructed with its
// declaration).
void Emitter::DeclarationList(ParseNode* n) {
    for (ParseNode* item = FirstChild(n); item; item = item->next) {
        if (item->kind == Node_LINENUM) {
            Position(item);
            continue;
        }
        if (item->kind != Node_CONSTRUCTOR || item->value == 0) continue;
        ParseNode* cls = NextNext(FirstChild(item));
        New(nullptr, static_cast<std::uint16_t>(item->value), cls, true);
        EndDepth();
    }
}

// ---------------------------------------------------------------- SET, BIND, DELETE

// The frame of a PROPERTY's SET procedure (a member of Me, or of the module); false after an
// error.
bool Emitter::PropertySetFrame(std::uint16_t prop) {
    const std::uint16_t set = static_cast<std::uint16_t>(prop + sym::kProcedureSize);
    if (!(SymbolFlags(m_, set) & kFlDeclared)) {
        ErrorNamed(kCompileSetUndefined, SymbolName(m_, prop));
        return false;
    }
    Op(m_.symbols.u16(set + sym::kOwnerClass) != 0 ? BC_FRAME_ME_VIRTUAL : BC_FRAME);
    Word(set);
    Add(5);
    return true;
}

// LET or SET of a PROPERTY named alone: its SET procedure called with the value.
void Emitter::PropertyAssignment(std::uint16_t prop, ParseNode* value, bool object) {
    const std::uint16_t set = static_cast<std::uint16_t>(prop + sym::kProcedureSize);
    const int before = g_.depth;
    if (!PropertySetFrame(prop)) return;
    if (object) {
        if (!ObjectValue(value, ClassOf(set), SymbolName(m_, prop))) return;
    } else if (!ExpressionAs(value, StaticTypeOfWord(static_cast<std::uint16_t>(TypeWordOf(set) &
                                                                                ~kTwByValue)))) {
        return;
    }
    Op(BC_CALL);
    Drop(g_.depth - before);
}

// An object value for a target of class `cls` (0: any): NOTHING, an object variable or
// function of a compatible class, or any other object expression. 44 with the target's name
// for a value that is not an object of that class.
bool Emitter::ObjectValue(ParseNode* value, std::uint16_t cls, std::uint16_t targetName) {
    if (value == nullptr) return false;
    if (value->kind == Node_NCONST && value->value == TokNothing) {
        Op(BC_PUSH_EMPTY);
        Add(1);
        return true;
    }
    if (value->kind == Node_REF) {
        const std::uint16_t s = RefSymbol(value);
        if (s == 0) return false;
        const std::uint8_t k = SymbolKind(m_, s);
        const bool callable = k == kSymFunction || k == kSymProperty;
        if (!(k == kSymVariable || callable) || (IsContainer(s) && !IsElementReference(value))) {
            ErrorNamed(kCompileTypeMismatchOn, targetName);
            return false;
        }
        const bool element = IsElementReference(value);
        const std::uint16_t tw = element ? ElementTypeWord(s) : TypeWordOf(s);
        const bool variant = (tw & 0xFF) == kDtVariant && !(tw & kTwNamedMask);
        const std::uint16_t given = !(tw & (kTwClass | kTwHostClass)) ? 0
                                    : element ? m_.symbols.u16(s + sym::kSecondWord)
                                              : ClassOf(s);
        if (!variant && (given == 0 || !ClassCompatible(cls, given))) {
            ErrorNamed(kCompileTypeMismatchOn, targetName);
            return false;
        }
    }
    Expression(value);
    return true;
}

void Emitter::Set(ParseNode* n) {
    ParseNode* target = FirstChild(n);
    ParseNode* value = NextSibling(target);
    if (value && value->kind == Node_CONSTRUCTOR) return New(target, 0, FirstChild(value), false);
    if (target == nullptr || target->kind != Node_REF) {
        // Members through objects: the reference decides; a PROPERTY gets the value through its
        // SET.
        if (target && target->kind == Node_DOTREF && IsPropertySet(target))
            return MemberPropertyAssignment(target, value);
        std::uint16_t cls = 0, name = 0;
        if (target && target->kind == Node_DOTREF) {
            const std::uint8_t t = TypeOf(target);
            if (t != kStObject && t != kStVariant) return Error(kCompileSetOnlyObjects);
            const std::uint16_t member = MemberSymbol(target);
            if (member != 0 && SymbolKind(m_, member) == kSymVariable) {
                name = SymbolName(m_, member);
                cls = IsElementReference(DotMember(target))
                          ? m_.symbols.u16(member + sym::kSecondWord)
                          : ClassOf(member);
            }
        }
        if (!TargetReference(target)) return;
        if (!ObjectValue(value, cls, name)) return;
        Op(BC_ASSIGN);
        return Drop(2);
    }
    const std::uint16_t s = RefSymbol(target);
    if (s == 0) return;
    const std::uint8_t k = SymbolKind(m_, s);
    const std::uint16_t half =
        k == kSymProperty ? static_cast<std::uint16_t>(s + sym::kProcedureSize) : s;
    const std::uint16_t tw = IsElementReference(target) ? ElementTypeWord(s) : TypeWordOf(half);
    const bool variant = (tw & 0xFF) == kDtVariant && !(tw & (kTwNamedMask | kTwArray | kTwList));
    if (!(tw & (kTwClass | kTwHostClass)) && !variant) return Error(kCompileSetOnlyObjects);
    if (IsContainer(s) && !IsElementReference(target)) return Error(kCompileSetOnlyObjects);
    if (k == kSymProperty) return PropertyAssignment(s, value, true);
    if (k != kSymVariable) return Error(kCompileSetOnlyObjects);
    Reference(target, true);
    std::uint16_t cls = 0;
    if (tw & (kTwClass | kTwHostClass))
        cls = IsElementReference(target) ? m_.symbols.u16(s + sym::kSecondWord) : ClassOf(s);
    if (!ObjectValue(value, cls, SymbolName(m_, s))) return;
    Op(BC_ASSIGN);
    Drop(2);
}

// BIND x = Class(name), or BIND x = [name] for an object of x's own class (the session's
// default class for a Variant): the named product object.
void Emitter::Bind(ParseNode* n) {
    ParseNode* target = FirstChild(n);
    ParseNode* classNode = NextSibling(target);
    const std::uint16_t s = RefSymbol(target);
    if (s == 0 || classNode == nullptr) return;
    if (SymbolKind(m_, s) == kSymProperty)
        return ErrorNamed(kCompileIllegalProperty, SymbolName(m_, s));
    const std::uint16_t targetClass = ClassOf(s);
    const bool variant = StaticTypeOfWord(TypeWordOf(s)) == kStVariant;
    if (!variant && !IsScriptClass(targetClass) && !IsProductClass(targetClass))
        return Error(kCompileSetOnlyObjects);
    if (classNode->kind == Node_PRODUCTNAME) {
        const std::uint16_t cls = variant ? DefaultClass() : targetClass;
        if (!IsProductClass(cls))
            return ErrorNamed(kCompileNotProductClass, SymbolName(m_, cls != 0 ? cls : s));
        if (classNode->next != nullptr)
            return ErrorNamed(kCompileCtorArgCount, SymbolName(m_, cls));
        std::string text(NodeText(*classNode, ctx_.pool));
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            text = text.substr(1, text.size() - 2);
        Reference(target, true);
        PushName(text);
        Op(BC_BIND);
        Word(cls);
        Op(BC_ASSIGN);
        return Drop(2);
    }
    const std::uint16_t cls = static_cast<std::uint16_t>(classNode->value);
    if (!IsProductClass(cls))
        return ErrorText(kCompileNotProductClass, NodeText(*classNode, ctx_.pool));
    if (!variant && !ClassCompatible(targetClass, cls))
        return ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, s));
    ParseNode* args = classNode->next;
    if (args && args->kind == Node_EmptyParens) args = nullptr;
    ParseNode* nameArg = args && args->kind == Node_ArgItem ? FirstChild(args) : args;
    if (nameArg == nullptr || (args && args->next))
        return ErrorNamed(kCompileCtorArgCount, SymbolName(m_, cls));
    Reference(target, true);
    if (!ExpressionAs(nameArg, kStString)) return;
    Op(BC_BIND);
    Word(cls);
    Op(BC_ASSIGN);
    Drop(2);
}

void Emitter::Delete(ParseNode* n) {
    ParseNode* target = FirstChild(n);
    if (target == nullptr) return;
    if (target->kind == Node_REF || target->kind == Node_DOTREF) {
        const std::uint16_t s = RefSymbol(target);
        if (s == 0) return;
        ParseNode* named = target->kind == Node_DOTREF ? DotMember(target) : target;
        const bool element = IsElementReference(named);
        const std::uint16_t tw = element ? ElementTypeWord(s) : TypeWordOf(s);
        if (SymbolKind(m_, s) != kSymVariable || (tw & kTwType) || (IsContainer(s) && !element))
            return ErrorNamed(kCompileDeleteNotValid, SymbolName(m_, s));
        if (!(tw & (kTwClass | kTwHostClass)) && StaticTypeOfWord(tw) != kStVariant)
            return ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, s));
    }
    if (!TargetReference(target)) return;
    Op(BC_DELETE);
    Drop(1);
}

// ---------------------------------------------------------------- class bodies

// The parent class (of this module or a used one) whose constructor and destructor a derived
// class's bodies call; 0 for none.
std::uint16_t Emitter::ParentClass(std::uint16_t cls) const {
    if (!IsScriptClass(cls) || (SymbolFlags(m_, cls) & kSymFlagReference)) return 0;
    const std::uint16_t parent = m_.symbols.u16(cls + sym::kParentClass);
    return IsScriptClass(parent) ? parent : 0;
}

// The call of the parent's NEW or DELETE on Me; the frame's arguments are left to `bind`.
template <typename F>
void Emitter::ParentCall(std::uint16_t proc, F&& bind) {
    Op(BC_FRAME_ME_STATIC);
    Word(proc);
    Add(5);
    const int frame = g_.depth;
    if (!bind()) return;
    Op(BC_CALL);
    Drop(g_.depth - frame + 5);
    EndDepth();
}

// A derived class's SUB NEW starts with its parent's NEW: the arguments of its
// parent-constructor clause, or its own parameters when the parent's NEW takes some.
void Emitter::ParentConstructor(std::uint16_t proc, ParseNode* clause) {
    const std::uint16_t owner = m_.symbols.u16(proc + sym::kOwnerClass);
    const std::uint16_t parent = ParentClass(owner);
    if (parent == 0 || SymbolName(m_, proc) != ctx_.decls.nameNew) return;
    ctx_.statementLine = ctx_.lastShiftedLine;  // errors stand at the header
    const std::uint16_t parentNew = ClassProcedure(parent, true);
    if (parentNew == 0) return;
    ParentCall(parentNew, [&] {
        if (clause != nullptr)
            return ConstructorArguments(parentNew, NextSibling(FirstChild(clause)), parent);
        if (m_.symbols.u16(parentNew + sym::kParamCount) == 0) return true;
        ForEachParameter(m_, proc, [&](std::uint16_t p) {
            Op(TypeWordOf(p) & (kTwArray | kTwList) ? BC_REF_ELEM_PARAM : BC_REF_PARAM);
            Word(p);
            Add(1);
        });
        return true;
    });
}

bool Emitter::ParentDestructorFollows(std::uint16_t proc) {
    if (proc == 0 || SymbolName(m_, proc) != ctx_.decls.nameDelete) return false;
    return ClassProcedure(ParentClass(m_.symbols.u16(proc + sym::kOwnerClass)), false) != 0;
}

// A derived class's SUB DELETE ends with its parent's DELETE.
void Emitter::ParentDestructor(std::uint16_t proc) {
    if (!ParentDestructorFollows(proc)) return;
    ParentCall(ClassProcedure(ParentClass(m_.symbols.u16(proc + sym::kOwnerClass)), false),
               [] { return true; });
}

// END CLASS: the bodies of the NEW and DELETE that the class did not write (the declaration
// actions made them at its end), each only the parent's call.
void Emitter::ClassEnd(ParseNode* n) {
    ParseNode* header = FirstChild(n);
    const std::uint16_t cls =
        header && header->kind == Node_CLASSDCL ? static_cast<std::uint16_t>(header->value) : 0;
    if (!IsScriptClass(cls)) return;
    ctx_.statementLine = ctx_.lastShiftedLine;  // errors stand at END CLASS
    const std::uint16_t parent = ParentClass(cls);
    for (const std::size_t field : {sym::kSubNew, sym::kSubDelete}) {
        const std::uint16_t proc = m_.symbols.u16(cls + field);
        if (proc == 0 || m_.symbols.u16(proc + sym::kEntry) != 0) continue;  // a body of its own
        g_.depth = g_.maxDepth = 0;
        m_.symbols.set_u16(proc + sym::kEntry, Here());
        if (parent != 0) {
            const std::uint16_t inherited = ClassProcedure(parent, field == sym::kSubNew);
            if (field == sym::kSubNew && inherited &&
                m_.symbols.u16(inherited + sym::kParamCount) != 0) {
                ErrorNamed(kCompileParentNewHasArgs, SymbolName(m_, cls));
            } else if (inherited) {
                ParentCall(inherited, [] { return true; });
            }
        }
        m_.symbols.set_u16(proc + sym::kStackNeed, g_.maxDepth);
        Op(BC_END_PROC);
        g_.depth = g_.maxDepth = 0;
    }
}

// ---------------------------------------------------------------- ON EVENT and USE

// ON EVENT e FROM source CALL handler (175) or REMOVE [handler] (176); the action checked
// the names and put the event id into the event node.
void Emitter::OnEvent(ParseNode* n) {
    ParseNode* event = FirstChild(n);
    ParseNode* source = NextSibling(event);
    ParseNode* handler = NextSibling(source);
    if (event == nullptr || source == nullptr) return;
    Expression(source);
    Op(n->flags == TokRemove ? BC_OFF_EVENT : BC_ON_EVENT);
    Word(event->flags);
    Word(handler ? static_cast<std::uint16_t>(handler->value) : 0);
    Drop(1);
}

// USE "module": loaded when the statement runs; its code stays in the module's
// initialisation code, so a module loaded from a file links its used modules again.
void Emitter::Use(ParseNode* n) {
    ParseNode* name = FirstChild(n);
    if (name == nullptr) return;
    const std::string text = UnquoteStringLiteral(NodeText(*name, ctx_.pool));
    ctx_.immediateFlags |= 2;
    std::uint16_t offset = kNoName;
    InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), offset,
               m_.names);
    Op(BC_USE);
    Word(offset);
}

}  // namespace merok::script::codegen
