// The design-time family: a method or property called through a class reference is applied in
// the designer to the objects of the class on the screen being designed: its current object
// when that is of the class, else its selected objects of the class (with the pending byte
// set only the current selected one), and for the Object and Link classes its current link.
// Each target is reached through a temporary reference whose cell holds it, so the method
// takes its ordinary path for a live object. Only the designed application's own screens are
// reached: the design screen must belong to the application of the reference's owner screen.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "classes/cells.h"

extern "C" {
// UtilList stays incomplete in this header: the templates below never look inside it. They walk it
// with FirstNode, NextNode and ListElement and give it back with FreeList.
struct UtilList;
ScreenObjectRecord* DrawGetCurrentSelected(ScreenRecord* screen);
}

namespace merok::adt {

// The screen a class reference acts on: the screen open in the designer when it belongs to
// the reference's application; null otherwise.
ScreenRecord* DesignScreenFor(AdtCell& cell);
// An empty reference: pending cleared, 5030 raised in the running script.
void RaiseEmptyReference(AdtCell& cell);
// ApplyAll calls this after the method has run, once for a whole set of selected objects. In the
// two object branches it comes before pending is set to 0, so the cell passed in still carries the
// state that chose the targets; keep that order.
void MarkModified(ScreenRecord* screen, const AdtCell& cell);
// The targets of step 6: the current selected object (pending set) or every selected object.
UtilList* TargetList(ScreenRecord* screen, const AdtCell& cell);
// The loops skip a node whose element is null, so a null here drops one node and does not end the
// walk.
ScreenObjectRecord* ListElement(const void* node);
// A null node ends the walk, so an empty list has to give null here for the loops to run zero
// times.
const void* FirstNode(UtilList* list);
const void* NextNode(const void* node);
// Both templates call this on whatever TargetList returned, without testing it for null. No node
// may be read afterwards, but the object records found through the list are still used: ApplyFirst
// frees the list first and then calls the method on its element.
void FreeList(UtilList* list);
// Null means that no link is current; both templates then pass over the link step.
LinkRecord* CurrentLink(ScreenRecord* screen);

// A cell made for one application: the target (an object, or a link), with the caller's owner
// and class.
class TemporaryReference {
public:
    // The type of the pointer picks the constructor, which lets the generic apply lambdas below
    // treat an object and a link with the same code.
    TemporaryReference(const AdtCell& caller, ScreenObjectRecord* target);
    TemporaryReference(const AdtCell& caller, LinkRecord* link);
    // In the apply lambdas the reference is a local: it outlives the method call and ends before
    // the next target gets its own. A method should therefore not keep the id after it returns.
    ~TemporaryReference();
    // A copy would carry the same id, and the destructor would then run twice for one cell.
    TemporaryReference(const TemporaryReference&) = delete;
    TemporaryReference& operator=(const TemporaryReference&) = delete;
    // This number goes to the method as its first argument, in place of the class reference the
    // caller used.
    std::uint32_t id() const { return id_; }

private:
    std::uint32_t id_ = 0;
};

// What a member answers: I and L the last application's value (-1 when none); S the last
// application's text (the empty text when none); V nothing.
template <class R>
class Outcome {
public:
    // The starting value is what Value answers if Apply is never called, so it doubles as the "no
    // target" result.
    explicit Outcome(R initial) : value_(initial) {}
    template <class F>
    void Apply(F&& call) {
        // Each call overwrites the one before: targets answering 3, 0 and 7 give 7. If the call
        // throws, the old value stays and the exception passes on to the caller.
        value_ = call();
    }
    R Value() const { return value_; }

private:
    R value_;
};
// Text is copied into a string straight after each call, while the target's temporary reference
// still exists, because a pointer returned by one call need not stay valid once the next is made.
template <>
class Outcome<const char*> {
public:
    // The argument is the null pointer from Initial and is ignored; text_ starts empty, which is
    // already the answer for no target.
    explicit Outcome(const char*) {}
    template <class F>
    void Apply(F&& call) {
        // Unlike the other two forms, this one stops an exception here, so the loop in ApplyAll
        // goes on to the next target. The copy is inside the try as well, since the assignment can
        // throw when memory runs out.
        try {
            const char* t = call();
            // Null has to become the empty text first: assigning a null pointer to a std::string
            // is undefined.
            text_ = t ? t : "";
        } catch (...) {
            // Clearing also drops what an earlier target answered: if the first gives "abc" and
            // the last throws, the result is empty, not "abc".
            text_.clear();
        }
    }
    // ApplyAll returns this pointer just as its local Outcome is destroyed, so it must not point
    // into text_; the characters have to live somewhere that outlasts this object.
    const char* Value() const;

private:
    std::string text_;
};
// There is no value to store for void. Value still exists so that ApplyAll can write the same
// return statement for every R; returning a void expression from a void function is allowed.
template <>
class Outcome<void> {
public:
    // Takes the int 0 that Initial<void> gives, only so that the construction in ApplyAll
    // compiles.
    explicit Outcome(int) {}
    template <class F>
    void Apply(F&& call) {
        call();
    }
    void Value() const {}
};

// The return type is deduced because it is not always R: for void it is int. The if constexpr
// chain discards the branches not taken, so the cast of -1 is never compiled for a pointer, where
// it would be an error.
template <class R>
auto Initial() {
    if constexpr (std::is_void_v<R>)
        return 0;
    else if constexpr (std::is_pointer_v<R>)
        return static_cast<R>(nullptr);
    else
        return static_cast<R>(-1);
}

// The targets in turn (the members marked all).
template <class R, class... A>
R ApplyAll(R (*method)(std::uint32_t, A...), std::uint32_t reference, A... args) {
    // Each return below goes through result, so a call that reaches no target answers -1, the
    // empty text or nothing, according to R. A method may answer -1 itself, so a caller cannot
    // tell the two cases apart by the value.
    Outcome<R> result(Initial<R>());
    AdtCell* cell = FindCell(reference);
    if (!cell || !method) return result.Value();
    // A live object is accepted here as well as a class reference; only a cell that is neither
    // counts as empty. No return follows the call, so if it comes back the steps below run with
    // pending already cleared.
    if (!LiveObject(*cell) && !IsClassReference(*cell)) RaiseEmptyReference(*cell);
    ScreenRecord* design = DesignScreenFor(*cell);
    // With no design screen to act on, pending is dropped, so that it does not carry over to the
    // next call through the same cell.
    if (!design) {
        cell->pending = 0;
        return result.Value();
    }
    // With the class bit removed, the word can be compared with the type of an object record. The
    // value 0 stands for the Object class and is treated as "any type" in the list loop below.
    const std::uint16_t type = cell->class_word & ~kClassReferenceBit;
    // The arguments are passed on unmoved, so each target gets the same values. For a pointer
    // argument each target gets the same address, and what a later one writes there replaces what
    // an earlier one wrote. The temporary reference is declared before the call, so it lasts until
    // the answer is stored, which the text form relies on.
    auto apply = [&](auto* target) {
        TemporaryReference t(*cell, target);
        result.Apply([&] { return method(t.id(), args...); });
    };
    // There is no special case for 0 here, so a reference to the Object class does not take an
    // object merely for being current. It tries the selection and the link first and comes back to
    // the current object at the very end.
    if (design->current_object && design->current_object->type == type) {
        apply(design->current_object);
        MarkModified(design, *cell);
        cell->pending = 0;
    }
    // The test is made afresh because the method has run in between and can have changed the
    // current object. If a current object of the class is still there, the work is done. If it is
    // now null or of another type, the selected objects are tried too, and as pending is 0 by
    // then, TargetList gives all of them.
    if (design->current_object && design->current_object->type == type) return result.Value();
    bool applied = false;
    // TargetList depends on pending, so it must run before the clearing that follows the loop.
    UtilList* list = TargetList(design, *cell);
    // NextNode is called after the method has run on the element, so the nodes must stay valid
    // during that call; the list is released only when the walk is over.
    for (const void* n = FirstNode(list); n; n = NextNode(n)) {
        ScreenObjectRecord* e = ListElement(n);
        // Type 0 takes each element that is not null; another type filters. With objects of types
        // 3, 5 and 3 selected and a reference to type 5, only the second gets the call.
        if (e && (type == 0 || e->type == type)) {
            apply(e);
            applied = true;
        }
    }
    // The screen is marked once for the whole set, not once per object, and not at all when no
    // element matched.
    if (applied) {
        MarkModified(design, *cell);
        cell->pending = 0;
    }
    FreeList(list);
    // For the Object class the link is an addition to the selected objects, not an alternative. It
    // is applied after them, so its answer is the one returned.
    if (type == 0 || type == kObjectLink)
        if (LinkRecord* link = CurrentLink(design)) {
            apply(link);
            applied = true;
            MarkModified(design, *cell);
        }
    // A specific class that matched nothing stops here with the starting value. Only the Object
    // class, with no selected object and no link reached, goes on to the fallback.
    if (applied || type != 0) return result.Value();
    // Last resort for the Object class: the current object, whatever its type. If there is none,
    // the starting value is returned.
    if (design->current_object) apply(design->current_object);
    cell->pending = 0;
    return result.Value();
}

// The first target only (the members marked first match): 0 when nothing matched.
template <class R, class... A>
R ApplyFirst(R (*method)(std::uint32_t, A...), std::uint32_t reference, A... args) {
    // R has to be a number here: returning -1 does not compile for a pointer or for void, so
    // members answering text or nothing cannot be built on this template.
    AdtCell* cell = FindCell(reference);
    // The failures differ by value: -1 means no cell, no method or no design screen, while 0 means
    // that there was a screen but nothing on it matched.
    if (!cell || !method) return -1;
    if (!LiveObject(*cell) && !IsClassReference(*cell)) RaiseEmptyReference(*cell);
    ScreenRecord* design = DesignScreenFor(*cell);
    if (!design) {
        cell->pending = 0;
        return -1;
    }
    const std::uint16_t type = cell->class_word & ~kClassReferenceBit;
    // The method's answer is returned directly, with no Outcome in between, so an exception from
    // it reaches the caller of ApplyFirst.
    auto apply = [&](auto* target) {
        TemporaryReference t(*cell, target);
        return method(t.id(), args...);
    };
    // Returning at once means that the current object is not tested a second time after the call,
    // as ApplyAll does.
    if (design->current_object && design->current_object->type == type)
        return apply(design->current_object);
    UtilList* list = TargetList(design, *cell);
    // The order of the list decides which object counts as first when several match.
    for (const void* n = FirstNode(list); n; n = NextNode(n)) {
        ScreenObjectRecord* e = ListElement(n);
        if (e && (type == 0 || e->type == type)) {
            // The list is released before the method runs, so it is already gone if the method
            // throws. The element stays usable because it is a pointer to the object record, not
            // to the node. The walk must not continue after this point.
            FreeList(list);
            return apply(e);
        }
    }
    // Reached only when no element matched, so each path through the function frees the list
    // exactly once.
    FreeList(list);
    // Each earlier match has already returned, so the link is used only when no object was: with
    // one selected object and a current link, a reference to the Object class reaches the object
    // here, but both in ApplyAll.
    if (type == 0 || type == kObjectLink)
        if (LinkRecord* link = CurrentLink(design)) return apply(link);
    if (type == 0 && design->current_object) return apply(design->current_object);
    return 0;
}

}  // namespace merok::adt

