// The Ole and Chart classes over the DDE and OLE module (no OLE server or chart engine is
// here: the module records the calls and answers them).
#include "classes/ole_chart_classes.h"

#include <map>
#include <string>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/design_time.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace merok::adt {
namespace {

// The ids by which the property pairs below choose a case: 1200 to 1204 belong to CHTADTGET and
// CHTADTSET, 1400 to 1405 to OLEADTGET and OLEADTSET. An id outside a pair's own range falls to
// its default case and is passed on to OBJADTGET or OBJADTSET.
enum : std::uint16_t {
    kIdChartSource = 1200,
    kIdChartTitle = 1201,
    kIdChartXTitle = 1202,
    kIdChartYTitle = 1203,
    kIdChartType = 1204,
    kIdOleTopic = 1400,
    kIdOleItem = 1401,
    kIdOleMode = 1402,
    kIdOleType = 1403,
    kIdOleClassName = 1404,
    kIdOleFormat = 1405,
};
constexpr std::uint16_t kErrBadValue = 5040;
// kUnset serves type, mode and format alike and is turned into a readable number only in
// OLEADTGET. kLinked and kEmbedded are values of type alone.
constexpr std::int16_t kUnset = -1, kLinked = 1, kEmbedded = 2;

// The object's OLE description.
struct OleInfo {
    // class_name, topic and item together name a link's source. Setting them only records them;
    // the link itself is made by OLEADTCREATENEWLINK.
    std::string class_name, topic, item;
    std::int16_t mode = kUnset, type = kUnset, format = kUnset;
};
// Holds only the source text; titles and type are asked of the module each time.
struct ChartInfo {
    std::string source;
};

// The descriptions, by the object's key; an entry whose object is gone is dropped when its
// key is met again.
template <class Info>
Info& InfoOf(ScreenObjectRecord& o) {
    // Each Info type has its own map, so OLE and chart records never mix. The object's address is
    // kept beside its record to notice a reused key: if key 7 was stored for one object and now
    // comes with another, the old entry is erased and the new object starts from the defaults. The
    // returned reference stays valid while other keys are added, since a std::map does not move
    // its nodes.
    static std::map<std::uint32_t, std::pair<ScreenObjectRecord*, Info>> infos;
    const std::uint32_t key = ScrnObjectKey(&o);
    auto it = infos.find(key);
    if (it != infos.end() && it->second.first != &o) infos.erase(it);
    return infos.try_emplace(key, &o, Info{}).first->second.second;
}

// Changes count only while the screen is being designed; an object with no screen is passed over.
void MarkModified(ScreenObjectRecord& o) {
    if (o.screen && o.screen->mode == kScreenDesign) o.screen->modified = 1;
}

std::uint32_t Window(const ScreenObjectRecord& o) {
    return o.window;
}

// Turns the module's nonzero-for-success into the script's 0 for success and -1 for failure.
std::int16_t Answer(std::uint16_t ok) {
    return ok ? 0 : -1;
}

std::string TextOf(const PropertyValue& v) {
    // The length decides where the text ends, not a terminating zero. A null pointer gives the
    // empty text whatever length says.
    return std::string(v.text ? v.text : "", v.text ? v.length : 0);
}

void PutText(PropertyValue& v, const std::string& text) {
    // The string belongs to the caller and may end with the call, so v takes the pointer KeepText
    // gives, not one into text.
    v.text = KeepText(text);
    v.length = static_cast<std::uint16_t>(text.size());
}

// A method's object, or null after a class reference (applied through member) or an empty one.
template <class Member, class... A>
ScreenObjectRecord* MethodTarget(std::uint32_t reference, std::int16_t& result, std::uint8_t pending,
                                 Member member, A... args) {
    // For a live object result is left alone and the caller carries on. In the other cases null
    // comes back and the caller must return result at once, as the call has been dealt with here.
    // args begins with the method's own address and reference, so ThroughDesigner has what it
    // needs to apply the method.
    AdtCell* cell;
    ScreenObjectRecord* o;
    switch (Hold(reference, cell, o)) {
        case Held::kLive: return o;
        case Held::kClass: result = ThroughDesigner(*cell, pending, member, args...); return nullptr;
        case Held::kEmpty: result = -1; return nullptr;
    }
    // Reached only if Hold answers something outside the three cases; result then keeps the
    // caller's starting -1.
    return nullptr;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

namespace {
// Static objects, so the get and set functions are registered for their object kinds without a
// call from anywhere in this file.
const PropertyOperationsRegistrar kOleOperations({kObjectOle}, &OLEADTGET, &OLEADTSET);
const PropertyOperationsRegistrar kChartOperations({kObjectChart}, &CHTADTGET, &CHTADTSET);
}  // namespace

extern "C" {

// A null from GetTarget ends the call with 0. Exceptions stop here so that none crosses the C
// interface; value may then be left as it was.
std::uint16_t OLEADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &OLEADTGET, id, value);
        if (!o) return 0;
        const OleInfo& info = InfoOf<OleInfo>(*o);
        switch (id) {
            case kIdOleTopic: PutText(*value, info.topic); break;
            case kIdOleItem: PutText(*value, info.item); break;
            case kIdOleClassName: PutText(*value, info.class_name); break;
            case kIdOleMode:
                // The mode is shown only for a link. With mode 1 stored but no link made yet it
                // reads 0, and once linked it reads 1; a link whose mode is unset reads 2.
                value->integer = info.type != kLinked ? 0 : info.mode == kUnset ? 2 : info.mode;
                break;
            case kIdOleType: value->integer = info.type == kUnset ? 0 : info.type; break;
            case kIdOleFormat: value->integer = info.format == kUnset ? 0 : info.format; break;
            default: return OBJADTGET(reference, id, value);
        }
    } catch (...) {
    }
    return 0;
}

