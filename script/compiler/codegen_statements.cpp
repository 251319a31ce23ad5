// The code generator's statements: assignment, calls, IF, loops, FOR, SELECT CASE, EXIT, PRINT,
// labels and jumps, ON ERROR and RESUME, procedure starts and ends, and the dispatch of a
// statement by its kind to the families of codegen_*.cpp.
#include "script/compiler/code_generator.h"

#include <cstring>
#include <functional>
#include <string>

#include "script/compiler/emitter.h"
#include "script/compiler/numeric_constants.h"

namespace merok::script::codegen {

// ---------------------------------------------------------------- statements

void Emitter::Position(ParseNode* n) {
    // A null node or one of another kind leaves no code and no change of position, so callers can
    // pass an optional position without testing it first.
    if (n == nullptr || n->kind != Node_LINENUM) return;
    // A nonzero suffixOrLine goes out as the operand of BC_LINE; with 0 there is just a BC_STMT.
    // Either way StatementAt still records the place for error messages.
    if (n->suffixOrLine != 0) {
        Op(BC_LINE);
        Word(n->suffixOrLine);
    } else {
        Op(BC_STMT);
    }
    StatementAt(n);
}

void Emitter::StatementAt(const ParseNode* pos) {
    ctx_.statementLine = pos->hashOrLine;
    // valueArea is a one-based index into includeNames, so 2 picks includeNames[1]. With 0, or a
    // number past the end, the file name is cleared, so the name of an earlier statement's include
    // file does not linger.
    if (pos->valueArea != 0 && pos->valueArea <= ctx_.includeNames.size())
        ctx_.statementFile = ctx_.includeNames[pos->valueArea - 1];
    else
        ctx_.statementFile.clear();
}

void Emitter::List(ParseNode* first) {
    // The depth count is closed before the first statement and again after each one, so what one
    // statement left on the count does not add to the next. Callers that keep a value on the stack
    // across a list must count it again themselves, as Select does.
    EndDepth();
    for (ParseNode* s = first; s; s = s->next) {
        Statement(s);
        EndDepth();
    }
}

// The checks run first and emit nothing of the assignment: container, object and property targets
// are refused or handed on before TargetReference writes any code.
void Emitter::Let(ParseNode* n) {
    ParseNode* target = FirstChild(n);
    ParseNode* value = NextSibling(target);
    if (target == nullptr || value == nullptr) return;
    // A target whose suffix does not fit is not typed against the value as well.
    const std::uint16_t suffixErrors = suffixErrors_;
    // RefSymbol can raise a suffix error while it looks the target up, so the counter is compared
    // with its value from before the call. The lookup has to come first in this test, as &&
    // evaluates from left to right.
    if (RefSymbol(target) != 0 && suffixErrors_ != suffixErrors) return;
    if (target->kind == Node_REF) {
        const std::uint16_t s = RefSymbol(target);
        if (s == 0) return;
        if (IsContainer(s) && !IsElementReference(target))
            return ErrorNamed(kCompileWholeContainer, SymbolName(m_, s));
        // An object of a class is assigned with SET; a PROPERTY through its SET procedure.
        const std::uint8_t k = SymbolKind(m_, s);
        // A property's SET half is the procedure record directly after the one at s, hence the
        // step of kProcedureSize. The type test below must look at that half, since it is the one
        // that receives the value.
        const std::uint16_t half =
            k == kSymProperty ? static_cast<std::uint16_t>(s + sym::kProcedureSize) : s;
        const std::uint16_t tw = IsElementReference(target) ? ElementTypeWord(s) : TypeWordOf(half);
        if (tw & (kTwClass | kTwHostClass)) return Error(kCompileSetRequired);
        if (k == kSymProperty) return PropertyAssignment(s, value, false);
    }
    if (target->kind == Node_DOTREF) {
        const std::uint16_t s = RefSymbol(target);
        if (s == 0) return;
        if (IsContainer(s) && !IsElementReference(DotMember(target)))
            return ErrorNamed(kCompileWholeContainer, SymbolName(m_, s));
        // A property member leaves here before the object test below, so that test deals with
        // variables alone.
        if (IsPropertySet(target)) return MemberPropertyAssignment(target, value);
        const std::uint8_t k = SymbolKind(m_, s);
        const std::uint16_t tw =
            IsElementReference(DotMember(target)) ? ElementTypeWord(s) : TypeWordOf(s);
        if (k == kSymVariable && (tw & (kTwClass | kTwHostClass)))
            return Error(kCompileSetRequired);
    }
    if (!RecordAssignmentFits(target, value)) return;
    if (!TargetReference(target)) return;
    // The value is converted to the target's type when that is scalar; otherwise it is pushed as
    // it is. The target's reference is already on the stack at this point, and BC_ASSIGN takes
    // both entries, which Drop(2) counts off.
    std::uint8_t wanted = TypeOf(target);
    if (!IsScalar(wanted)) wanted = kAsIs;
    if (!ExpressionAs(value, wanted)) return;
    Op(BC_ASSIGN);
    Drop(2);
}

void Emitter::CallStatement(ParseNode* n) {
    ParseNode* c = FirstChild(n);
    // A call used as a statement has no taker for its result, so these kinds need a BC_POP after
    // the call. A SUB is left out; an external or host method counts unless its type word is
    // kDtNoResult.
    auto returnsValue = [&](std::uint16_t proc) {
        const std::uint8_t k = SymbolKind(m_, proc);
        return k == kSymFunction ||
               ((k == kSymExternal || k == kSymHostMethod) && TypeWordOf(proc) != kDtNoResult);
    };
    auto callable = [&](std::uint16_t proc) {
        const std::uint8_t k = SymbolKind(m_, proc);
        return k == kSymSub || k == kSymFunction || k == kSymExternal || k == kSymHostMethod;
    };
    // A plain name with arguments: the first child is the name and its siblings are the arguments,
    // so no DOTREF is needed and Call is used directly.
    if (n->kind == Node_SUBNAME) {
        const std::uint16_t proc = Resolve(c, false);
        if (proc == 0) return Error(kCompileRunTypeMismatch);
        if (!callable(proc)) return ErrorNamed(kCompileTypeMismatchOn, SymbolName(m_, proc));
        Call(proc, NextSibling(c), SymbolName(m_, proc));
        if (returnsValue(proc)) {
            Op(BC_POP);
            Drop(1);
        }
        return;
    }
    // obj.Name args, ME.Name args, Class..Name args and .Name args: the member's SubName
    // leaf follows the object part; it is called as the member of a DOTREF made here.
    ParseNode* sub = nullptr;
    // Finds the first SubName leaf among the children. If it is the first child there is no object
    // part, as in .Name args; if there is none, c is taken as the whole target.
    for (ParseNode* x = c; x; x = x->next)
        if (x->kind == Node_IDEXPR && x->value == TokSubName) {
            sub = x;
            break;
        }
    // These two nodes live on this method's stack and are linked into the parse tree for the call
    // alone. For obj.Name args the chain becomes dot -> obj -> ref -> Name -> args; for .Name args
    // it is dot -> ref -> Name -> args.
    ParseNode ref, dot;
    ParseNode* target = c;
    ParseNode* object = sub != nullptr && sub != c ? c : nullptr;
    if (sub != nullptr) {
        ref.kind = Node_REF;
        ref.firstChild = sub;
        dot.kind = Node_DOTREF;
        dot.firstChild = object ? object : &ref;
        if (object) object->next = &ref;
        target = &dot;
    }
    const std::uint16_t proc =
        target && (target->kind == Node_REF || target->kind == Node_DOTREF) ? RefSymbol(target)
                                                                            : 0;
    // Reference emits the call itself through the REF or DOTREF, arguments included. A symbol that
    // is found but cannot be called is reported by name instead.
    if (proc != 0 && callable(proc)) {
        Reference(target, false);
        if (returnsValue(proc)) {
            Op(BC_POP);
            Drop(1);
        }
    } else if (proc != 0) {
        ErrorNamed(kCompileNotSubName, SymbolName(m_, proc));
    } else if (target == c && (c == nullptr || c->kind != Node_DOTREF)) {
        Error(kCompileRunTypeMismatch);
    }
    // Undoes the splice: object->next would otherwise point to the local ref after this method
    // returns. The code between the splice and this line must therefore not return early, and sub
    // has to be the object's direct sibling for the old order to come back.
    if (object) object->next = sub;
}

// Flattens the clauses into source order first, then emits for each one its condition, a jump past
// it when false, its body, and a jump to the end when another clause follows.
void Emitter::If(ParseNode* n) {
    struct Clause {
        ParseNode* pos;
        ParseNode* cond;
        ParseNode* body;  // BlockBody, ThenBlock, ElseBlock, or IfGoto
    };
    std::vector<Clause> clauses;
    ParseNode* c = FirstChild(n);
    ParseNode* endPos = nullptr;
    ParseNode* pos = nullptr;
    if (c && c->kind == Node_LINENUM) {
        pos = c;
        c = c->next;
    }
    ParseNode* cond = c;
    c = c ? c->next : nullptr;
    clauses.push_back({pos, cond, c});
    c = c ? c->next : nullptr;
    // ELSEIF clauses nest: each holds the ones before it as its first children.
    std::function<void(ParseNode*)> addElseIf = [&](ParseNode* e) {
        // The recursion goes down to the innermost ELSEIF before it pushes anything. With three
        // ELSEIFs, the third holds the second, which holds the first, and they are pushed as
        // first, second, third.
        ParseNode* p = e->firstChild;
        if (p && p->kind == Node_ElseIfBlock) {
            addElseIf(p);
            p = p->next;
        }
        ParseNode* ec = p ? p->next : nullptr;
        clauses.push_back({p, ec, ec ? ec->next : nullptr});
    };
    for (; c; c = c->next) {
        if (c->kind == Node_ElseIfBlock) {
            addElseIf(c);
        } else if (c->kind == Node_ElseBlock) {
            ParseNode* first = FirstChild(c);
            // A childless LINENUM is the position of ELSE itself, and the node after it is the
            // body. Otherwise the ElseBlock is taken as the body, and List walks its children.
            if (first && first->kind == Node_LINENUM && first->firstChild == nullptr)
                clauses.push_back({first, nullptr, first->next});
            else
                clauses.push_back({nullptr, nullptr, c});
        } else if (c->kind == Node_LINENUM) {
            endPos = c;
        }
    }
    // Head of a chain of unresolved jumps. Placeholder(endChain) stores the old head in the new
    // operand and returns the place of that operand; 0 ends the chain. PatchChain later points the
    // whole chain to one place.
    std::uint16_t endChain = 0;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const Clause& cl = clauses[i];
        std::uint16_t falseJump = 0;
        const bool hasFalse = cl.cond != nullptr;
        if (cl.cond) {
            if (i > 0 || cl.pos) Position(cl.pos);
            if (!ExpressionAs(cl.cond, kAsIs)) return;
            Op(BC_JUMP_FALSE);
            Drop(1);
            falseJump = Placeholder();
        }
        EndDepth();
        // THEN with a label needs no statement list: the body is a single jump, which
        // LabelReference resolves or leaves as a fixup.
        if (cl.body && cl.body->kind == Node_IfGoto) {
            Op(BC_JUMP);
            LabelReference(FirstChild(cl.body));
        } else if (cl.body) {
            List(cl.body->firstChild);
        }
        // The last clause falls through to the end, so just the earlier ones need a jump: IF,
        // ELSEIF and ELSE give two. The position of a following ELSE is written before this jump,
        // so it is passed on the way out of the body, not on the way into ELSE.
        if (i + 1 < clauses.size()) {
            const Clause& next = clauses[i + 1];
            if (next.cond == nullptr && next.pos)
                Position(next.pos);
            else
                Op(BC_STMT);
            Op(BC_JUMP);
            endChain = Placeholder(endChain);
        }
        // This must come after the jump to the end, so that a false condition lands on the next
        // clause and not on the jump that skips it.
        if (hasFalse) PatchHere(falseJump);
    }
    // The position comes before the patch, so the chained jumps land behind it. The last clause's
    // fall-through, and its false jump if it has a condition, still pass through it.
    if (endPos) Position(endPos);
    PatchChain(endChain);
}