// The members, by result letter, underscore, argument letters (design_time.cpp).
extern "C" {
// C linkage allows no overloading, so each signature needs a name of its own. Here the result is
// I, and IIIL stands for three 16-bit integers and a 32-bit one; the reference has no letter. The
// method's type must match exactly, since calling a function through a pointer of another function
// type is undefined.
std::int16_t AUTHORI_IIIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, std::int32_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, std::int32_t a3);
std::int16_t AUTHORI_ILII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                 std::int16_t, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                          std::int16_t a2, std::int16_t a3);
std::int32_t AUTHORL_III(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int16_t a2);
std::int32_t AUTHORL_ILI(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int16_t a2);
std::int32_t AUTHORL_ISS(std::int32_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2);
// With the result letter V the caller gets no sign of whether a target was reached.
void AUTHORV_IIII(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                 std::int16_t),
                  std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                  std::int16_t a3);
std::int16_t AUTHORI_ISSS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                 const char*, const char*),
                          std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2,
                          const char* a3);
std::int16_t AUTHORI_IISI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 const char*, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2,
                          std::int16_t a3);
std::int16_t AUTHORI_ILIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                 std::int16_t, std::int32_t),
                          std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                          std::int16_t a2, std::int32_t a3);
std::int16_t AUTHORI_SSSS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                 const char*, const char*),
                          std::uint32_t reference, const char* a0, const char* a1, const char* a2,
                          const char* a3);
