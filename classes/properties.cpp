// Property access: the common get and set operations, control codes 47 and 48 through the
// interpreter's value slots, lookup by name, the text forms and enumeration (FindProperty).
#include "classes/properties.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/class_table.h"
#include "classes/common_properties.h"
#include "classes/design_time.h"
#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace merok::adt {
using namespace property_id;
namespace {

// The interpreter's value slot: payload in bytes 0-7, type in byte 10, bytes 12-15 per type.
constexpr std::size_t kSlotType = 10;
constexpr std::size_t kSlotExtra = 12;
constexpr std::size_t kSlotLength = 8;
// The type byte fixes what the payload holds: two bytes for an integer, four for a long. For a
// string, a read stores a text pointer there, while a write finds a ZSISTRING handle there.
constexpr std::uint8_t kSlotInteger = 2, kSlotLong = 3, kSlotString = 8;

// An exclusive limit: OBJADTGET and OBJADTSET do nothing for id 100 and above, so 99 is the last
// id they serve.
constexpr std::uint16_t kMaxCommonId = 100;

// The loop ends with the shorter text, and the last comparison is then true only if both ended
// together: "Text" and "TEXT" match, "Text" and "TextColor" do not. The casts are needed because
// tolower is undefined for negative char values.
bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The index of a common property id among the Object rows; -1 for none.
int CommonIndex(std::uint16_t id) {
    // The position found here is the same index CommonPropertyAvailable takes, so both must follow
    // the order of CommonProperties.
    const auto rows = CommonProperties();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i);
    return -1;
}

// The answer texts of string properties stay valid until the next read on the thread.
const char* Keep(const std::string& text) {
    // One buffer per thread serves all answers. A caller that needs two texts at once must copy
    // the first before asking for the second.
    thread_local std::string kept;
    kept = text;
    return kept.c_str();
}

// True is -1, all bits set, so that it stays true in both a 16-bit and a 32-bit slot.
std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// The object of a property call, or null after handling a class reference or an empty one.
ScreenObjectRecord* Target(std::uint32_t reference, bool read,
                           std::uint16_t (*self)(std::uint32_t, std::uint16_t, PropertyValue*),
                           std::uint16_t id, PropertyValue* value) {
    // The order matters: the link class may take the call first, then a live object is used, then
    // a class reference goes to the designer, and only what is left raises the error. An unknown
    // reference gives null without an error. On null the caller has nothing more to do.
    AdtCell* cell = FindCell(reference);
    if (!cell || (value && PassedToLinkClass(*cell, read, self, id, value))) return nullptr;
    if (ScreenObjectRecord* o = LiveObject(*cell)) return o;
    if (IsClassReference(*cell)) {
        // The caller's own operation is handed over, so the designer can apply the same read or
        // write with the same id and value.
        AUTHORGETSET(self, read ? 1 : 0, reference, id, value);
        return nullptr;
    }
    const ZSIOBJECTCONTEXT ref{cell->id, cell->session, cell->base.class_id};
    LangRaiseObjectError(&ref, kErrNoObject);
    return nullptr;
}

bool Available(const ScreenObjectRecord& object, std::uint16_t id) {
    // An id without a common row counts as available. Only ids with a row are checked against the
    // object's type.
    const int index = CommonIndex(id);
    return index < 0 || CommonPropertyAvailable(static_cast<std::size_t>(index), object.type);
}

// The class's get or set operation for objects of the type (null for none).
using Operation = PropertyOperation;
// The answer can be null, so each caller tests it before the call.
Operation GetOperation(std::uint16_t type) {
    return OperationsForType(type).get;
}
Operation SetOperation(std::uint16_t type) {
    return OperationsForType(type).set;
}

std::uint16_t RowType(const AdtPropertyRow& row) {
    return row.type;
}

// The sequence FindProperty walks: the class's own rows (never "Object"), then the common
// properties the type keeps.
std::vector<const char*> PropertySequence(std::uint16_t type) {
    // The list stays empty for a type without a property class. For class type 0 only the common
    // rows go in. The pointers are the tables' own names, not copies.
    std::vector<const char*> names;
    const AdtClassEntry* c = PropertyClassForType(type);
    if (!c) return names;
    if (c->type != 0)
        for (std::size_t i = 0; i < c->property_count; ++i)
            if (!EqualNoCase(c->properties[i].name, "Object"))
                names.push_back(c->properties[i].name);
    const auto common = CommonProperties();
    for (std::size_t i = 0; i < common.size(); ++i)
        if (CommonPropertyAvailable(i, type)) names.push_back(common[i].name);
    return names;
}

