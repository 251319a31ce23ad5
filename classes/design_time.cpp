// The design-time family's helpers, its 84 members and the property read and write through a
// class reference.
#include "classes/design_time.h"

#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {

// Applies design-time calls made through a class reference to what is selected on the screen being
// designed. Calls that pass a method go on to ApplyAll or ApplyFirst, while property reads and
// writes pass through AUTHORGETSET to GetSet, which finds the cell, the design screen and the
// matching targets. Each target reaches the property operation as the id of a short-lived cell
// that TemporaryReference makes and frees. DesignScreenFor is the gate: it gives null when no
// screen is in design or when that screen belongs to a different application than the cell.
ScreenRecord* DesignScreenFor(AdtCell& cell) {
    ScreenRecord* design = UtilGetDesignScreen();
    if (!design) return nullptr;
    ScreenRecord* owner = ValidOwner(cell);
    // A cell without a valid owner is judged by the current application record instead, so a
    // reference not tied to a screen can still reach the design screen of the running application.
    ApplicationRecord* app = owner ? owner->application : UtilGetCurrentApplicationRecord();
    return design->application == app ? design : nullptr;
}

// Reports a call that found no object, as kErrNoObject.
void RaiseEmptyReference(AdtCell& cell) {
    // Cleared before the raise, so the cell is no longer pending even if LangRaiseError does not
    // return here.
    cell.pending = 0;
    LangRaiseError(0, kErrNoObject);
}

// A pending cell leaves the modified flag as it was. The screen is dereferenced without a test, so
// the caller passes the non-null result of a check such as DesignScreenFor.
void MarkModified(ScreenRecord* screen, const AdtCell& cell) {
    if (!cell.pending) screen->modified = 1;
}

// Gives the objects a call should work on. A cell that is not pending gets the whole selection,
// while a pending one gets a new list holding just the current selected object. The list can be
// null, and it can be empty when nothing is selected, so callers handle both. The caller releases
// it with FreeList.
UtilList* TargetList(ScreenRecord* screen, const AdtCell& cell) {
    if (!cell.pending) return DrawGetSelection(screen);
    UtilList* list = UtilListNew(1);
    // A failed allocation skips the lookup and returns null. With no current object the list is
    // still returned, but empty.
    if (list)
        if (ScreenObjectRecord* current = DrawGetCurrentSelected(screen))
            UtilListAppend(list, current);
    return list;
}

// Starts a walk over a list. A null list gives a null node, the same as an empty one, so loops
// need no separate test. Nodes travel as const void*, and only these helpers know their real type.
const void* FirstNode(UtilList* list) {
    return list ? list->first : nullptr;
}
// The node must not be null. It reads the node itself, so a loop that may remove the node has to
// call this first, as the filter in GetSet does.
const void* NextNode(const void* node) {
    return static_cast<const UtilListNode*>(node)->next;
}
// The element is handed back unchecked and without a type test; the filter in GetSet looks for
// null before it reads the type.
ScreenObjectRecord* ListElement(const void* node) {
    return static_cast<ScreenObjectRecord*>(static_cast<const UtilListNode*>(node)->element);
}
// Accepts null, so the result of TargetList can be passed on without a test. It destroys the list
// only through UtilListDestroy, after which nodes taken from it must not be used.
void FreeList(UtilList* list) {
    if (list) UtilListDestroy(list);
}
// A null result means that no link is current, and GetSet relies on that to choose between a link
// and the application window.
LinkRecord* CurrentLink(ScreenRecord* screen) {
    return ScreenGetCurrentLink(screen);
}

namespace {
// A temporary cell with the caller's owner, class and session.
AdtCell* TemporaryCell(const AdtCell& caller) {
    // The new cell has the caller's class id, but its own id, and it is that id which is later
    // handed to the called operation.
    AdtCell* cell = NewCell(caller.base.class_id);
    if (!cell) return nullptr;
    // Marks the cell as one made for a single call, apart from those that program variables hold.
    cell->temporary = true;
    // Owner, type and session are copied so that a lookup through the new id works in the same
    // context as the caller's cell. The object or link is left for the constructors to fill in.
    cell->base.screen = caller.base.screen;
    cell->type = caller.type;
    cell->session = caller.session;
    return cell;
}
}  // namespace