std::int16_t AUTHORI_LLLL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                 std::int32_t, std::int32_t),
                          std::uint32_t reference, std::int32_t a0, std::int32_t a1,
                          std::int32_t a2, std::int32_t a3);
// P joins the letter after it into one pointer argument: PIPI is two pointers to 16-bit integers,
// not four arguments. Should the call go to several targets, they all receive the same two
// addresses.
std::int16_t AUTHORI_PIPI(std::int16_t (*method)(std::uint32_t, std::int16_t*, std::int16_t*),
                          std::uint32_t reference, std::int16_t* a0, std::int16_t* a1);
std::int16_t AUTHORI_IIII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, std::int16_t a3);
// PS is passed as void*, unlike a plain S, which is const char*. The compiler therefore does not
// check what a1, a2 and a3 point to.
std::int16_t AUTHORI_IPSPSPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*, void*,
                                                    void*),
                             std::uint32_t reference, std::int16_t a0, void* a1, void* a2,
                             void* a3);
// A stands for a void* argument here and takes one place among the letters: L, A, L, L.
std::int16_t AUTHORI_LALL(std::int16_t (*method)(std::uint32_t, std::int32_t, void*, std::int32_t,
                                                 std::int32_t),
                          std::uint32_t reference, std::int32_t a0, void* a1, std::int32_t a2,
                          std::int32_t a3);