void ReportFindError(const AdtCell& cell, ScreenObjectRecord* object, std::uint16_t code) {
    LangReportError(nullptr, object, 0, 0, 0, kLangFlagMethod, 2035, code, "", nullptr);
    (void)cell;
}

}  // namespace

// The slot's type byte is an input: it must be set before the call and decides how the value is
// written. Without a cell or a get operation the slot stays as it was.
void GetPropertyIntoSlot(std::uint32_t reference, std::uint16_t id, ZSIVALUESLOT& slot) {
    PropertyValue value{0, nullptr, 0};
    AdtCell* cell = FindCell(reference);
    if (!cell) return;
    ScreenObjectRecord* object = LiveObject(*cell);
    // A live object's type goes before the one stored in the cell. The cell's type still finds an
    // operation for a class reference, which OBJADTGET then passes to the designer through Target.
    const std::uint16_t type = object ? object->type : cell->type;
    // Type 0 has its operations looked up as type 1, here and in SetPropertyFromSlot.
    Operation get = GetOperation(type == 0 ? 1 : type);
    if (!get) return;
    get(reference, id, &value);
    switch (slot.bytes[kSlotType]) {
        case kSlotInteger: {
            // Only the low 16 bits are kept: 70000 arrives as 4464.
            const auto v = static_cast<std::int16_t>(value.integer);
            std::memcpy(slot.bytes, &v, sizeof v);
            break;
        }
        case kSlotLong:
            std::memcpy(slot.bytes, &value.integer, sizeof value.integer);
            break;
        case kSlotString: {
            // Without a text neither the payload nor the extra bytes are touched.
            if (!value.text) break;
            const std::uint32_t plain = ZSI_ADT_PLAIN_TEXT;
            // The slot receives the pointer, not the characters. A text from Keep must therefore
            // be used before the next property read on the thread replaces it.
            std::memcpy(slot.bytes, &value.text, sizeof value.text);
            std::memcpy(slot.bytes + kSlotExtra, &plain, sizeof plain);
            break;
        }
        default:
            break;
    }
}

void SetPropertyFromSlot(ZSISESSION session, std::uint32_t reference, std::uint16_t id,
                         ZSIVALUESLOT& slot) {
    PropertyValue value{0, nullptr, 0};
    // Declared outside the switch because value.text points into it and must last until the set
    // operation has run.
    std::string text;
    switch (slot.bytes[kSlotType]) {
        case kSlotInteger: {
            std::int16_t v;
            std::memcpy(&v, slot.bytes, sizeof v);
            // Widening from a signed 16-bit value keeps the sign: bytes FF FF become -1, not
            // 65535.
            value.integer = v;
            break;
        }
        case kSlotLong:
            std::memcpy(&value.integer, slot.bytes, sizeof value.integer);
            break;
        case kSlotString: {
            ZSISTRING s;
            std::memcpy(&s, slot.bytes, sizeof s);
            // The session turns the handle into text. A null answer is set as the empty text.
            const char* t = ZSISTRINGTEXT(session, s);
            text = t ? t : "";
            value.text = text.c_str();
            // The length has 16 bits, so a text of 65536 characters would be passed with length 0.
            value.length = static_cast<std::uint16_t>(text.size());
            break;
        }
        default:
            return;
    }
    AdtCell* cell = FindCell(reference);
    if (!cell) return;
    ScreenObjectRecord* object = LiveObject(*cell);
    const std::uint16_t type = object ? object->type : cell->type;
    if (Operation set = SetOperation(type == 0 ? 1 : type)) set(reference, id, &value);
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

// The return value is 0 in every case; the result is found only in value, which stays unchanged
// when the property is unavailable.
std::uint16_t OBJADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        ScreenObjectRecord* o = Target(reference, true, &OBJADTGET, id, value);
        // Target comes first because it also serves link classes and class references. The checks
        // on type and id apply only to a live object held by this library.
        if (!o || !Available(*o, id) || id >= kMaxCommonId) return 0;
        const merok::kernel::RECT& r = o->rect;
        switch (id) {
            case kIdName0:
            case kIdName:
            case kIdObjectName:
                value->text = Keep(o->name);
                break;
            case kIdText: {
                const char* t = DrawGetObjectText(o);
                value->text = Keep(t ? t : "");
                break;
            }
            case kIdEnabled:
                value->integer = Boolean(o->enabled != 0);
                break;
            case kIdVisible:
                value->integer = Boolean(o->visible != 0);
                break;
            case kIdLeft:
                value->integer = r.left;
                break;
            case kIdTop:
                value->integer = r.top;
                break;
            case kIdRight:
                value->integer = r.right;
                break;
            case kIdBottom:
                value->integer = r.bottom;
                break;
            case kIdWidth:
                // Width and height are derived from the edges: left 10 and right 110 give 100.
                value->integer = r.right - r.left;
                break;
            case kIdHeight:
                value->integer = r.bottom - r.top;
                break;
            case kIdForeColor:
                value->integer = static_cast<std::int32_t>(o->text_color);
                break;
            case kIdBackColor:
                // The application window's colour comes from the look of its screen, not from its
                // own back_color field.
                value->integer = o->type == kObjectAppWindow
                                     ? ScreenGetLook(o->screen, kLookBackColor)
                                     : static_cast<std::int32_t>(o->back_color);
                break;
            default:
                GetObjectField(*o, id, *value);
                break;
        }
        // This measures whatever pointer value holds, so callers must pass text as null, as those
        // in this file do. A pointer left over from before would be measured even for a numeric
        // property.
        if (value->text) value->length = static_cast<std::uint16_t>(std::strlen(value->text));
    } catch (...) {
    }
    return 0;
}