void Emitter::Loop(ParseNode* n, bool isDo) {
    ParseNode* c = FirstChild(n);
    ParseNode* pos = nullptr;
    ParseNode* top = nullptr;
    ParseNode* body = nullptr;
    ParseNode* endPos = nullptr;
    ParseNode* bottom = nullptr;
    // The children are told apart by kind and by their place around BlockBody: a LINENUM or
    // condition before the body belongs to the top of the loop, one after it to the bottom.
    for (; c; c = c->next) {
        if (c->kind == Node_LINENUM)
            (body ? endPos : pos) = c;
        else if (c->kind == Node_BlockBody)
            body = c;
        else
            (body ? bottom : top) = c;
    }
    // The record lets Exit find this loop. A WHILE pushes none, so EXIT DO inside a WHILE inside a
    // DO leaves the DO.
    if (isDo) g_.blocks.push_back({2, 0});
    Position(pos);
    // Taken before BC_STMT, so the jump back runs that instruction again on each pass, while the
    // loop's own position above runs once on entry.
    const std::uint16_t loopTop = Here();
    Op(BC_STMT);
    // WHILE's condition is a bare expression; DO's carry WhileExpr or UntilExpr.
    auto condition = [](ParseNode* x) {
        return x && (x->kind == Node_WhileExpr || x->kind == Node_UntilExpr) ? FirstChild(x) : x;
    };
    std::uint16_t exitJump = 0;
    if (top) {
        if (!ExpressionAs(condition(top), kAsIs)) return;
        // At the top the jump leaves the loop: UNTIL leaves on true, WHILE on false. At the bottom
        // the jump goes back instead, so the two opcodes are swapped there.
        Op(top->kind == Node_UntilExpr ? BC_JUMP_TRUE : BC_JUMP_FALSE);
        Drop(1);
        exitJump = Placeholder();
    }
    EndDepth();
    if (body) List(body->firstChild);
    Position(endPos);
    if (bottom) {
        if (!ExpressionAs(condition(bottom), kAsIs)) return;
        JumpBack(bottom->kind == Node_UntilExpr ? BC_JUMP_FALSE : BC_JUMP_TRUE, loopTop);
        Drop(1);
    } else {
        JumpBack(BC_JUMP, loopTop);
    }
    if (exitJump) PatchHere(exitJump);
    if (isDo) {
        // The exit jumps of EXIT DO land in the same place as a failed top condition, right behind
        // the jump back. The record is popped after its chain is patched.
        PatchChain(g_.blocks.back().exitChain);
        g_.blocks.pop_back();
    }
}