std::int16_t AUTHORI_SIS(std::int16_t (*method)(std::uint32_t, const char*, std::int16_t,
                                                const char*),
                         std::uint32_t reference, const char* a0, std::int16_t a1, const char* a2);
void AUTHORV_IIIII(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                  std::int16_t, std::int16_t),
                   std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                   std::int16_t a3, std::int16_t a4);
std::int16_t AUTHORI_SSS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                const char*),
                         std::uint32_t reference, const char* a0, const char* a1, const char* a2);
const char* AUTHORS_SI(const char* (*method)(std::uint32_t, const char*, std::int16_t),
                       std::uint32_t reference, const char* a0, std::int16_t a1);
const char* AUTHORS_IL(const char* (*method)(std::uint32_t, std::int16_t, std::int32_t),
                       std::uint32_t reference, std::int16_t a0, std::int32_t a1);
const char* AUTHORS_II(const char* (*method)(std::uint32_t, std::int16_t, std::int16_t),
                       std::uint32_t reference, std::int16_t a0, std::int16_t a1);
const char* AUTHORS_LS(const char* (*method)(std::uint32_t, std::int32_t, const char*),
                       std::uint32_t reference, std::int32_t a0, const char* a1);
const char* AUTHORS_LL(const char* (*method)(std::uint32_t, std::int32_t, std::int32_t),
                       std::uint32_t reference, std::int32_t a0, std::int32_t a1);
void AUTHORV_II(void (*method)(std::uint32_t, std::int16_t, std::int16_t), std::uint32_t reference,
                std::int16_t a0, std::int16_t a1);
void AUTHORV_IS(void (*method)(std::uint32_t, std::int16_t, const char*), std::uint32_t reference,
                std::int16_t a0, const char* a1);
void AUTHORV_SI(void (*method)(std::uint32_t, const char*, std::int16_t), std::uint32_t reference,
                const char* a0, std::int16_t a1);
std::int16_t AUTHORI_SI(std::int16_t (*method)(std::uint32_t, const char*, std::int16_t),
                        std::uint32_t reference, const char* a0, std::int16_t a1);
std::int16_t AUTHORI_SS(std::int16_t (*method)(std::uint32_t, const char*, const char*),
                        std::uint32_t reference, const char* a0, const char* a1);