std::uint16_t OBJADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        ScreenObjectRecord* o = Target(reference, false, &OBJADTSET, id, value);
        if (!o || !Available(*o, id) || id >= kMaxCommonId) return 0;
        switch (id) {
            default: {
                // SetObjectField clears up two questions: handled tells whether it knows the id,
                // the code whether the change failed. An unhandled id ends the call with 0 and
                // leaves the screen unmarked.
                bool handled = false;
                const std::uint16_t code = SetObjectField(*o, id, *value, handled);
                if (!handled) return 0;
                if (code) {
                    // For ids that do not report errors a failure is dropped and the script sees
                    // 0. Either way a failed set leaves before the screen is marked modified.
                    if (!SetReportsError(id)) return 0;
                    return LangReportError(nullptr, o, 2, 0, 0, kLangFlagMethod, id, code, "",
                                           nullptr);
                }
                break;
            }
        }
        // Reached only after a successful change. Only a screen in design mode is marked; changes
        // on a running screen leave the flag alone.
        if (o->screen && o->screen->mode == kScreenDesign) o->screen->modified = 1;
    } catch (...) {
    }
    return 0;
}

std::uint8_t ADTLOOKUP(std::uint8_t type, const char* name, AdtPropertyRow* out) {
    if (!name || !out) return 0;
    const AdtClassEntry* c = PropertyClassForType(type);
    if (!c) return 0;
    auto copy = [&](const AdtPropertyEntry& e) {
        *out = AdtPropertyRow{e.name, e.type, e.reserved, e.id};
        return std::uint8_t{1};
    };
    // The class's own rows are searched first, so they win over a common property of the same
    // name. Unlike FindProperty, this lookup neither skips "Object" nor checks whether the type
    // keeps the common property.
    if (c->type != 0)
        for (std::size_t i = 0; i < c->property_count; ++i)
            if (EqualNoCase(c->properties[i].name, name)) return copy(c->properties[i]);
    for (const AdtPropertyEntry& e : CommonProperties())
        if (EqualNoCase(e.name, name)) return copy(e);
    return 0;
}

