// The cell registry and the control protocol: create, destroy, bind by name, assign, add and
// release references; property get and set are handed to the class's operations.
#include "classes/cells.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "classes/any_class.h"
#include "classes/common_methods.h"
#include "classes/design_time.h"
#include "classes/properties.h"
#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"

namespace merok::adt {
namespace {

constexpr std::uint16_t kNotHandled = 16;
constexpr std::uint16_t kTypeMatrix = 29;
// Also the size of the two name buffers that BindByName gives to QLNAMEEXTRACT.
constexpr std::size_t kMessageSize = 256;

// The map owns the cells. Each sits in its own allocation, so an AdtCell pointer stays good while
// the map grows, until FreeCell erases the entry. Counting starts at 1 because key 0 stands for no
// cell.
struct Registry {
    std::unordered_map<std::uint32_t, std::unique_ptr<AdtCell>> cells;
    std::uint32_t next = 1;
};
Registry& Cells() {
    static Registry r;
    return r;
}

// Asked before a cell is put on an object's referencing list; Matrix and Clipboard cells are never
// listed.
bool HoldsReferenceList(std::uint16_t type) {
    return type != kTypeMatrix && type != kObjectClipboard;
}

// The cell's type: the class's, or for the Object class the live object's own.
std::uint16_t EffectiveType(const AdtCell& cell, const ScreenObjectRecord* object) {
    return cell.type == 0 && object ? object->type : cell.type;
}

void Report(std::uint16_t code, const char* text) {
    LangReportError(nullptr, nullptr, 0, 0, 0, 0, 0, code, text ? text : "", nullptr);
}

void ReportBind(std::uint16_t code, const char* format, const char* bind) {
    // Longer text is cut at 255 characters plus the terminating null, so a long bind string is
    // reported shortened.
    char text[kMessageSize];
    std::snprintf(text, sizeof text, format, bind ? bind : "");
    Report(code, text);
}

bool SameName(const char* a, const std::string& b) {
    // The lengths are compared first, so the loop cannot run past either text. The casts matter:
    // tolower is undefined for a negative char. The first argument must not be null.
    const std::size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

ZSIOBJECTCONTEXT ReferenceOf(const AdtCell& cell) {
    return ZSIOBJECTCONTEXT{cell.id, cell.session, cell.base.class_id};
}

// Accepts a null application, so callers can pass on whatever they have without testing it.
ScreenRecord* FindScreen(ApplicationRecord* application, const char* name) {
    return application ? ScreenFindByName(application, name) : nullptr;
}

// The screen of that name in the application, else in the current application.
ScreenRecord* FindScreenAnywhere(ApplicationRecord* first, ApplicationRecord* second,
                                 const char* name) {
    // The first match wins, so the order of the arguments decides between screens of the same
    // name.
    if (ScreenRecord* s = FindScreen(first, name)) return s;
    if (ScreenRecord* s = FindScreen(second, name)) return s;
    return FindScreen(UtilGetCurrentApplicationRecord(), name);
}

void BindOnScreen(AdtCell& cell, ScreenRecord* screen, const char* name, const char* bind) {
    // An object of that name hides the screen's own names. If its type is wrong the search ends
    // with a mismatch and does not go on to the application window.
    if (ScreenObjectRecord* found = ScreenFindObject(screen, name)) {
        // The class-reference bit is masked out to leave the bare type code. Type 0, the Object
        // class, accepts an object of any type.
        const std::uint16_t type = cell.class_word & ~kClassReferenceBit;
        if (type == 0 || type == found->type)
            SetCellObject(cell, found);
        else
            ReportBind(kErrTypeMismatch, kBindMismatch, bind);
        return;
    }
    // The window answers to APPWINDOW in either mode. In design mode it also answers to its own
    // object name, in run mode to the screen's name. SetCellObject still checks the type, so a
    // button reference is not bound to it.
    ScreenObjectRecord* own = screen->app_window;
    const bool names_screen =
        own && (SameName(name, "APPWINDOW") ||
                (screen->mode == kScreenDesign && SameName(name, own->name)) ||
                (screen->mode == kScreenRun && SameName(name, screen->name)));
    if (names_screen)
        SetCellObject(cell, own);
    else
        ReportBind(kErrNotFound, kBindNotFound, bind);
}

// Returns 0 also when the name was not found or did not match: the error has been reported, and
// the cell stays behind unbound. kNotHandled means that the cell could not be made, 0xFFFF that a
// name with a colon matched no screen.
std::uint16_t BindByName(ZSIOBJECTCONTEXT* reference, std::uint32_t class_id, const char* bind) {
    ScreenRecord* design = UtilGetDesignScreen();
    if (OBJADTCREATE(ZSI_ADT_CREATE, reference, class_id) != 0 || !reference->key) {
        reference->key = 0;
        return kNotHandled;
    }
    AdtCell& cell = *FindCell(reference->key);
    cell.session = reference->session;
    ScreenRecord* owner = ValidOwner(cell);
    // The owner is settled before the names are looked up, because a name without a screen part is
    // searched for on this screen.
    cell.base.screen = owner;
    ApplicationRecord* owner_app = owner ? owner->application : nullptr;
    ApplicationRecord* design_app = design ? design->application : nullptr;

    char screen_name[kMessageSize];
    char object_name[kMessageSize];
    const bool separator = QLNAMEEXTRACT(bind ? bind : "", screen_name, object_name) != 0;
    // Nothing named at all, or a separator alone, makes a class reference. A screen part without
    // an object part is not caught here and goes on to the lookup.
    if ((!separator && !object_name[0]) || (separator && !screen_name[0] && !object_name[0])) {
        cell.class_word |= kClassReferenceBit;
        return 0;
    }
    // Without a separator, a name containing a colon is taken whole as a screen name, and the cell
    // is bound to that screen's application window.
    if (!separator && std::strchr(object_name, ':')) {
        if (ScreenRecord* s = FindScreenAnywhere(owner_app, nullptr, object_name)) {
            SetCellObject(cell, s->app_window);
            return 0;
        }
        const std::string text = std::string(kBindNotFoundShort) + (bind ? bind : "");
        // An overlong message is left out, not cut. The fixed text has 26 characters, so a bind
        // string of up to 229 is reported and one of 230 is not; 0xFFFF is returned either way.
        if (text.size() < kMessageSize) Report(kErrNotFound, text.c_str());
        return 0xFFFF;
    }
    // A named screen is sought in the design screen's application, then the owner's, then the
    // current one.
    ScreenRecord* screen =
        separator ? FindScreenAnywhere(design_app, owner_app, screen_name) : ValidOwner(cell);
    if (screen)
        BindOnScreen(cell, screen, object_name, bind);
    else
        ReportBind(kErrNotFound, kBindNotFound, bind);
    return 0;
}

// The count rises only when the cell is really put on a list. OBJADTASSIGN relies on this: a count
// above 0 tells it that the cell is listed.
std::uint16_t AddReference(AdtCell& cell, const ZSIOBJECTCONTEXT* reference) {
    if (reference) cell.session = reference->session;
    ScreenObjectRecord* object = LiveObject(cell);
    if (object && HoldsReferenceList(object->type)) {
        // The list holds the address of the cell's base part, so the cell must be unlinked before
        // it is freed. FreeCell does so.
        DrawAddObjectCell(object, &cell.base);
        ++cell.base.references;
    }
    return 0;
}

// A Matrix reference's matrix goes with the reference.
std::uint16_t DestroyMatrix(AdtCell& cell) {
    const std::uint32_t matrix = cell.matrix;
    // The handle is cleared before the matrix is destroyed, so the cell never holds the handle of
    // a matrix that is gone.
    cell.matrix = 0;
    return matrix ? MatrixDestroy(static_cast<MatrixHandle>(matrix)) : 0;
}

// Matrix cells have no screen object, so they bypass the common protocol. Bind, reference and
// property calls are accepted without effect, and assignment only shows the refusal message.
std::uint16_t MatrixControl(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uintptr_t block,
                            AdtCell* cell) {
    switch (code) {
        case ZSI_ADT_CREATE:
        case ZSI_ADT_DESTROY:
            return MATRIXOBJCREATE(code, reference, reference->class_id);
        case ZSI_ADT_RELEASED:
            if (!cell) return 0;
            // The matrix goes first, because its handle is lost once the cell is freed.
            DestroyMatrix(*cell);
            FreeCell(cell);
            return 0;
        case kControlAssign:
            MATRIXOBJCOPY(0, 0, 0, 0);
            return 0;
        case ZSI_ADT_BIND:
        case ZSI_ADT_REFERENCED:
        case ZSI_ADT_GETPROPERTY:
        case ZSI_ADT_SETPROPERTY:
            return 0;
        default:
            (void)block;
            return kNotHandled;
    }
}

std::uint16_t Release(AdtCell* cell) {
    if (!cell) return 0;
    // The object must be fetched before FreeCell, which deletes the cell.
    ScreenObjectRecord* object = LiveObject(*cell);
    FreeCell(cell);
    // The object lives as long as another cell is on its list. With two references to a run-time
    // object, the first release leaves one cell and the object stays; the second empties the list
    // and the object is removed. Passing false spares objects placed in the designer.
    if (object && !object->cells.empty()) return 0;
    if (object) DestroyObject(object, false);
    return 0;
}

}  // namespace

AdtCell* FindCell(std::uint32_t id) {
    auto& r = Cells();
    auto it = r.cells.find(id);
    return it == r.cells.end() ? nullptr : it->second.get();
}

AdtCell* NewCell(std::uint32_t class_id) {
    auto& r = Cells();
    try {
        auto cell = std::make_unique<AdtCell>();
        while (r.next == 0 || r.cells.count(r.next)) ++r.next;
        // The loop above has skipped 0 and every key still in use, so even after the counter wraps
        // round a live cell is not replaced.
        cell->id = r.next++;
        cell->base.class_id = static_cast<std::uint16_t>(class_id);
        // The type is the low byte of the class id: 0x101D gives 0x1D, which is 29, the Matrix
        // type.
        cell->type = static_cast<std::uint8_t>(class_id & 0xFF);
        cell->class_word = cell->type & ~kClassReferenceBit;
        // A running screen is preferred as owner, and the active one is the fallback. ValidOwner
        // checks the choice again when it is needed.
        ScreenRecord* owner = UtilGetRunningScreen(0, 0);
        cell->base.screen = owner ? owner : UtilGetActiveScreen();
        AdtCell* raw = cell.get();
        // This leads from the base part, which is what an object's list holds, back to the whole
        // cell. Moving the unique_ptr into the map does not change the address.
        raw->base.owner_data = raw;
        r.cells.emplace(raw->id, std::move(cell));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FreeCell(AdtCell* cell) {
    if (!cell) return;
    // Unlinking comes first; otherwise the object's list would point into freed memory.
    if (ScreenObjectRecord* object = LiveObject(*cell)) DrawUnlinkObjectCell(object, &cell->base);
    Cells().cells.erase(cell->id);
}

std::size_t LiveCellCount() {
    return Cells().cells.size();
}

ScreenObjectRecord* LiveObject(AdtCell& cell) {
    ScreenObjectRecord* o = cell.base.object;
    // The stored address is only compared with what the key yields and is not dereferenced, so an
    // object deleted in the meantime is noticed without reading its memory.
    if (o && cell.object_key && ScrnObjectFromKey(cell.object_key) == o) return o;
    cell.base.object = nullptr;
    cell.object_key = 0;
    return nullptr;
}

bool IsClassReference(const AdtCell& cell) {
    // The pointer is tested as it stands, so a stale one would hide a class reference. Prologue
    // and Hold call LiveObject first, which clears it.
    return !cell.base.object && (cell.class_word & kClassReferenceBit);
}

ScreenRecord* ValidOwner(AdtCell& cell) {
    // Only the low byte of the result counts as the answer.
    if (cell.base.screen && (ScreenIsValid(cell.base.screen) & 0xFF)) return cell.base.screen;
    // The replacement is stored in the cell, so later calls start from it. It is null when there
    // is no script context.
    LangContext* c = LangGetCurrentContext(0, 0);
    cell.base.screen = c ? c->screen : nullptr;
    return cell.base.screen;
}

bool SetCellObject(AdtCell& cell, ScreenObjectRecord* object) {
    if (!object) return false;
    // On a mismatch the cell keeps whatever it held before.
    if (cell.type != 0 && object->type != cell.type) {
        const ZSIOBJECTCONTEXT ref = ReferenceOf(cell);
        LangRaiseObjectError(&ref, kErrTypeMismatch);
        return false;
    }
    cell.base.object = object;
    // The pointer and its key must be set together, since LiveObject drops the object unless both
    // agree. A bound cell is no longer a class reference.
    cell.object_key = ScrnObjectKey(object);
    cell.class_word &= ~kClassReferenceBit;
    return true;
}

void DestroyObject(ScreenObjectRecord* object, bool destroy) {
    if (!object) return;
    const std::uint16_t type = object->type;
    // Objects of these types are never deleted here, whatever the caller asks.
    if (type == kObjectAppWindow || type == kObjectLink || type == kTypeMatrix ||
        type == kObjectClipboard)
        return;
    ScreenRecord* screen = object->screen;
    if (!screen) return;
    // A run-time object goes in either mode and with either flag. A designer's object needs both
    // the destroy flag and a design screen, so a release, which passes false, leaves it alone.
    const bool design = screen->mode == kScreenDesign;
    // An object placed in the designer goes only when destroyed on a screen in design mode.
    if (!object->run_time_object && !(destroy && design)) return;
    ScreenRemoveObject(object);
}

std::uint16_t Control(std::uint16_t class_ordinal, ZSISESSION session, std::uint16_t code,
                      std::uintptr_t context, std::uintptr_t block) {
    auto* reference = reinterpret_cast<ZSIOBJECTCONTEXT*>(context);
    if (!reference) return kNotHandled;
    try {
        // The class id goes on without bit 0x1000; the reference itself keeps it.
        const std::uint32_t class_id = reference->class_id & ~0x1000u;
        // May be null, as is normal before a create, so the cases below test it where they need
        // it.
        AdtCell* cell = FindCell(reference->key);
        // Matrix and the Any class are sent off before the switch, so no case below sees them.
        if (class_ordinal == kMatrixControlOrdinal)
            return MatrixControl(code, reference, block, cell);
        if (class_ordinal == kAnyControlOrdinal)
            return AnyClassControl(session, code, *reference, block);
        switch (code) {
            case ZSI_ADT_CREATE: {
                const std::uint16_t r = OBJADTCREATE(code, reference, class_id);
                // Creation has put a new key in the reference, so the cell is looked up again; the
                // one found above belonged to the old key.
                AdtCell* made = FindCell(reference->key);
                if (made) made->session = reference->session;
                // A class that constructs nothing stops here with an empty reference. The others
                // go on to make an object from the create block.
                if (r || !made || !ConstructsObjects(class_ordinal)) return r;
                return ConstructObject(session, reference->key,
                                       reinterpret_cast<const ZSIADTCREATEBLOCK*>(block));
            }
            case ZSI_ADT_DESTROY:
                if (!cell) return kNotHandled;
                // The ScrollBar's destroy of a class reference only frees the reference.
                if (LiveObject(*cell) || class_ordinal == kScrollBarControlOrdinal)
                    return OBJADTCREATE(code, reference, class_id);
                // With no live object, the destroy is handed to the design-time family, which
                // calls ObjectCellDestroySelected. The pending mark is cleared first, so that
                // nothing left from an earlier call affects this one.
                cell->pending = 0;
                return static_cast<std::uint16_t>(AUTHORI_L(&ObjectCellDestroySelected,
                                                            reference->key,
                                                            static_cast<std::int32_t>(class_id)));
            case ZSI_ADT_BIND: {
                const char* text = ZSISTRINGTEXT(session, static_cast<ZSISTRING>(block));
                return BindByName(reference, class_id, text);
            }
            case kControlAssign:
                OBJADTASSIGN(reference, reinterpret_cast<const ZSIOBJECTCONTEXT*>(block));
                return 0;
            case ZSI_ADT_REFERENCED:
                return cell ? AddReference(*cell, reference) : 0;
            case ZSI_ADT_RELEASED:
                return Release(cell);
            case ZSI_ADT_GETPROPERTY:
            case ZSI_ADT_SETPROPERTY: {
                auto* b = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
                // Without a block or slot there is nowhere to read from or write to, and the call
                // ends as done.
                if (!b || !b->slot) return 0;
                if (code == ZSI_ADT_GETPROPERTY)
                    GetPropertyIntoSlot(reference->key, b->property_id,
                                        *static_cast<ZSIVALUESLOT*>(b->slot));
                else
                    SetPropertyFromSlot(session, reference->key, b->property_id,
                                        *static_cast<ZSIVALUESLOT*>(b->slot));
                return 0;
            }
            default:
                return kNotHandled;
        }
    } catch (...) {
        return kNotHandled;
    }
}

// Destroy on a class reference, applied to each of the designer's objects of the class.
std::int16_t ObjectCellDestroySelected(std::uint32_t reference, std::int32_t) {
    AdtCell* cell = FindCell(reference);
    ScreenObjectRecord* object = cell ? LiveObject(*cell) : nullptr;
    if (!object) return 0;
    // The Object class, type 0, takes objects of any type; for other classes an object of a
    // different type is passed over.
    if (cell->type != 0 && object->type != cell->type) return 0;
    DestroyObject(object, true);
    return 0;
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::uint16_t OBJADTCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference,
                           std::uint32_t class_id) {
    if (!reference) return 0;
    try {
        if (code == ZSI_ADT_CREATE) {
            AdtCell* cell = NewCell(class_id);
            if (!cell) return 0;
            cell->session = reference->session;
            reference->key = cell->id;
            return 0;
        }
        if (code != ZSI_ADT_DESTROY) return 0;
        AdtCell* cell = FindCell(reference->key);
        if (!cell) return 0;
        ScreenObjectRecord* object = LiveObject(*cell);
        // The object's own type is used for the Object class, so an application window is refused
        // even through a general reference whose cell type is 0.
        const std::uint16_t type = EffectiveType(*cell, object);
        std::uint16_t error = 0;
        if (type == kObjectAppWindow || type == kObjectClipboard || type == kObjectLink) {
            // This test comes first, so a window on a running screen gives 5081 and not 5080.
            error = kErrCannotDestroy;
        } else if (object && object->screen && object->screen->mode == kScreenRun &&
                   !object->run_time_object) {
            error = kErrDesignObject;
        }
        if (error) {
            LangReportError(nullptr, object, 0, 0, 0, 0, 0, error, "", nullptr);
            // After a refusal both the cell and the object remain, and the reference can still be
            // used.
            return kNotHandled;
        }
        // The cell is unlinked while the object still exists, and then the object is removed. The
        // local pointer carries it over, and DestroyObject accepts null for a cell without an
        // object.
        FreeCell(cell);
        DestroyObject(object, true);
        return 0;
    } catch (...) {
        return kNotHandled;
    }
}

std::uint16_t MATRIXOBJCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uint32_t) {
    if (!reference) return 0;
    try {
        if (code == ZSI_ADT_CREATE) {
            // The class id is fixed here, and the caller's is ignored.
            const std::uint16_t made = OBJADTCREATE(code, reference, kClassIdBase + kTypeMatrix);
            AdtCell* cell = FindCell(reference->key);
            if (made || !cell) return made;
            MatrixHandle matrix{};
            const std::uint16_t r = MatrixCreate(0, 0, 0, -1, -1, &matrix);
            // A nonzero handle is what later tells the destroy branch that there is a matrix to
            // remove.
            cell->matrix = static_cast<std::uint32_t>(matrix);
            return r;
        }
        if (code != ZSI_ADT_DESTROY) return 0;
        AdtCell* cell = FindCell(reference->key);
        if (!cell || !cell->matrix) return 0;  // a class reference is left alone
        const std::uint16_t r = DestroyMatrix(*cell);
        FreeCell(cell);
        // The key is cleared so that the reference does not go on naming a freed cell.
        reference->key = 0;
        return r;
    } catch (...) {
        return 0;
    }
}

std::uint16_t MATRIXOBJCOPY(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {
    namespace u = merok::user;
    return static_cast<std::uint16_t>(u::MessageBox(0, "Matrix copying is not allowed",
                                                    "illegal BASIC operation", u::MB_TASKMODAL));
}

void OBJADTASSIGN(ZSIOBJECTCONTEXT* destination, const ZSIOBJECTCONTEXT* source) {
    if (!destination || !source) return;
    AdtCell* to = FindCell(destination->key);
    AdtCell* from = FindCell(source->key);
    // Assigning a cell to itself changes nothing, so it is not unlinked and listed again.
    if (!to || !from || to == from) return;
    ScreenObjectRecord* old_object = LiveObject(*to);
    ScreenObjectRecord* new_object = LiveObject(*from);
    // Both sides need a live object; otherwise the destination keeps what it had.
    if (!old_object || !new_object) return;
    // The cell moves from the old object's referencing list to the new one's.
    const bool listed = to->base.references > 0;
    // FreeCell unlinks only from the object held at that time. If the cell stayed on the old
    // object's list, that list would later point at a freed cell.
    if (listed) DrawUnlinkObjectCell(old_object, &to->base);
    to->base.object = new_object;
    to->object_key = from->object_key;
    if (listed && HoldsReferenceList(new_object->type)) DrawAddObjectCell(new_object, &to->base);
}

}  // extern "C"