std::int16_t AUTHORI_PI(std::int16_t (*method)(std::uint32_t, std::int16_t*),
                        std::uint32_t reference, std::int16_t* a0);
std::int16_t AUTHORI_IL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t),
                        std::uint32_t reference, std::int16_t a0, std::int32_t a1);
std::int16_t AUTHORI_II(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1);
std::int16_t AUTHORI_IS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*),
                        std::uint32_t reference, std::int16_t a0, const char* a1);
std::int16_t AUTHORI_LS(std::int16_t (*method)(std::uint32_t, std::int32_t, const char*),
                        std::uint32_t reference, std::int32_t a0, const char* a1);
std::int16_t AUTHORI_LL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t),
                        std::uint32_t reference, std::int32_t a0, std::int32_t a1);
std::int16_t AUTHORI_LI(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int16_t),
                        std::uint32_t reference, std::int32_t a0, std::int16_t a1);
std::int16_t AUTHORI_AA(std::int16_t (*method)(std::uint32_t, void*, void*),
                        std::uint32_t reference, void* a0, void* a1);
// AI is a single argument, a pointer to 16-bit integers, not an A followed by an I. The signature
// equals that of AUTHORI_PI, so the compiler cannot notice one being used for the other.
std::int16_t AUTHORI_AI(std::int16_t (*method)(std::uint32_t, std::int16_t*),
                        std::uint32_t reference, std::int16_t* a0);
std::int16_t AUTHORI_AS(std::int16_t (*method)(std::uint32_t, void*, const char*),
                        std::uint32_t reference, void* a0, const char* a1);
// D is a double passed by value; PD, further down, is a pointer to one.
std::int16_t AUTHORI_IID(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t, double),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1, double a2);
std::int16_t AUTHORI_IIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int32_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int32_t a2);
std::int16_t AUTHORI_III(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int16_t a2);
std::int16_t AUTHORI_IIS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2);
std::int16_t AUTHORI_ILS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1, const char* a2);
std::int16_t AUTHORI_ILL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int32_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int32_t a2);
std::int16_t AUTHORI_ILI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int16_t a2);
std::int16_t AUTHORI_IPI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t*),
                         std::uint32_t reference, std::int16_t a0, std::int16_t* a1);
std::int16_t AUTHORI_ISS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2);
std::int32_t AUTHORL_IL(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int32_t),
                        std::uint32_t reference, std::int16_t a0, std::int32_t a1);
std::int32_t AUTHORL_II(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int16_t),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1);
// V in the argument place means none: the method receives the reference and nothing else.
const char* AUTHORS_V(const char* (*method)(std::uint32_t), std::uint32_t reference);
const char* AUTHORS_S(const char* (*method)(std::uint32_t, const char*), std::uint32_t reference,
                      const char* a0);
const char* AUTHORS_L(const char* (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                      std::int32_t a0);
const char* AUTHORS_I(const char* (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                      std::int16_t a0);
void AUTHORV_I(void (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
               std::int16_t a0);
void AUTHORV_V(void (*method)(std::uint32_t), std::uint32_t reference);
void AUTHORV_S(void (*method)(std::uint32_t, const char*), std::uint32_t reference, const char* a0);
std::int16_t AUTHORI_V(std::int16_t (*method)(std::uint32_t), std::uint32_t reference);
std::int16_t AUTHORI_S(std::int16_t (*method)(std::uint32_t, const char*), std::uint32_t reference,
                       const char* a0);
std::int16_t AUTHORI_L(std::int16_t (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                       std::int32_t a0);
std::int16_t AUTHORI_I(std::int16_t (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                       std::int16_t a0);
std::int16_t AUTHORI_A(std::int16_t (*method)(std::uint32_t, void*), std::uint32_t reference,
                       void* a0);
std::int32_t AUTHORL_L(std::int32_t (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                       std::int32_t a0);
std::int32_t AUTHORL_I(std::int32_t (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                       std::int16_t a0);
std::int32_t AUTHORL_V(std::int32_t (*method)(std::uint32_t), std::uint32_t reference);
std::int16_t AUTHORI_SSISS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                  std::int16_t, const char*, const char*),
                           std::uint32_t reference, const char* a0, const char* a1, std::int16_t a2,
                           const char* a3, const char* a4);
std::int16_t AUTHORI_LLSLL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                  const char*, std::int32_t, std::int32_t),
                           std::uint32_t reference, std::int32_t a0, std::int32_t a1,
                           const char* a2, std::int32_t a3, std::int32_t a4);
std::int16_t AUTHORI_LLALL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t, void*,
                                                  std::int32_t, std::int32_t),
                           std::uint32_t reference, std::int32_t a0, std::int32_t a1, void* a2,
                           std::int32_t a3, std::int32_t a4);
std::int16_t AUTHORI_IIIII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                  std::int16_t, std::int16_t, std::int16_t),
                           std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                           std::int16_t a2, std::int16_t a3, std::int16_t a4);