// A FOR counter is a scalar variable that is not a String and that no enclosing FOR uses.
bool Emitter::ForCounterFits(std::uint16_t var) {
    // Must run before For pushes its own block record, or the search below would find the counter
    // in use by the very loop being checked.
    const std::uint16_t name = SymbolName(m_, var);
    const std::uint16_t tw = TypeWordOf(var);
    if (SymbolKind(m_, var) != kSymVariable ||
        (tw & (kTwArray | kTwList | kTwType | kTwClass | kTwHostClass))) {
        ErrorNamed(kCompileForCounterNotScalar, name);
        return false;
    }
    if (StaticTypeOfWord(tw) == kStString) {
        ErrorNamed(kCompileTypeMismatchOn, name);
        return false;
    }
    // Compares symbols, not names. FOR i inside FOR i is refused even with a DO between them,
    // since all open blocks are searched.
    for (const BlockRecord& b : g_.blocks)
        if (b.kind == 1 && b.counter == var) {
            ErrorNamed(kCompileForCounterInUse, name);
            return false;
        }
    return true;
}

void Emitter::For(ParseNode* n) {
    ParseNode* c = FirstChild(n);
    ParseNode* pos = nullptr;
    if (c && c->kind == Node_LINENUM) {
        pos = c;
        c = c->next;
    }
    ParseNode* counter = c;
    ParseNode* start = counter ? counter->next : nullptr;
    ParseNode* end = start ? start->next : nullptr;
    ParseNode* step = nullptr;
    ParseNode* body = nullptr;
    ParseNode* endPos = nullptr;
    ParseNode* nextName = nullptr;
    // What follows the end value is optional and is told apart by kind alone: STEP, body, position
    // of NEXT and the name after NEXT.
    for (ParseNode* x = end ? end->next : nullptr; x; x = x->next) {
        if (x->kind == Node_ForExpr)
            step = x;
        else if (x->kind == Node_BlockBody)
            body = x;
        else if (x->kind == Node_LINENUM)
            endPos = x;
        else if (x->kind == Node_IDEXPR)
            nextName = x;
    }
    if (pos != nullptr) StatementAt(pos);  // errors of the counter name the FOR line
    const std::uint16_t var = Resolve(counter, true);
    if (var == 0 || start == nullptr || end == nullptr) return;
    Position(pos);
    if (!ForCounterFits(var)) return;
    g_.blocks.push_back({1, 0, var});
    // The operands go on the stack in a fixed order: counter, start, end, step, then the control
    // record. BC_FOR_INIT relies on it, so the value loop below must keep its order.
    Variable(var, true);
    const std::uint8_t vt = StaticTypeOfWord(TypeWordOf(var));
    for (ParseNode* e : {start, end, step ? FirstChild(step) : nullptr}) {
        if (e == nullptr) continue;
        if (TypeOf(e) == kStString) return Error(kCompileRunTypeMismatch);
        if (!ExpressionAs(e, vt)) return;
    }
    // Without a STEP a 1 is still pushed, so BC_FOR_INIT finds the same number of operands. For a
    // counter that is not a Variant, the operand byte names the value type the 1 is converted to.
    if (!step) {
        if (vt == kStVariant) {
            Op(BC_PUSH_ONE);
        } else {
            Op(BC_PUSH_1_CVT);
            Byte(ValueTypeOfDataType(vt));
        }
        Add(1);
    }
    // The loop's hidden control record.
    const std::uint16_t rec = MakeIterationVariable(kSymIteration, ctx_);
    if (rec == 0) return;
    Variable(rec, true);
    Op(BC_FOR_INIT);
    // The operand of BC_FOR_INIT is a jump to the code behind BC_FOR_NEXT, which lets a loop be
    // passed over without running its body.
    const std::uint16_t exitJump = Placeholder();
    EndDepth();
    // Taken after BC_FOR_INIT, so the start, end and step values are evaluated once and not again
    // on each pass.
    const std::uint16_t loopTop = Here();
    if (body) List(body->firstChild);
    Position(endPos);
    // The name after NEXT is resolved and compared as a symbol. It is optional: a bare NEXT closes
    // the loop without this test.
    if (nextName != nullptr && Resolve(nextName, false) != var)
        return ErrorText(kCompileNextNameMismatch, IdName(nextName));
    // The record's reference is pushed again because BC_FOR_NEXT works from the control record
    // alone; counter, limit and step are not pushed a second time.
    Variable(rec, true);
    JumpBack(BC_FOR_NEXT, loopTop);
    EndDepth();
    PatchHere(exitJump);
    PatchChain(g_.blocks.back().exitChain);
    g_.blocks.pop_back();
}