std::uint16_t OLEADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &OLEADTSET, id, value);
        if (!o) return 0;
        OleInfo& info = InfoOf<OleInfo>(*o);
        const std::int32_t v = value->integer;
        switch (id) {
            case kIdOleTopic:
            case kIdOleItem:
            case kIdOleClassName: {
                std::string& field = id == kIdOleTopic ? info.topic : id == kIdOleItem ? info.item : info.class_name;
                const std::string text = TextOf(*value);
                // An unchanged text must stop here, because the steps below close and reopen the
                // window's object.
                if (text == field) break;
                field = text;
                // Close comes first, so the window's old object is gone before a new one is opened
                // for the same window.
                LinkOleCloseWindowObject(Window(*o));
                LinkOleOpenWindowObject(Window(*o), o->type);
                break;
            }
            case kIdOleMode:
                if (v < 0 || v > 2) return ReportSetError(o, id, kErrBadValue);
                // Stored even without a link, because OLEADTCREATENEWLINK uses it later.
                info.mode = static_cast<std::int16_t>(v);
                if (info.type == kLinked) {
                    LinkOleSetMode(Window(*o), info.mode);
                    // Mode 0 ends the link: type becomes 0, neither linked nor embedded, so
                    // OLEADTUPDATEOBJECT answers -1 from then on.
                    if (info.mode == 0) info.type = 0;
                }
                break;
            // Setting the type is accepted and ignored; it changes only through inserting, linking
            // or mode 0.
            case kIdOleType: break;
            case kIdOleFormat:
                if (v != 0 && v != 2 && v != 3 && v != 8) return ReportSetError(o, id, kErrBadValue);
                // A first 0 is not taken as unchanged, since the unset format is stored as -1
                // although it reads as 0.
                if (v == info.format) break;
                info.format = static_cast<std::int16_t>(v);
                // A new format reaches an existing link only by making the link again with the
                // same source. Both the record and the module must say it is linked, otherwise the
                // format just waits for the next link.
                if (info.type == kLinked && (LinkOleIsLinked(Window(*o)) & 0xFF) &&
                    !(LinkOleMakeLink(Window(*o), info.class_name.c_str(), info.topic.c_str(),
                                      info.item.c_str(), info.mode, info.format) & 0xFF))
                    return ReportSetError(o, id, kErrBadValue);
                break;
            default: return OBJADTSET(reference, id, value);
        }
    } catch (...) {
    }
    return 0;
}

std::int16_t OLEADTEDIT(std::uint32_t reference, std::int16_t verb) {
    try {
        std::int16_t r = -1;
        ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_I, &OLEADTEDIT, reference, verb);
        if (!o) return r;
        MarkModified(*o);
        // Only the low byte of the module's answer is kept, so a result from the verb lies between
        // 0 and 255 and cannot be confused with the -1 for no object or an exception.
        return static_cast<std::int16_t>(LinkOleExecuteVerb(Window(*o), verb) & 0xFF);
    } catch (...) {
    }
    return -1;
}

std::int16_t OLEADTINSERTOBJECT(std::uint32_t reference) {
    try {
        std::int16_t r = -1;
        ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &OLEADTINSERTOBJECT, reference);
        if (!o) return r;
        OleInfo& info = InfoOf<OleInfo>(*o);
        // The record is changed only after the module succeeds, so a failed insert leaves type,
        // topic and item as they were.
        if (!(LinkOleInsertObject(Window(*o), info.class_name.c_str()) & 0xFF)) return -1;
        info.type = kEmbedded;
        // Item and topic describe a link's source and mean nothing for an embedded object;
        // class_name stays, as the insert was made from it.
        info.item.clear();
        info.topic.clear();
        MarkModified(*o);
        return 0;
    } catch (...) {
    }
    return -1;
}