std::int16_t AUTHORI_LLS(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                const char*),
                         std::uint32_t reference, std::int32_t a0, std::int32_t a1, const char* a2);
// Four pointers of the same type: the compiler cannot catch them being passed in the wrong order.
std::int16_t AUTHORI_PIPIPIPI(std::int16_t (*method)(std::uint32_t, std::int16_t*, std::int16_t*,
                                                     std::int16_t*, std::int16_t*),
                              std::uint32_t reference, std::int16_t* a0, std::int16_t* a1,
                              std::int16_t* a2, std::int16_t* a3);
// Read as I, PS, PI, PS: the 16-bit pointer sits between two untyped ones.
std::int16_t AUTHORI_IPSPIPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*,
                                                    std::int16_t*, void*),
                             std::uint32_t reference, std::int16_t a0, void* a1, std::int16_t* a2,
                             void* a3);
void AUTHORV_IIIS(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                 const char*),
                  std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                  const char* a3);
std::int16_t AUTHORI_IIIS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, const char*),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, const char* a3);
std::int16_t AUTHORI_SSSI(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                 const char*, std::int16_t),
                          std::uint32_t reference, const char* a0, const char* a1, const char* a2,
                          std::int16_t a3);
std::int16_t AUTHORI_ISSISS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                   const char*, std::int16_t, const char*,
                                                   const char*),
                            std::uint32_t reference, std::int16_t a0, const char* a1,
                            const char* a2, std::int16_t a3, const char* a4, const char* a5);
// Six arguments: I, PS, PS, PI, PS, PS.
std::int16_t AUTHORI_IPSPSPIPSPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*, void*,
                                                        std::int16_t*, void*, void*),
                                 std::uint32_t reference, std::int16_t a0, void* a1, void* a2,
                                 std::int16_t* a3, void* a4, void* a5);
void AUTHORV_IIS(void (*method)(std::uint32_t, std::int16_t, std::int16_t, const char*),
                 std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2);
// PD and PL point to storage of different sizes, a double and a 32-bit integer, so their order
// matters.
std::int16_t AUTHORI_IIPDPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                   double*, std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1, double* a2,
                            std::int32_t* a3);
std::int16_t AUTHORI_IIPLPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                   std::int32_t*, std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                            std::int32_t* a2, std::int32_t* a3);
std::int16_t AUTHORI_IIPSPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t, void*,
                                                   std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1, void* a2,
                            std::int32_t* a3);
std::int16_t AUTHORI_ISIPI(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                  std::int16_t, std::int16_t*),
                           std::uint32_t reference, std::int16_t a0, const char* a1,
                           std::int16_t a2, std::int16_t* a3);
const char* AUTHORS_SII(const char* (*method)(std::uint32_t, const char*, std::int16_t,
                                              std::int16_t),
                        std::uint32_t reference, const char* a0, std::int16_t a1, std::int16_t a2);
const char* AUTHORS_IIS(const char* (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                              const char*),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2);
// One value and then three pointers, so four arguments for seven letters.
std::int16_t AUTHORI_IPIPIPI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t*,
                                                    std::int16_t*, std::int16_t*),
                             std::uint32_t reference, std::int16_t a0, std::int16_t* a1,
                             std::int16_t* a2, std::int16_t* a3);
}