// Works on live objects only; a class reference answers 0. The answer 1 means that the operation
// was called: its own return code is not passed on.
std::uint8_t CONVERTANDSETPROPERTYDATA(std::uint32_t reference, const char* text,
                                       const AdtPropertyRow* row) {
    if (!row || !text) return 0;
    try {
        AdtCell* cell = FindCell(reference);
        ScreenObjectRecord* object = cell ? LiveObject(*cell) : nullptr;
        if (!object) return 0;
        PropertyValue value{0, nullptr, 0};
        switch (RowType(*row)) {
            case kValueInt16:
                // atoi reads leading digits and gives 0 for text without a number: "12px" sets 12,
                // "abc" sets 0. The cast then keeps 16 bits.
                value.integer = static_cast<std::int16_t>(std::atoi(text));
                break;
            case kValueInt32:
                value.integer = static_cast<std::int32_t>(std::atol(text));
                break;
            case kValueString:
                value.text = text;
                value.length = static_cast<std::uint16_t>(std::strlen(text) & 0xFFFF);
                break;
            default:
                return 0;
        }
        Operation set = SetOperation(object->type);
        if (!set) return 0;
        set(reference, row->id, &value);
        return 1;
    } catch (...) {
        return 0;
    }
}

std::uint8_t GETANDCONVERTPROPERTYDATA(std::uint32_t reference, char* out, std::uint16_t size,
                                       const AdtPropertyRow* row) {
    // Size 0 is refused here because size - 1 below would otherwise wrap to a huge count.
    if (!row || !out || size == 0) return 0;
    try {
        AdtCell* cell = FindCell(reference);
        ScreenObjectRecord* object = cell ? LiveObject(*cell) : nullptr;
        if (!object) return 0;
        Operation get = GetOperation(object->type);
        if (!get) return 0;
        PropertyValue value{0, nullptr, 0};
        get(reference, row->id, &value);
        std::string text;
        switch (RowType(*row)) {
            case kValueInt16:
                text = std::to_string(static_cast<std::int16_t>(value.integer));
                break;
            case kValueInt32:
                text = std::to_string(value.integer);
                break;
            case kValueString:
                text = value.text ? value.text : "";
                break;
            default:
                return 0;
        }
        // One byte is kept for the terminator and a longer text is cut without notice: with size
        // 5, "Button" is written as "Butt".
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return 1;
    } catch (...) {
        return 0;
    }
}

const char* OBJADTFINDPROPERTY(std::uint32_t reference, const char* name, std::int16_t direction) {
    try {
        AdtCell* cell = FindCell(reference);
        if (!cell) return "";
        ScreenObjectRecord* object = LiveObject(*cell);
        if (!object) {
            if (IsClassReference(*cell)) {
                // Set before the request goes to the designer, together with this function's own
                // address and the unchanged arguments.
                cell->pending = 1;
                return AUTHORS_SI(&OBJADTFINDPROPERTY, reference, name, direction);
            }
            const ZSIOBJECTCONTEXT ref{cell->id, cell->session, cell->base.class_id};
            LangRaiseObjectError(&ref, kErrNoObject);
            return "";
        }
        // Built again on every call, so a walk keeps no state between calls: the name passed in is
        // its only position.
        const std::vector<const char*> seq = PropertySequence(object->type);
        if (seq.empty()) return "";
        const bool unnamed = !name || !*name;
        // Without a name, next means first and previous means last. A script can thus start a walk
        // with the empty text, but it must stop at the empty answer, since passing that back
        // starts over.
        if (unnamed && direction == -4) direction = -1;
        if (unnamed && direction == -3) direction = -2;
        std::size_t at = 0;
        // The name is not empty here. The search takes the first match, and finishes before Keep
        // runs, so name may be the previous answer still held in Keep's buffer.
        if (direction == -4 || direction == -3) {
            bool found = false;
            for (std::size_t i = 0; i < seq.size() && !found; ++i)
                if (EqualNoCase(seq[i], name)) {
                    at = i;
                    found = true;
                }
            if (!found) {
                ReportFindError(*cell, object, kErrNoProperty);
                return "";
            }
        }
        switch (direction) {
            case -1:
                return Keep(seq.front());
            case -2:
                return Keep(seq.back());
            case -4:
                // In a sequence of three, the next after index 2 is the empty text, not the first
                // name again; no error is reported at either end.
                return at + 1 < seq.size() ? Keep(seq[at + 1]) : "";
            case -3:
                return at > 0 ? Keep(seq[at - 1]) : "";
            default:
                ReportFindError(*cell, object, kErrBadDirection);
                return "";
        }
    } catch (...) {
        // Exceptions stop here so that none leaves through the C interface; the caller sees the
        // same empty text as at the end of a walk.
        return "";
    }
}

const char* OBJADTNEXTPROPERTY(std::uint32_t reference, const char* name) {
    return OBJADTFINDPROPERTY(reference, name, -4);
}

}  // extern "C"