// The selector is evaluated once and stays on the stack while the clauses are tested. Each path
// out pops it once: at the start of a matching body, at CASE ELSE, or at the end when nothing
// matched.
void Emitter::Select(ParseNode* n) {
    ParseNode* c = FirstChild(n);
    ParseNode* pos = nullptr;
    if (c && c->kind == Node_LINENUM) {
        pos = c;
        c = c->next;
    }
    ParseNode* selector = c;
    std::vector<ParseNode*> cases;
    ParseNode* elseBlock = nullptr;
    ParseNode* endPos = nullptr;
    // CASE blocks nest like ELSEIF clauses, the later one holding the earlier as first child, so
    // the recursion collects them in source order.
    std::function<void(ParseNode*)> collect = [&](ParseNode* e) {
        if (e->firstChild && e->firstChild->kind == Node_CaseBlock) collect(e->firstChild);
        cases.push_back(e);
    };
    for (ParseNode* x = selector ? selector->next : nullptr; x; x = x->next) {
        if (x->kind == Node_CaseBlock)
            collect(x);
        else if (x->kind == Node_CaseElseBlock)
            elseBlock = x;
        else if (x->kind == Node_LINENUM)
            endPos = x;
    }
    Position(pos);
    std::uint8_t t = TypeOf(selector);
    // A selector whose type is an error stops here; one that is not scalar is treated as a
    // Variant, which makes the comparisons below use the generic opcodes.
    if (t == kStError) return Error(kCompileRunTypeMismatch);
    if (!IsScalar(t)) t = kStVariant;
    Expression(selector);
    std::uint16_t endChain = 0;
    // Expects the copy of the selector on top of the stack, pushes the value and replaces the two
    // with one result. The value is converted to the selector's type unless that is Variant.
    auto compare = [&](ParseNode* value, int opKind) {
        if (!ExpressionAs(value, t == kStVariant ? kAsIs : t)) return;
        const OperatorCode& oc = kOperators[opKind - Node_OP_ABS];
        Op(t == kStVariant || (t >= 3 && t <= 5) ? oc.generic : oc.typed);
        Drop(1);
    };
    for (ParseNode* cb : cases) {
        // The nested CASE blocks among the children have entries of their own in cases, so they
        // are skipped here; what remains is an optional position, the items and the body.
        ParseNode* x = cb->firstChild;
        while (x && x->kind == Node_CaseBlock) x = x->next;
        Position(x && x->kind == Node_LINENUM ? x : nullptr);
        if (x && x->kind == Node_LINENUM) x = x->next;
        std::vector<ParseNode*> items;
        ParseNode* body = nullptr;
        for (; x; x = x->next) {
            if (x->kind == Node_CaseBody)
                body = x;
            else
                items.push_back(x);
        }
        std::uint16_t bodyChain = 0;
        std::uint16_t falseJump = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            ParseNode* it = items[i];
            // The comparison uses up a copy, so the selector survives for the next item or clause.
            Op(BC_DUP);
            Add(1);
            // For CASE 5 TO 9 with selector s the stack goes from s s to s r1 after the test
            // against 5, then s r1 s with BC_OVER, s r1 r2 after the test against 9, and s r with
            // BC_AND. Both bounds are included.
            if (it->kind == Node_RangeExpr) {
                compare(FirstChild(it), Node_OP_GE);
                Op(BC_OVER);
                Add(1);
                compare(SecondChild(it), Node_OP_LE);
                Op(BC_AND);
                Drop(1);
            } else if (it->kind == Node_CASEISEXPR) {
                compare(FirstChild(it), static_cast<int>(it->value));
            } else {
                compare(it, Node_OP_EQ);
            }
            Drop(1);
            // Items are joined by OR: a hit on any but the last jumps to the body, and just the
            // last one jumps away on a miss. CASE 1, 2 gives JUMP_TRUE for 1 and JUMP_FALSE for 2,
            // and a hit on 2 falls into the body.
            if (i + 1 < items.size()) {
                Op(BC_JUMP_TRUE);
                bodyChain = Placeholder(bodyChain);
            } else {
                Op(BC_JUMP_FALSE);
                falseJump = Placeholder();
            }
        }
        // Hits on earlier items land on the BC_POP, not behind it, so the selector is removed
        // before the body runs.
        PatchChain(bodyChain);
        Op(BC_POP);
        EndDepth();
        if (body) List(body->firstChild);
        Add(1);  // the selector is still on the stack at the next clause
        Op(BC_STMT);
        Op(BC_JUMP);
        endChain = Placeholder(endChain);
        // A miss jumps over the body and its BC_POP, so the selector is still there for the next
        // CASE, for CASE ELSE or for the final pop.
        if (falseJump) PatchHere(falseJump);
    }
    if (elseBlock) {
        ParseNode* x = elseBlock->firstChild;
        if (x && x->kind == Node_LINENUM) {
            Position(x);
            x = x->next;
        }
        Op(BC_POP);
        EndDepth();
        if (x) List(x->firstChild);
    } else {
        Op(BC_POP);
    }
    Position(endPos);
    // Matching clauses jump past the final pop, as they have already removed the selector; landing
    // before it would pop a value that is not theirs.
    PatchChain(endChain);
}

