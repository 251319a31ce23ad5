// The Link class: links between two objects of the screen being designed, made from a script
// (New), their properties over the link module's records, SetBehavior, and findLink, which
// every object class offers to walk an object's links.
#include "classes/link_class.h"

#include <cstring>
#include <string>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/common_methods.h"
#include "classes/design_time.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlgrid/accessors.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::adt {
namespace {

// Serves script references to links: a reference names a cell, the cell holds a link's key, and
// LinkOf turns that key into the LinkRecord the other functions work on. LINKADTCONTROL lets the
// common control procedure run first, then hands New's arguments to LINKADTCREATE, which stores
// the new link's key in the cell. LINKADTGET and LINKADTSET offer a class reference to the
// designer before they look for a link, and then switch on the property id. LINKADTFIND starts
// from a screen object instead and answers with a link's name, so a script can walk the list name
// by name.
enum : std::uint16_t {
    kIdName0 = 0,
    kIdLineWidth = 8,
    kIdLineColor = 9,
    kIdEnabled = 10,
    kIdName = 18,
    kIdDescription = 21,
    kIdObjectName = 99,
    kIdCause = 900,
    kIdOrder = 901,
    kIdFromName = 902,
    kIdFromColumn = 903,
    kIdToName = 904,
    kIdToColumn = 905,
    kIdFromClass = 906,
    kIdToClass = 907,
    kIdAutoDisable = 908,
    kIdValidBehaviors = 910,
};

constexpr std::uint16_t kErrBadValue = 5040;
constexpr std::uint16_t kErrNameTaken = 5060;
constexpr std::uint32_t kExtraFindLink = 2033;
constexpr std::size_t kEventNameSize = 256;

// True is -1 in the values handed to the script, so a record's nonzero flag byte has to pass
// through here before it is answered.
std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// The link a cell holds while it lives.
LinkRecord* LinkOf(const AdtCell& cell) {
    return cell.link ? LinkFromKey(cell.link) : nullptr;
}

// The reference's live link; null with 5030 raised for an empty reference.
LinkRecord* HeldLink(std::uint32_t reference) {
    AdtCell* cell = FindCell(reference);
    // An unknown reference gives null with nothing raised; only a cell that exists but holds no
    // link raises the error.
    if (!cell) return nullptr;
    LinkRecord* link = LinkOf(*cell);
    if (!link) RaiseEmptyReference(*cell);
    return link;
}

// A class reference is read or set in the designer (its current link): true, the access done.
bool ToDesigner(std::uint32_t reference, bool read, PropertyOperation self, std::uint16_t id,
                PropertyValue* value) {
    AdtCell* cell = FindCell(reference);
    // False sends the caller on to its own link handling. That covers an unknown cell, a cell that
    // already holds a link, and a reference that is no class reference.
    if (!cell || cell->link || !IsClassReference(*cell)) return false;
    // Setting either of these two name ids on a class reference is dropped without a call to the
    // designer. The function still answers true, so the caller stops there; reading the same ids
    // does go through.
    if (read || (id != kIdName0 && id != kIdObjectName)) AUTHORGETSET(self, read ? 1 : 0, reference, id, value);
    return true;
}

std::string EventName(std::uint32_t event) {
    char name[kEventNameSize] = {};
    // A result below 1 counts as no name and gives the empty text, so a cause without a known
    // event reads as empty.
    if (ScriptGetEventName(static_cast<std::uint16_t>(event), name, sizeof name) < 1) return "";
    return name;
}

std::string EndName(const LinkRecord::End& end) {
    return end.object ? end.object->name : std::string();
}
// A data object end's column label; the empty text for another end or no column.
std::string EndColumn(const LinkRecord::End& end) {
    // The column pointer is untyped, and the cast below holds only for a data object's column, so
    // the type test has to come first.
    if (!end.object || !end.column || !IsDataObjectType(end.object->type)) return "";
    const char* label = DBCOLGETLABELSTRING(static_cast<DataColumn*>(end.column));
    return label ? label : "";
}

// The end's column for New: a data object's query column at the position, unless the kind
// is 0 or 3 (kinds on the whole object); no column for other objects.
void* ColumnFor(ScreenObjectRecord* o, std::int16_t position, std::int16_t kind) {
    // Positions count from 1, and anything lower means no column. With kind 1 and position 2 a
    // data object gives its second query column; with kind 3 the same position gives null. The
    // data_state test keeps an object without a query from reaching the lookup.
    if (!IsDataObjectType(o->type) || kind == 0 || kind == 3 || position < 1 || !o->data_state)
        return nullptr;
    return DBGETNTHDBCOL(o->data_state, 1, static_cast<std::uint16_t>(position));
}

std::string EndClass(const LinkRecord::End& end) {
    return end.object ? ClassNameForType(end.object->type) : std::string();
}

// A name other links of the screen do not bear.
bool LinkNameFree(LinkRecord* link, const char* name) {
    LinkRecord* other = LinkFindByName(link->screen, name);
    // Finding the link itself counts as free, so setting a link's name to the one it already has
    // is accepted.
    return !other || other == link;
}

// The value slot of the interpreter: payload in bytes 0-7, type in byte 10.
constexpr std::size_t kSlotType = 10;
// These are the slot types the two readers below understand; SlotInteger answers 0 and SlotText
// the empty text for any other.
constexpr std::uint8_t kSlotInteger = 2, kSlotLong = 3, kSlotString = 8;
constexpr std::size_t kSlotSize = 16;

// The payload is copied out with memcpy because the slot is only a run of bytes. A 2-byte integer
// is widened with its sign, so the bytes FF FF under type 2 read as -1 and not 65535.
std::int32_t SlotInteger(const std::uint8_t* slot) {
    if (slot[kSlotType] == kSlotInteger) {
        std::int16_t v;
        std::memcpy(&v, slot, sizeof v);
        return v;
    }
    if (slot[kSlotType] == kSlotLong) {
        std::int32_t v;
        std::memcpy(&v, slot, sizeof v);
        return v;
    }
    return 0;
}
// The slot carries a string handle, not characters, so the text has to be asked of the session. It
// is copied into a std::string, which makes the result independent of the interpreter's own
// storage.
std::string SlotText(ZSISESSION session, const std::uint8_t* slot) {
    if (slot[kSlotType] != kSlotString) return "";
    ZSISTRING s;
    std::memcpy(&s, slot, sizeof s);
    const char* t = ZSISTRINGTEXT(session, s);
    return t ? t : "";
}

// findLink over an object's list of one side: the first link, or the one after the named link.
LinkRecord* FindOnSide(ScreenObjectRecord* object, std::int16_t side, const char* name,
                       std::int16_t mode) {
    // Passing null as the previous link asks for the start of the list. Mode -1 ignores the name;
    // an empty name has the same effect in the other mode that gets here, -4.
    if (mode == -1 || !name || !*name) return LinkNextOfObject(object, side, nullptr);
    // A name that no link of the screen bears finds nothing; a found link's end is checked.
    LinkRecord* named = LinkFindByName(object->screen, name);
    if (!named) return nullptr;
    // The named link must touch this object on the side being walked. A link that leaves the
    // object is no valid starting point in the list of links that arrive at it, so the walk ends
    // instead of going on from a foreign entry.
    const LinkRecord::End& end = side == kLinkFromSide ? named->from : named->to;
    if (end.object != object) return nullptr;
    return LinkNextOfObject(object, side, named);
}

}  // namespace