// Wraps one screen object. If no cell can be made, the constructor returns early and id_ keeps its
// initial value, so no exception is needed to report it.
TemporaryReference::TemporaryReference(const AdtCell& caller, ScreenObjectRecord* target) {
    AdtCell* cell = TemporaryCell(caller);
    if (!cell) return;
    cell->base.object = target;
    // The key is stored beside the pointer, and both must describe the same object. Changing one
    // without the other would leave the cell pointing at one object and identifying another.
    cell->object_key = ScrnObjectKey(target);
    // Only the id is kept, not the pointer, so the destructor has to look the cell up again.
    id_ = cell->id;
}

// Wraps a link. Links are held by key alone, so base.object is not set here, unlike in the
// constructor for screen objects. Overloading on the pointer type lets the generic lambda in
// GetSet use either.
TemporaryReference::TemporaryReference(const AdtCell& caller, LinkRecord* link) {
    AdtCell* cell = TemporaryCell(caller);
    if (!cell) return;
    cell->link = LinkKey(link);
    id_ = cell->id;
}

TemporaryReference::~TemporaryReference() {
    // The called code may already have released the cell. Looking it up by id instead of keeping a
    // pointer means that a cell which is gone is skipped rather than freed twice.
    if (AdtCell* cell = FindCell(id_)) FreeCell(cell);
}

// Turns the kept text into a C string that outlives this Outcome. The pointer stays good until the
// next call of Value on the same thread, which overwrites the buffer, so a caller that needs two
// answers must copy the first.
const char* Outcome<const char*>::Value() const {
    // One buffer per thread, so answers on different threads do not overwrite each other. It is
    // static in lifetime, which is why c_str can be returned.
    thread_local std::string answer;
    try {
        answer = text_;
    } catch (...) {
        // If the copy fails, for instance for lack of memory, the answer becomes an empty string,
        // not the text left from an earlier call. The result is therefore never null.
        answer.clear();
    }
    return answer.c_str();
}

namespace {

using Operation = std::uint16_t (*)(std::uint32_t, std::uint16_t, PropertyValue*);

// Runs a property operation on the targets a reference stands for. A read stops at the first
// target, while a write goes on through the selection. If the cell, the operation or the design
// screen is absent, or no target matches, it returns without calling the operation and the value
// stays as the caller left it.
void GetSet(Operation operation, bool read, std::uint32_t reference, std::uint16_t id,
            PropertyValue* value) {
    AdtCell* cell = FindCell(reference);
    if (!cell || !operation) return;
    ScreenRecord* design = DesignScreenFor(*cell);
    if (!design) return;
    // With the reference bit masked off, what remains is the object type. A word holding the bit
    // plus 5 gives type 5, and a word holding only the bit gives 0, which below means any type.
    std::uint16_t type = cell->class_word & ~kClassReferenceBit;
    // An untyped reference with nothing selected falls back to the current link, or else to the
    // application window. With a selection, type stays 0 and the filter further down is skipped.
    if (type == 0 && !DrawGetCurrentSelected(design))
        type = CurrentLink(design) ? kObjectLink : kObjectAppWindow;
    // The auto parameter accepts both a screen object and a link and picks the matching
    // TemporaryReference constructor. The temporary cell lives for exactly one call and is freed
    // even if the operation throws. The operation's return value is not used.
    auto apply = [&](auto* target) {
        TemporaryReference t(*cell, target);
        operation(t.id(), id, value);
    };
    // The screen's current object is tried first. This is also the way the application window
    // fallback can be served, since that case has no selected object for the read path below.
    if (design->current_object && design->current_object->type == type) {
        apply(design->current_object);
        // A read has its answer now. A write carries on to the link or the selection.
        if (read) return;
    }
    // Links are not taken from the selection list, so they are handled here and the function ends
    // whether or not one is current.
    if (type == kObjectLink) {
        if (LinkRecord* link = CurrentLink(design)) apply(link);
        return;
    }
    UtilList* list = nullptr;
    // A read needs one source, so its list holds just the current selected object. With three
    // objects selected, a read asks the current one, while a write visits all three that pass the
    // type filter.
    if (read) {
        ScreenObjectRecord* current = DrawGetCurrentSelected(design);
        if (!current) return;
        list = UtilListNew(1);
        if (list) UtilListAppend(list, current);
    } else {
        list = DrawGetSelection(design);
    }
    if (!list) return;
    // Drops elements of other types. If the wanted type is T and the list holds T, U, T, the
    // middle one goes and two remain. A read whose current object has another type ends with an
    // empty list and no call.
    if (type != 0)
        for (const void* n = FirstNode(list); n;) {
            ScreenObjectRecord* e = ListElement(n);
            // The step forward comes before the removal, because the node just visited may no
            // longer exist after UtilListRemove.
            n = NextNode(n);
            if (!e || e->type != type) UtilListRemove(list, e);
        }
    for (const void* n = FirstNode(list); n; n = NextNode(n)) {
        apply(ListElement(n));
        if (read) break;
    }
    FreeList(list);
}

}  // namespace
}  // namespace merok::adt