void Emitter::Exit(ParseNode* n) {
    ParseNode* arg = FirstChild(n);
    // The block kinds are 1 for FOR and 2 for DO, with the symbol kind for a procedure. Any other
    // token, or no argument, looks for kind 0 and is named FORALL in the error.
    const int token = arg ? static_cast<int>(arg->value) : 0;
    std::uint16_t kind = 0;
    const char* word = "";
    switch (token) {
        case TokFunction:
            kind = kSymFunction;
            word = "FUNCTION";
            break;
        case TokSub:
            kind = kSymSub;
            word = "SUB";
            break;
        case TokProperty:
            kind = kSymProperty;
            word = "PROPERTY";
            break;
        case TokDo:
            kind = 2;
            word = "DO";
            break;
        case TokFor:
            kind = 1;
            word = "FOR";
            break;
        default:
            kind = 0;
            word = "FORALL";
            break;
    }
    // Searches from the innermost block outwards and passes over other kinds, so EXIT FOR inside a
    // DO inside a FOR leaves the FOR. The jump joins that block's chain and is patched when the
    // block ends.
    for (auto it = g_.blocks.rbegin(); it != g_.blocks.rend(); ++it) {
        if (it->kind != kind) continue;
        // A derived class's destructor leaves through its end, where the parent's follows.
        if (kind >= kSymFunction && !ParentDestructorFollows(g_.procedure)) {
            Op(BC_EXIT_PROC);
        } else {
            Op(BC_JUMP);
            it->exitChain = Placeholder(it->exitChain);
        }
        return;
    }
    ErrorText(kCompileIllegalExit, word);
}