// New puts both its cause and its behaviour through this one table, so the two ends of a link are
// coded alike: cause 1 gives 210 for the from end, and behaviour 1 gives 210 for the to end.
std::uint16_t LinkCauseCode(std::int16_t kind) {
    switch (kind) {
        case 0: return 189;
        case 1: return 210;
        case 2: return 220;
        case 3: return 89;
        case 4: return 106;
        case 5: return 114;
        default: return 0;
    }
}

}  // namespace merok::adt

using namespace merok::adt;

namespace {
const PropertyOperationsRegistrar kLinkOperations({kObjectLink}, &LINKADTGET, &LINKADTSET);
}  // namespace

extern "C" {

// Each argument check comes before LinkCreate, so a refused call changes neither the screen nor
// the cell. Once the link exists the screen is marked as modified, the link is drawn, and its key
// is stored in the cell, which is what later property calls go by.
std::int16_t LINKADTCREATE(std::uint32_t reference, const char* from_name, const char* to_name,
                           std::int16_t from_column, std::int16_t to_column, std::int16_t cause,
                           std::int16_t behaviour) {
    try {
        AdtCell* cell = FindCell(reference);
        ScreenRecord* design = UtilGetDesignScreen();
        if (!cell || !design || !from_name || !to_name) return -1;
        ScreenObjectRecord* from = ScreenFindObject(design, from_name);
        ScreenObjectRecord* to = ScreenFindObject(design, to_name);
        auto usable = [](const ScreenObjectRecord* o) {
            return o && o->type != kObjectAppWindow && o->type != kObjectLink;
        };
        // The ends are compared as records, not as names, so the test holds however the two names
        // were written.
        if (!usable(from) || !usable(to) || from == to) return -1;
        // Each end's column depends on its own kind: the from end on the cause, the to end on the
        // behaviour. With cause 0 and behaviour 1 between two data objects, the from column is
        // ignored while the to column is still looked up.
        void* from_at = ColumnFor(from, from_column, cause);
        // Kinds 2 and 5 are accepted as a behaviour only, so codes 220 and 114 can reach
        // LinkCreate just for the to end.
        if (cause == 2 || cause == 5) return -1;
        void* to_at = ColumnFor(to, to_column, behaviour);
        LinkRecord* link = LinkCreate(design, from, from_at, LinkCauseCode(cause), to, to_at,
                                      LinkCauseCode(behaviour));
        if (!link) return -1;
        design->modified = 1;
        LinkRedraw(link);
        cell->link = LinkKey(link);
        return 0;
    } catch (...) {
    }
    return -1;
}

std::uint16_t LINKADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                             std::uintptr_t block) {
    auto* reference = reinterpret_cast<ZSIOBJECTCONTEXT*>(context);
    if (code != ZSI_ADT_CREATE || !reference) return Control(212, session, code, context, block);
    try {
        // The common procedure must run before the key is looked at. A nonzero answer or a zero
        // key means there is no cell to put a link in, and its answer is passed on unchanged.
        const std::uint16_t made = Control(212, session, code, context, block);
        if (made || !reference->key) return made;
        const auto* args = reinterpret_cast<const ZSIADTCREATEBLOCK*>(block);
        // With fewer than six arguments the reference stays as the common procedure left it, and
        // no link is tried.
        if (!args || args->count < 6 || !args->arguments) return made;
        const auto* slots = static_cast<const std::uint8_t*>(args->arguments);
        // The arguments lie side by side in 16-byte slots, so argument 2 starts at byte 32. Their
        // order is from name, to name, from column, to column, cause, behaviour.
        auto slot = [&](int i) { return slots + static_cast<std::size_t>(i) * kSlotSize; };
        const std::string from = SlotText(session, slot(0)), to = SlotText(session, slot(1));
        // A link that cannot be made leaves the reference empty.
        LINKADTCREATE(reference->key, from.c_str(), to.c_str(),
                      static_cast<std::int16_t>(SlotInteger(slot(2))),
                      static_cast<std::int16_t>(SlotInteger(slot(3))),
                      static_cast<std::int16_t>(SlotInteger(slot(4))),
                      static_cast<std::int16_t>(SlotInteger(slot(5))));
        return made;
    } catch (...) {
    }
    return 0;
}