extern "C" {

// The entry point with C linkage for both directions; any nonzero read means a read. There is no
// status to return, so the caller learns the outcome only from the value.
void AUTHORGETSET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
                  std::uint16_t read, std::uint32_t reference, std::uint16_t id,
                  PropertyValue* value) {
    try {
        merok::adt::GetSet(operation, read != 0, reference, id, value);
    } catch (...) {
    }
}
// Fixes the direction to a write, so the value is input for each target.
void AUTHORSET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
               std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    AUTHORGETSET(operation, 0, reference, id, value);
}
// Fixes the direction to a read, so at most one target fills in the value.
void AUTHORGET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
               std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    AUTHORGETSET(operation, 1, reference, id, value);
}

std::int16_t AUTHORI_IIIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, std::int32_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, std::int32_t a3) {
    // The IID, IIL, IPI, IIPDPL, IIPLPL and IIPSPL forms also go to ApplyFirst, while the other
    // method forms use ApplyAll. The choice is made by hand for each signature, so a new form must
    // pick one deliberately.
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2, a3);
}
// The 32-bit argument is second here, not last as in AUTHORI_IIIL. C linkage allows no
// overloading, so each order of types needs its own name.
std::int16_t AUTHORI_ILII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                 std::int16_t, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                          std::int16_t a2, std::int16_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
// An L before the underscore keeps the full 32-bit result. Returned as int16_t, 70000 would come
// back as 4464.
std::int32_t AUTHORL_III(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int16_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int32_t AUTHORL_ILI(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int16_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
// The strings are passed on as pointers, unread here, so a null reaches ApplyAll as null.
std::int32_t AUTHORL_ISS(std::int32_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
// With V as the return type, the caller gets no sign of whether a target was reached.
void AUTHORV_IIII(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                 std::int16_t),
                  std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                  std::int16_t a3) {
    merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_ISSS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                 const char*, const char*),
                          std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2,
                          const char* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_IISI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 const char*, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2,
                          std::int16_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_ILIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                 std::int16_t, std::int32_t),
                          std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                          std::int16_t a2, std::int32_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_SSSS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                 const char*, const char*),
                          std::uint32_t reference, const char* a0, const char* a1, const char* a2,
                          const char* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_LLLL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                 std::int32_t, std::int32_t),
                          std::uint32_t reference, std::int32_t a0, std::int32_t a1,
                          std::int32_t a2, std::int32_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
// P joins with the letter after it to make one pointer argument, so PIPI is two int16_t pointers,
// not four arguments.
std::int16_t AUTHORI_PIPI(std::int16_t (*method)(std::uint32_t, std::int16_t*, std::int16_t*),
                          std::uint32_t reference, std::int16_t* a0, std::int16_t* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_IIII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, std::int16_t),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, std::int16_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
// PS is a void* here, unlike plain S, which is const char*. The suffix reads as I, PS, PS, PS,
// four arguments in all.
std::int16_t AUTHORI_IPSPSPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*, void*,
                                                    void*),
                             std::uint32_t reference, std::int16_t a0, void* a1, void* a2,
                             void* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