// Answers 0 when linked, 1 without a class name, 2 without a topic, 3 when the module refuses the
// link, and -1 for no object or an exception. An empty item is allowed.
std::int16_t OLEADTCREATENEWLINK(std::uint32_t reference) {
    try {
        std::int16_t r = -1;
        ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &OLEADTCREATENEWLINK, reference);
        if (!o) return r;
        OleInfo& info = InfoOf<OleInfo>(*o);
        if (info.class_name.empty()) return 1;
        if (info.topic.empty()) return 2;
        // The default is stored, not just passed, so mode stays 2 even when the link then fails.
        if (info.mode == kUnset) info.mode = 2;
        if (!(LinkOleMakeLink(Window(*o), info.class_name.c_str(), info.topic.c_str(),
                              info.item.c_str(), info.mode, info.format) & 0xFF))
            return 3;
        info.type = kLinked;
        MarkModified(*o);
        return 0;
    } catch (...) {
    }
    return -1;
}

std::int16_t OLEADTUPDATEOBJECT(std::uint32_t reference) {
    try {
        std::int16_t r = -1;
        ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &OLEADTUPDATEOBJECT, reference);
        if (!o) return r;
        // An embedded or never linked object has no source to update from.
        if (InfoOf<OleInfo>(*o).type != kLinked) return -1;
        MarkModified(*o);
        return LinkOleUpdateObject(Window(*o));
    } catch (...) {
    }
    return -1;
}

std::uint16_t CHTADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &CHTADTGET, id, value);
        if (!o) return 0;
        switch (id) {
            case kIdChartSource: PutText(*value, InfoOf<ChartInfo>(*o).source); break;
            case kIdChartTitle: PutText(*value, LinkOleGetChartTitle(Window(*o), 0)); break;
            case kIdChartXTitle: PutText(*value, LinkOleGetChartTitle(Window(*o), 1)); break;
            case kIdChartYTitle: PutText(*value, LinkOleGetChartTitle(Window(*o), 2)); break;
            case kIdChartType: value->integer = LinkOleGetChartType(Window(*o)); break;
            default: return OBJADTGET(reference, id, value);
        }
    } catch (...) {
    }
    return 0;
}

std::uint16_t CHTADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &CHTADTSET, id, value);
        if (!o) return 0;
        // Taken before the switch for every id; for the type it is simply unused.
        const std::string text = TextOf(*value);
        switch (id) {
            case kIdChartSource:
                // Kept here because CHTADTGET reads the source from this record, while the
                // module's own status is returned to the caller.
                InfoOf<ChartInfo>(*o).source = text;
                return LinkOleSetChartSource(Window(*o), text.c_str());
            case kIdChartTitle: LinkOleSetChartTitle(Window(*o), 0, text.c_str()); break;
            case kIdChartXTitle: LinkOleSetChartTitle(Window(*o), 1, text.c_str()); break;
            case kIdChartYTitle: LinkOleSetChartTitle(Window(*o), 2, text.c_str()); break;
            case kIdChartType:
                if (!(LinkOleSetChartType(Window(*o), static_cast<std::int16_t>(value->integer)) & 0xFF))
                    return ReportSetError(o, id, kErrBadValue);
                break;
            default: return OBJADTSET(reference, id, value);
        }
    } catch (...) {
    }
    return 0;
}

std::int16_t CHTADTDRAWCHART(std::uint32_t reference) {
    std::int16_t r = -1;
    ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &CHTADTDRAWCHART, reference);
    if (!o) return r;
    MarkModified(*o);
    return Answer(LinkOleDrawChart(Window(*o)));
}

std::int16_t CHTADTSETCOLUSAGE(std::uint32_t reference, std::int16_t column, std::int16_t usage) {
    std::int16_t r = -1;
    ScreenObjectRecord* o =
        MethodTarget(reference, r, 0, AUTHORI_II, &CHTADTSETCOLUSAGE, reference, column, usage);
    if (!o) return r;
    MarkModified(*o);
    // The module's number goes back unchanged, without the 0 or -1 conversion the drawing, editing
    // and printing methods use.
    return LinkOleSetColumnUsage(Window(*o), column, usage);
}

std::int16_t CHTADTGETCOLUSAGE(std::uint32_t reference, std::int16_t column) {
    std::int16_t r = -1;
    // This is the one call that passes 1 for pending. It only reads, so the screen is not marked
    // as modified.
    ScreenObjectRecord* o = MethodTarget(reference, r, 1, AUTHORI_I, &CHTADTGETCOLUSAGE, reference, column);
    if (!o) return r;
    return LinkOleGetColumnUsage(Window(*o), column);
}

std::int16_t CHTADTEDITCHART(std::uint32_t reference) {
    std::int16_t r = -1;
    ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &CHTADTEDITCHART, reference);
    if (!o) return r;
    MarkModified(*o);
    return Answer(LinkOleEditChart(Window(*o)));
}

std::int16_t CHTADTPRINTCHART(std::uint32_t reference) {
    std::int16_t r = -1;
    ScreenObjectRecord* o = MethodTarget(reference, r, 0, AUTHORI_V, &CHTADTPRINTCHART, reference);
    if (!o) return r;
    // Printing leaves the chart as it was, so unlike drawing and editing it does not mark the
    // screen.
    return Answer(LinkOlePrintChart(Window(*o)));
}

}  // extern "C"