// The answer is 0 on every path, so the result shows only in value. An id that is not listed, an
// empty reference or an exception leaves value without a new reading.
std::uint16_t LINKADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        // This has to precede HeldLink: a class reference has no link in its cell, and HeldLink
        // would raise the empty-reference error for it.
        if (ToDesigner(reference, true, &LINKADTGET, id, value)) return 0;
        LinkRecord* link = HeldLink(reference);
        if (!link) return 0;
        std::string text;
        bool is_text = false;
        switch (id) {
            case kIdName0:
            case kIdName:
            case kIdObjectName: text = link->name; is_text = true; break;
            case kIdLineWidth: value->integer = link->line_width; break;
            case kIdLineColor: value->integer = static_cast<std::int32_t>(link->line_color); break;
            case kIdEnabled: value->integer = Boolean(link->enabled != 0); break;
            case kIdDescription: text = link->description; is_text = true; break;
            // The record keeps the event's code while the script sees its name; LINKADTSET goes
            // the other way, from name to code.
            case kIdCause: text = EventName(link->cause); is_text = true; break;
            case kIdOrder: value->integer = LinkGetOrder(link); break;
            case kIdFromName: text = EndName(link->from); is_text = true; break;
            case kIdToName: text = EndName(link->to); is_text = true; break;
            case kIdFromColumn: text = EndColumn(link->from); is_text = true; break;
            case kIdToColumn: text = EndColumn(link->to); is_text = true; break;
            case kIdValidBehaviors: {
                // The list is copied into text before the module's string is released, and the
                // release also happens here because nobody else holds the pointer.
                char* behaviours = LinkValidBehaviors(link);
                text = behaviours ? behaviours : "";
                UtilStringFree(&behaviours);
                is_text = true;
                break;
            }
            case kIdFromClass: text = EndClass(link->from); is_text = true; break;
            case kIdToClass: text = EndClass(link->to); is_text = true; break;
            case kIdAutoDisable: value->integer = Boolean(link->auto_disable != 0); break;
            default: return 0;
        }
        if (is_text) {
            // The local text ends with this function, so value gets the pointer from KeepText
            // instead. The length is measured on that kept text and stops at its first zero byte.
            value->text = KeepText(text);
            value->length = static_cast<std::uint16_t>(std::strlen(value->text));
        }
    } catch (...) {
    }
    return 0;
}