void Emitter::Print(ParseNode* n) {
    ParseNode* c = FirstChild(n);
    const bool toFile = c && c->kind == Node_FileNumber;
    if (toFile) {
        if (!ExpressionAs(FirstChild(c), 1)) return;
        c = c->next;
    }
    int count = 0;
    bool endsWithSeparator = false;
    for (; c; c = c->next) {
        // Keeps the state of the last item seen, which decides whether the line ends. A semicolon
        // adds no code and no count, while a comma is an item of its own: PRINT a; b, has three
        // items and ends with a separator.
        endsWithSeparator = c->kind == Node_PrintComma || c->kind == Node_PrintSemi;
        if (c->kind == Node_PrintSemi) continue;
        ++count;
        if (c->kind == Node_PrintComma) {
            Op(BC_PRINT_COMMA);
            Add(1);
        } else if (c->kind == Node_TabExpr || c->kind == Node_SpcExpr) {
            if (!ExpressionAs(FirstChild(c), 1)) return;
            // The column or count is already on the stack and the instruction turns it into a
            // print item, so the depth does not change.
            Op(c->kind == Node_TabExpr ? BC_PRINT_TAB : BC_PRINT_SPC);
        } else if (!ExpressionAs(c, kAsIs)) {
            return;
        }
    }
    // The count is a single byte in the code, so 255 items is the most one statement can hold.
    if (count > 255) return Error(kCompileTooManyItems);
    if (toFile) {
        Op(BC_FILE);
        Byte(endsWithSeparator ? 4 : 3);
    } else {
        Op(endsWithSeparator ? BC_PRINT_NOLF : BC_PRINT);
    }
    Byte(static_cast<std::uint8_t>(count));
}