// A stands for a void* whose layout is unknown at this level; it is passed through untouched.
std::int16_t AUTHORI_LALL(std::int16_t (*method)(std::uint32_t, std::int32_t, void*, std::int32_t,
                                                 std::int32_t),
                          std::uint32_t reference, std::int32_t a0, void* a1, std::int32_t a2,
                          std::int32_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_SIS(std::int16_t (*method)(std::uint32_t, const char*, std::int16_t,
                                                const char*),
                         std::uint32_t reference, const char* a0, std::int16_t a1, const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
void AUTHORV_IIIII(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                  std::int16_t, std::int16_t),
                   std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                   std::int16_t a3, std::int16_t a4) {
    merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4);
}
std::int16_t AUTHORI_SSS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                const char*),
                         std::uint32_t reference, const char* a0, const char* a1, const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
// S before the underscore means that a C string is returned. The argument S and the returned S are
// separate pointers.
const char* AUTHORS_SI(const char* (*method)(std::uint32_t, const char*, std::int16_t),
                       std::uint32_t reference, const char* a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
const char* AUTHORS_IL(const char* (*method)(std::uint32_t, std::int16_t, std::int32_t),
                       std::uint32_t reference, std::int16_t a0, std::int32_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
const char* AUTHORS_II(const char* (*method)(std::uint32_t, std::int16_t, std::int16_t),
                       std::uint32_t reference, std::int16_t a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
const char* AUTHORS_LS(const char* (*method)(std::uint32_t, std::int32_t, const char*),
                       std::uint32_t reference, std::int32_t a0, const char* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
const char* AUTHORS_LL(const char* (*method)(std::uint32_t, std::int32_t, std::int32_t),
                       std::uint32_t reference, std::int32_t a0, std::int32_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
void AUTHORV_II(void (*method)(std::uint32_t, std::int16_t, std::int16_t), std::uint32_t reference,
                std::int16_t a0, std::int16_t a1) {
    merok::adt::ApplyAll(method, reference, a0, a1);
}
void AUTHORV_IS(void (*method)(std::uint32_t, std::int16_t, const char*), std::uint32_t reference,
                std::int16_t a0, const char* a1) {
    merok::adt::ApplyAll(method, reference, a0, a1);
}
void AUTHORV_SI(void (*method)(std::uint32_t, const char*, std::int16_t), std::uint32_t reference,
                const char* a0, std::int16_t a1) {
    merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_SI(std::int16_t (*method)(std::uint32_t, const char*, std::int16_t),
                        std::uint32_t reference, const char* a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_SS(std::int16_t (*method)(std::uint32_t, const char*, const char*),
                        std::uint32_t reference, const char* a0, const char* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_PI(std::int16_t (*method)(std::uint32_t, std::int16_t*),
                        std::uint32_t reference, std::int16_t* a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_IL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t),
                        std::uint32_t reference, std::int16_t a0, std::int32_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_II(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_IS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*),
                        std::uint32_t reference, std::int16_t a0, const char* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_LS(std::int16_t (*method)(std::uint32_t, std::int32_t, const char*),
                        std::uint32_t reference, std::int32_t a0, const char* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_LL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t),
                        std::uint32_t reference, std::int32_t a0, std::int32_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_LI(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int16_t),
                        std::uint32_t reference, std::int32_t a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int16_t AUTHORI_AA(std::int16_t (*method)(std::uint32_t, void*, void*),
                        std::uint32_t reference, void* a0, void* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
// AI is a single int16_t pointer, not an A followed by an I. The C++ type equals that of
// AUTHORI_PI, but both names are exported and each must stay.
std::int16_t AUTHORI_AI(std::int16_t (*method)(std::uint32_t, std::int16_t*),
                        std::uint32_t reference, std::int16_t* a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_AS(std::int16_t (*method)(std::uint32_t, void*, const char*),
                        std::uint32_t reference, void* a0, const char* a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
// D is a double passed by value; the pointer form PD appears in AUTHORI_IIPDPL.
std::int16_t AUTHORI_IID(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t, double),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1, double a2) {
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_IIL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int32_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int32_t a2) {
    // Only the width of the last argument separates this from AUTHORI_III, yet that one goes to
    // ApplyAll.
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_III(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         std::int16_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_IIS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                         const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_ILS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_ILL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int32_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int32_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_ILI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int32_t,
                                                std::int16_t),
                         std::uint32_t reference, std::int16_t a0, std::int32_t a1,
                         std::int16_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_IPI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t*),
                         std::uint32_t reference, std::int16_t a0, std::int16_t* a1) {
    return merok::adt::ApplyFirst(method, reference, a0, a1);
}
std::int16_t AUTHORI_ISS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                const char*),
                         std::uint32_t reference, std::int16_t a0, const char* a1, const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int32_t AUTHORL_IL(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int32_t),
                        std::uint32_t reference, std::int16_t a0, std::int32_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
std::int32_t AUTHORL_II(std::int32_t (*method)(std::uint32_t, std::int16_t, std::int16_t),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1) {
    return merok::adt::ApplyAll(method, reference, a0, a1);
}
// V after the underscore means no arguments beyond the reference, so the method receives only an
// id.
const char* AUTHORS_V(const char* (*method)(std::uint32_t), std::uint32_t reference) {
    return merok::adt::ApplyAll(method, reference);
}
const char* AUTHORS_S(const char* (*method)(std::uint32_t, const char*), std::uint32_t reference,
                      const char* a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
const char* AUTHORS_L(const char* (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                      std::int32_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
const char* AUTHORS_I(const char* (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                      std::int16_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
void AUTHORV_I(void (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
               std::int16_t a0) {
    merok::adt::ApplyAll(method, reference, a0);
}
void AUTHORV_V(void (*method)(std::uint32_t), std::uint32_t reference) {
    merok::adt::ApplyAll(method, reference);
}
void AUTHORV_S(void (*method)(std::uint32_t, const char*), std::uint32_t reference,
               const char* a0) {
    merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_V(std::int16_t (*method)(std::uint32_t), std::uint32_t reference) {
    return merok::adt::ApplyAll(method, reference);
}
std::int16_t AUTHORI_S(std::int16_t (*method)(std::uint32_t, const char*), std::uint32_t reference,
                       const char* a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_L(std::int16_t (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                       std::int32_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_I(std::int16_t (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                       std::int16_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int16_t AUTHORI_A(std::int16_t (*method)(std::uint32_t, void*), std::uint32_t reference,
                       void* a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int32_t AUTHORL_L(std::int32_t (*method)(std::uint32_t, std::int32_t), std::uint32_t reference,
                       std::int32_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int32_t AUTHORL_I(std::int32_t (*method)(std::uint32_t, std::int16_t), std::uint32_t reference,
                       std::int16_t a0) {
    return merok::adt::ApplyAll(method, reference, a0);
}
std::int32_t AUTHORL_V(std::int32_t (*method)(std::uint32_t), std::uint32_t reference) {
    return merok::adt::ApplyAll(method, reference);
}
std::int16_t AUTHORI_SSISS(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                  std::int16_t, const char*, const char*),
                           std::uint32_t reference, const char* a0, const char* a1, std::int16_t a2,
                           const char* a3, const char* a4) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4);
}
std::int16_t AUTHORI_LLSLL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                  const char*, std::int32_t, std::int32_t),
                           std::uint32_t reference, std::int32_t a0, std::int32_t a1,
                           const char* a2, std::int32_t a3, std::int32_t a4) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4);
}
// Differs from AUTHORI_LLSLL only in the third argument, a void* in place of a const char*.
std::int16_t AUTHORI_LLALL(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t, void*,
                                                  std::int32_t, std::int32_t),
                           std::uint32_t reference, std::int32_t a0, std::int32_t a1, void* a2,
                           std::int32_t a3, std::int32_t a4) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4);
}
std::int16_t AUTHORI_IIIII(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                  std::int16_t, std::int16_t, std::int16_t),
                           std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                           std::int16_t a2, std::int16_t a3, std::int16_t a4) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4);
}
std::int16_t AUTHORI_LLS(std::int16_t (*method)(std::uint32_t, std::int32_t, std::int32_t,
                                                const char*),
                         std::uint32_t reference, std::int32_t a0, std::int32_t a1,
                         const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
std::int16_t AUTHORI_PIPIPIPI(std::int16_t (*method)(std::uint32_t, std::int16_t*, std::int16_t*,
                                                     std::int16_t*, std::int16_t*),
                              std::uint32_t reference, std::int16_t* a0, std::int16_t* a1,
                              std::int16_t* a2, std::int16_t* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
// Reads as I, PS, PI, PS. The third argument is an int16_t pointer between two void* ones, so the
// order matters when arguments are added or moved.
std::int16_t AUTHORI_IPSPIPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*,
                                                    std::int16_t*, void*),
                             std::uint32_t reference, std::int16_t a0, void* a1, std::int16_t* a2,
                             void* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
void AUTHORV_IIIS(void (*method)(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                 const char*),
                  std::uint32_t reference, std::int16_t a0, std::int16_t a1, std::int16_t a2,
                  const char* a3) {
    merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_IIIS(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                 std::int16_t, const char*),
                          std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                          std::int16_t a2, const char* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_SSSI(std::int16_t (*method)(std::uint32_t, const char*, const char*,
                                                 const char*, std::int16_t),
                          std::uint32_t reference, const char* a0, const char* a1, const char* a2,
                          std::int16_t a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_ISSISS(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                   const char*, std::int16_t, const char*,
                                                   const char*),
                            std::uint32_t reference, std::int16_t a0, const char* a1,
                            const char* a2, std::int16_t a3, const char* a4, const char* a5) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4, a5);
}
// Reads as I, PS, PS, PI, PS, PS. It has the same six positions as AUTHORI_ISSISS, but everything
// after the first argument is passed by pointer.
std::int16_t AUTHORI_IPSPSPIPSPS(std::int16_t (*method)(std::uint32_t, std::int16_t, void*, void*,
                                                        std::int16_t*, void*, void*),
                                 std::uint32_t reference, std::int16_t a0, void* a1, void* a2,
                                 std::int16_t* a3, void* a4, void* a5) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3, a4, a5);
}
void AUTHORV_IIS(void (*method)(std::uint32_t, std::int16_t, std::int16_t, const char*),
                 std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2) {
    merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
// PD is a double pointer and PL an int32_t pointer. The wrapper does not touch what they point to;
// that is left to the method.
std::int16_t AUTHORI_IIPDPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                   double*, std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1, double* a2,
                            std::int32_t* a3) {
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_IIPLPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                                   std::int32_t*, std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1,
                            std::int32_t* a2, std::int32_t* a3) {
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2, a3);
}
// Shares the shape of AUTHORI_IIPDPL and AUTHORI_IIPLPL, two selectors by value and then two
// pointers, and like them goes to ApplyFirst. Only the type of the third argument changes.
std::int16_t AUTHORI_IIPSPL(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t, void*,
                                                   std::int32_t*),
                            std::uint32_t reference, std::int16_t a0, std::int16_t a1, void* a2,
                            std::int32_t* a3) {
    return merok::adt::ApplyFirst(method, reference, a0, a1, a2, a3);
}
std::int16_t AUTHORI_ISIPI(std::int16_t (*method)(std::uint32_t, std::int16_t, const char*,
                                                  std::int16_t, std::int16_t*),
                           std::uint32_t reference, std::int16_t a0, const char* a1,
                           std::int16_t a2, std::int16_t* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
const char* AUTHORS_SII(const char* (*method)(std::uint32_t, const char*, std::int16_t,
                                              std::int16_t),
                        std::uint32_t reference, const char* a0, std::int16_t a1, std::int16_t a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
const char* AUTHORS_IIS(const char* (*method)(std::uint32_t, std::int16_t, std::int16_t,
                                              const char*),
                        std::uint32_t reference, std::int16_t a0, std::int16_t a1, const char* a2) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2);
}
// One value and three int16_t pointers, reading as I, PI, PI, PI.
std::int16_t AUTHORI_IPIPIPI(std::int16_t (*method)(std::uint32_t, std::int16_t, std::int16_t*,
                                                    std::int16_t*, std::int16_t*),
                             std::uint32_t reference, std::int16_t a0, std::int16_t* a1,
                             std::int16_t* a2, std::int16_t* a3) {
    return merok::adt::ApplyAll(method, reference, a0, a1, a2, a3);
}
}  // extern "C"