// A refused value only sets error inside the switch, so there is a single report at the end,
// carrying the property id. Its result becomes the answer; a set that goes through answers 0.
std::uint16_t LINKADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    if (!value) return 0;
    try {
        if (ToDesigner(reference, false, &LINKADTSET, id, value)) return 0;
        LinkRecord* link = HeldLink(reference);
        if (!link) return 0;
        // Only a screen in design mode is marked, so changing a link on a screen in another mode
        // does not make that screen count as edited.
        if (link->screen && link->screen->mode == kScreenDesign) link->screen->modified = 1;
        // The length comes with the value, so the text is taken by count and not up to a zero
        // byte. A null text becomes the empty text with length 0.
        const std::string text(value->text ? value->text : "", value->text ? value->length : 0);
        std::uint16_t error = 0;
        switch (id) {
            case kIdLineWidth:
                link->line_width = static_cast<std::uint8_t>(value->integer);
                LinkRedraw(link);
                break;
            case kIdLineColor:
                link->line_color = static_cast<std::uint32_t>(value->integer);
                LinkRedraw(link);
                break;
            // Only the low byte is kept. The script's true, -1, is stored as 255 and LINKADTGET
            // turns it back into -1.
            case kIdEnabled: link->enabled = static_cast<std::uint8_t>(value->integer); break;
            case kIdName:
                // An empty name is refused with the same error as a name in use, which keeps each
                // accepted name usable for the lookup by name in findLink.
                if (text.empty() || !LinkNameFree(link, text.c_str()))
                    error = kErrNameTaken;
                else
                    link->name = text;
                break;
            case kIdDescription: link->description = text; break;
            // The name is looked up in two steps, first its index in the from object's event
            // table, then the event's code. A link without a from object takes index -1 and fails
            // the same way as an unknown name, and link->cause changes only when both steps
            // succeed.
            case kIdCause: {
                std::uint16_t event = 0;
                const std::int16_t index =
                    link->from.object ? ScriptFindEvent(link->from.object, text.c_str()) : -1;
                if (index >= 0)
                    event = ScriptGetEvent(link->from.object, static_cast<std::uint16_t>(index));
                if (index < 0 || event == 0xFFFF)
                    error = kErrBadValue;
                else
                    link->cause = event;
                break;
            }
            case kIdOrder: LinkSetOrder(link, static_cast<std::uint16_t>(value->integer)); break;
            case kIdAutoDisable: link->auto_disable = static_cast<std::uint8_t>(value->integer); break;
            case kIdFromColumn:
            case kIdToColumn:
            case kIdFromClass:
            case kIdToClass: error = kErrBadValue; break;
            default: break;  // the ends' names, the behaviours and other ids are not set
        }
        if (error)
            return LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagProperty, id, error, "",
                                   nullptr);
    } catch (...) {
    }
    return 0;
}

std::int16_t LINKADTSETBEHAVIOR(std::uint32_t reference, const char* behaviour) {
    try {
        AdtCell* cell = FindCell(reference);
        // LinkOf is used here and not HeldLink, so an empty reference is passed over without an
        // error. A null behaviour clears the stored name.
        if (LinkRecord* link = cell ? LinkOf(*cell) : nullptr) link->behaviour_name = behaviour ? behaviour : "";
    } catch (...) {
    }
    return 0;
}

// A script walks the list by asking with mode -1 first and then with mode -4 and the name it got
// last. It must stop at the empty text, because mode -4 with an empty name starts again at the
// first link.
const char* LINKADTFIND(std::uint32_t reference, const char* name, std::int16_t side,
                        std::int16_t mode) {
    return RunObjectMethod(
        reference, 1, "",
        [&](ScreenObjectRecord& o) -> const char* {
            if (o.type == kObjectLink) return "";
            if (mode != -1 && mode != -2 && mode != -3 && mode != -4) {
                LangReportError(nullptr, &o, 0, 0, 0, kLangFlagMethod, kExtraFindLink,
                                kErrBadDirection, "", nullptr);
                return "";
            }
            if (mode == -2 || mode == -3) return "";
            // Any side other than the from side is folded into the to side, except on a data
            // object, where an unknown side finds nothing. Side 0 on an ordinary object therefore
            // walks the links that arrive at it.
            if (side != kLinkFromSide) {
                if (IsDataObjectType(o.type) && side != kLinkToSide) return "";
                side = kLinkToSide;
            }
            LinkRecord* found = FindOnSide(&o, side, name, mode);
            return KeepText(found ? found->name : std::string());
        },
        &LINKADTFIND, name, side, mode);
}

const char* OBJADTFINDLINK(std::uint32_t reference, const char* name, std::int16_t side,
                           std::int16_t mode) {
    return LINKADTFIND(reference, name, side, mode);
}

}  // extern "C"