// The label symbol a LABELDEF or LABELREF names, made on first sight in the procedure's
// label table; 0 outside a procedure.
std::uint16_t Emitter::Label(ParseNode* n) {
    if (n == nullptr || g_.procedure == 0) return 0;
    std::string text(NodeText(*n, ctx_.pool));
    // A definition may carry its colon and blanks in the text where a reference does not; trimming
    // gives both the same name, and interning in upper case makes the match independent of case.
    while (!text.empty() && (text.back() == ':' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    std::uint16_t hash = 0;
    const std::uint16_t name = InternNameUpper(text, &hash, m_.names);
    // The table belongs to the current procedure, so the same label name in two procedures makes
    // two symbols.
    const TableRef table =
        TableRef::InBlock(static_cast<std::uint16_t>(g_.procedure + sym::kLabelTable));
    if (std::uint16_t l = FindSymbol(m_, hash, name, table)) return l;
    const std::uint16_t l = ReserveSymbolSpace(sym::kLabelSize, m_);
    // kFlForward marks a label that is referenced but not yet defined. The fixup field starts at
    // 0, an empty chain, and grows with each reference until DefineLabel patches it.
    AddSymbolRecord(m_, l, hash, kSymLabel, kFlForward, table);
    SetSymbolName(m_, l, name);
    m_.symbols.set_u16(l + sym::kLabelFixups, 0);
    return l;
}

// The jump operand to a label: resolved at once for a defined label, else chained.
void Emitter::LabelReference(ParseNode* n) {
    const std::uint16_t l = Label(n);
    // A zero operand still keeps the jump instruction at its full length when no label could be
    // made.
    if (l == 0) return Word(0);
    if (!(SymbolFlags(m_, l) & kFlForward)) {
        // The distance counts from behind the two-byte operand. With the label at 100 and the
        // operand at 120 it is 100 - 122 = -22, stored as 65514 in the unsigned word.
        Word(static_cast<std::uint16_t>(m_.symbols.u16(l + sym::kLabelCode) - (Here() + 2)));
        return;
    }
    const std::uint16_t at = Placeholder(m_.symbols.u16(l + sym::kLabelFixups));
    m_.symbols.set_u16(l + sym::kLabelFixups, at);
}

void Emitter::DefineLabel(ParseNode* n) {
    const std::uint16_t l = Label(n);
    if (l == 0) return;
    if (!(SymbolFlags(m_, l) & kFlForward))
        return ErrorNamed(kCompileDuplicateLabel, SymbolName(m_, l));
    // The waiting jumps are patched before the flag and the chain are cleared. From then on
    // LabelReference computes the distance directly, and a second definition is refused.
    PatchChain(m_.symbols.u16(l + sym::kLabelFixups));
    m_.symbols.set_u8(l + 1u, static_cast<std::uint8_t>(SymbolFlags(m_, l) & ~kFlForward));
    m_.symbols.set_u16(l + sym::kLabelCode, Here());
    m_.symbols.set_u16(l + sym::kLabelFixups, 0);
}

void Emitter::Goto(ParseNode* n) {
    Op(n->flags == BC_GOSUB ? BC_GOSUB : BC_JUMP);
    LabelReference(FirstChild(n));
}

void Emitter::OnGoto(ParseNode* n) {
    ParseNode* selector = FirstChild(n);
    if (!ExpressionAs(selector, 1)) return;
    Op(n->flags == BC_ON_GOSUB ? BC_ON_GOSUB : BC_ON_GOTO);
    Drop(1);
    // The number of labels is known only after they are written, so a zero byte holds the place
    // and is patched below. The jump operands follow it in source order.
    const std::uint16_t countAt = Here();
    Byte(0);
    int count = 0;
    for (ParseNode* l = selector->next; l; l = l->next) {
        if (++count > 255) return Error(kCompileTooManyLabels);
        LabelReference(l);
    }
    PatchCodeByte(countAt, static_cast<std::uint8_t>(count), m_);
}

// ON ERROR [n] RESUME NEXT (form 1), GOTO label (2), GOTO 0 (3).
void Emitter::OnError(ParseNode* n) {
    std::int16_t number = 0;
    ParseNode* label = nullptr;
    for (ParseNode* c = FirstChild(n); c; c = c->next) {
        if (c->kind == Node_ErrorItem) {
            // A literal error number is an Integer (67), a named one an Integer constant (66).
            if (c->value == TokIntegerconst) {
                ValueSlot v = MakeEmptySlot();
                // The number goes into the code as one 16-bit word, so a literal that cannot be
                // read, or whose type is not Integer, is refused.
                if (NumericLiteralValue(NodeText(*c, ctx_.pool), v) != 0 || v.type != VtInteger)
                    return Error(kCompileErrorNumberLiteral);
                number = v.v.i16;
                continue;
            }
            // Resolve takes an IDEXPR and ConstantIntegerValue a REF around one, so both are built
            // here from copies. The parse tree stays as it is, and the cleared next keeps the
            // following child out of the name.
            ParseNode item = *c;
            item.kind = Node_REF;
            ParseNode id = *c;
            id.kind = Node_IDEXPR;
            item.firstChild = &id;
            id.next = nullptr;
            const std::uint16_t s = Resolve(&id, false);
            if (s == 0 || SymbolKind(m_, s) != kSymConstant ||
                m_.symbols.u8(s + sym::kConstValue + 10) != VtInteger ||
                ConstantIntegerValue(&item, number, ctx_) != 0)
                return ErrorText(kCompileErrorNumberName, IdName(c));
        } else if (c->kind == Node_LABELREF) {
            label = c;
        }
    }
    if (n->flags == 3) {  // ON ERROR GOTO 0 (the action refused any other number)
        Op(BC_ONERROR_OFF);
        return Word(static_cast<std::uint16_t>(number));
    }
    // The handler record lives in the procedure's locals.
    std::uint16_t err = 0;
    // The space is reserved at compile time, once for each ON ERROR statement of form 1 or 2; its
    // offset becomes the second operand.
    const std::uint16_t slot = ReserveVariableSpace(16, true, err, ctx_);
    if (err) return Error(err);
    Op(n->flags == 1 ? BC_ONERROR_RESUME_NEXT : BC_ONERROR_GOTO);
    Word(static_cast<std::uint16_t>(number));
    Word(slot);
    if (n->flags == 1) return;
    // The GOTO form is followed by the handler's entry and an ordinary jump, so the label may also
    // be defined later in the procedure, through the same fixups as GOTO.
    Op(BC_HANDLER_ENTRY);
    Op(BC_JUMP);
    LabelReference(label);
}

void Emitter::Resume(ParseNode* n) {
    switch (n->flags) {
        case 1:
            return Op(BC_RESUME_NEXT);
        case 2:
            Op(BC_RESUME_LABEL);
            return LabelReference(FirstChild(n));
        case 3:
            // RESUME with a number accepts just 0, compared as text, and gives the same
            // instruction as a bare RESUME.
            if (std::string(NodeText(*n, ctx_.pool)) != "0") return Error(kCompileIllegalResume);
            return Op(BC_RESUME);
        default:
            return Op(BC_RESUME);
    }
}

void Emitter::RaiseError(ParseNode* n) {
    ParseNode* number = FirstChild(n);
    if (!ExpressionAs(number, 1)) return;
    // The text is optional and selects the opcode: BC_ERROR_TEXT expects number and text on the
    // stack in that order, BC_ERROR the number alone.
    if (ParseNode* text = NextSibling(number)) {
        if (!ExpressionAs(text, kStString)) return;
        Op(BC_ERROR_TEXT);
    } else {
        Op(BC_ERROR);
    }
}

void Emitter::ProcedureStart(ParseNode* n) {
    // A PROPERTY half names itself; a SUB or FUNCTION header is the first child, its
    // parent-constructor clause the second.
    ParseNode* header = n->kind == Node_PROPDCL ? n : FirstChild(n);
    const std::uint16_t proc = header ? static_cast<std::uint16_t>(header->value) : 0;
    if (proc == 0) return;
    g_.procedure = proc;
    g_.bodyStart = Here();
    g_.blocks.clear();
    // The procedure's own block lies at the bottom of the list, so EXIT SUB finds it from inside
    // any nesting of loops, and ProcedureEnd finds it with front().
    g_.blocks.push_back({SymbolKind(m_, proc), 0});
    g_.depth = g_.maxDepth = 0;
    ParseNode* clause = n->kind == Node_PROPDCL ? nullptr : NextSibling(header);
    // The parent's call counts toward the stack need, which keeps the body's maximum.
    ParentConstructor(proc, clause && clause->kind == Node_AliasExpr ? clause : nullptr);
    g_.depth = 0;
}

void Emitter::ProcedureEnd(ParseNode* n) {
    const std::uint16_t proc = static_cast<std::uint16_t>(n->value);
    // Closes the procedure that ProcedureStart opened and no other; if that start did not get as
    // far as setting g_.procedure, nothing is emitted here.
    if (proc == 0 || proc != g_.procedure) return;
    ParseNode* endPos = nullptr;
    for (ParseNode* c = FirstChild(n); c; c = c->next)
        if (c->kind == Node_LINENUM && c->firstChild == nullptr) endPos = c;
    if (endPos) Position(endPos);
    m_.symbols.set_u16(proc + sym::kEntry, g_.bodyStart);
    // Chained exits land before ParentDestructor, so leaving a derived destructor early still runs
    // the parent's.
    if (!g_.blocks.empty()) PatchChain(g_.blocks.front().exitChain);
    EndDepth();
    ParentDestructor(proc);
    // Written after ParentDestructor, so that the stack its call needs is part of the maximum.
    m_.symbols.set_u16(proc + sym::kStackNeed, g_.maxDepth);
    Op(BC_END_PROC);
    g_.blocks.clear();
    g_.procedure = 0;
    g_.depth = g_.maxDepth = 0;
}

void Emitter::Statement(ParseNode* n) {
    if (n == nullptr) return;
    switch (n->kind) {
        case Node_LINENUM: {
            if (n->firstChild == nullptr) return;
            const std::uint16_t start = m_.code.used;
            Position(n);
            const std::uint16_t after = m_.code.used;
            Statement(n->firstChild);
            // A declaration at module level leaves no code, not even its position.
            if (ctx_.scopeFlags == 1 && m_.code.used == after) m_.code.used = start;
            return;
        }
        case Node_ASSIGNMENTSTMT:
            return Let(n);
        case Node_SUBNAME:
        case Node_SUBCALL:
            return CallStatement(n);
        case Node_IFBLOCK:
            return If(n);
        case Node_WHILEBLOCK:
            return Loop(n, false);
        case Node_DOBLOCK:
            return Loop(n, true);
        case Node_FORBLOCK:
            return For(n);
        case Node_ITERBLOCK:
            return ForAll(n);
        case Node_REDIMSTMT:
            return Redim(n);
        case Node_ERASESTMT:
            return Erase(n);
        case Node_SELECTBLOCK:
            return Select(n);
        case Node_EXITSTMT:
            return Exit(n);
        case Node_PRINTSTMT:
            return Print(n);
        case Node_FULLSUBPDCL:
        case Node_PROPDCL:
            return ProcedureStart(n);
        case Node_SUBPBLK:
            return ProcedureEnd(n);
        case Node_ENDCLASS:
            return ClassEnd(n);
        case Node_SETSTMT:
            return Set(n);
        case Node_BINDSTMT:
            return Bind(n);
        case Node_DESTRUCTOR:
            return Delete(n);
        case Node_DIMIDLIST:
            return DeclarationList(n);
        case Node_ONEVENTSTMT:
            return OnEvent(n);
        case Node_USESTMT:
            return Use(n);
        case Node_LABELDEF:
            return DefineLabel(n);
        case Node_GOTOSTMT:
            return Goto(n);
        case Node_RETURNSTMT:
            return Op(BC_RETURN);
        case Node_ONGOTOSTMT:
            return OnGoto(n);
        case Node_ONERRORSTMT:
            return OnError(n);
        case Node_RESUMESTMT:
            return Resume(n);
        case Node_ERRORSTMT:
            return RaiseError(n);
        case Node_ERRSTMT:
            if (!ExpressionAs(FirstChild(n), 1)) return;
            return Op(BC_SET_ERR);
        case Node_OPENSTMT:
        case Node_CLOSESTMT:
        case Node_RESETSTMT:
        case Node_WRITESTMT:
        case Node_INPUTSTMT:
        case Node_PUTSTMT:
        case Node_LOCKSTMT:
        case Node_FSTRSTMT:
        case Node_SEEKSTMT:
        case Node_WIDTHSTMT:
        case Node_SETATTRSTMT:
            return FileStatement(n);
        case Node_EXECUTESTMT:
            if (!ExpressionAs(FirstChild(n), kStString)) return;
            return Op(BC_EXECUTE);
        case Node_RANDOMIZESTMT:
            // Without a seed the result of TIMER is pushed in its place, so the builtin call below
            // finds one argument in both cases.
            if (ParseNode* seed = FirstChild(n)) {
                if (!ExpressionAs(seed, 3)) return;
            } else {
                Op(BC_BUILTIN);
                Byte(49);  // TIMER
                Add(1);
            }
            Op(BC_BUILTIN);
            return Byte(8);
        case Node_SENDKEYSSTMT: {
            ParseNode* keys = FirstChild(n);
            if (!ExpressionAs(keys, kStString)) return;
            // The wait argument is optional in the source but not for the builtin: without it a
            // False is pushed, so two values are on the stack either way.
            if (ParseNode* wait = NextSibling(keys)) {
                if (!ExpressionAs(wait, 1)) return;
            } else {
                Op(BC_PUSH_FALSE);
                Add(1);
            }
            Op(BC_BUILTIN);
            return Byte(11);
        }
        case Node_DOEVENTSSTMT:
            Op(BC_BUILTIN);
            return Byte(3);
        case Node_STOPSTMT:
            return Op(BC_STOP);
        case Node_ENDSTMT:
            return Op(BC_END);
        case Node_BEEPSTMT:
            Op(BC_BUILTIN);
            return Byte(1);
        case Node_BISTMT:
            return BuiltinStatement(n);
        case Node_MIDSTMT:
        case Node_MIDBSTMT:
            return MidStatement(n);
        default:
            return;  // declarations and kinds without code
    }
}

}  // namespace merok::script::codegen
