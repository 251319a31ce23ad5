// The data class's property operations DBADTGET and DBADTSET: every data class property read
// or changed through the data object's accessors and entries; the common ones are left to
// OBJADTGET and OBJADTSET.
#include <cstring>
#include <string>

#include "classes/data_class.h"
#include "classes/design_time.h"
#include "qrlgrid/editing.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {
namespace {

// Turns a property id into calls on the data object's accessors, with one switch for reading and
// one for setting. DBADTGET and DBADTSET resolve the reference to a screen object and bundle its
// cell, object and data state in a DataTarget for the helpers. An id the switch doesn't know, or
// an object without data state, goes on to the common operation. A read answers in the
// PropertyValue; a set yields a SetStatus, which DBADTSET turns into a script error where needed.
// Selectors pick the query, result or current description, and several sets must write both query
// and result to keep them alike.
enum : std::uint16_t {
    kIdText = 3,
    kIdVendorRetrieval = 1000,
    kIdCurrentRow = 1001,
    kIdAllowModify = 1002,
    kIdAllowDelete = 1003,
    kIdAllowInsert = 1004,
    kIdDistinct = 1005,
    kIdAutoQuery = 1011,
    kIdCurrentColumn = 1012,
    kIdEditState = 1013,
    kIdResultRowCount = 1014,
    kIdResultColumnCount = 1015,
    kIdQueryColumnCount = 1016,
    kIdJoinCount = 1017,
    kIdSourceTableCount = 1018,
    kIdQueryLimit = 1019,
    kIdDesignLimit = 1020,
    kIdAdjustable = 1021,
    kIdConnection = 1022,
    kIdContents = 1023,
    kIdLastVendorString = 1024,
    kIdViewType = 1025,
    kIdAnswersZero = 1026,
    kIdAllowMinimise = 1027,
    kIdShowTitleBar = 1028,
    kIdShowRowLines = 1029,
    kIdShowColumnLines = 1030,
    kIdShowColumnLabels = 1031,
    kIdQueryRowCount = 1034,
    kIdPattern = 1035,
    kIdPatternColor = 1036,
    kIdMinimised = 1037,
    kIdGridRowHeight = 1038,
    kIdGridLabelHeight = 1039,
    kIdHighPerformance = 1041,
    kIdTitleBarHeight = 1042,
    kIdLastError = 1043,
    kIdRowNumbers = 1044,
    kIdVerifyDelete = 1045,
    kIdShowStatusBar = 1046,
    kIdAnswersTrue1 = 1047,
    kIdAnswersTrue2 = 1048,
    kIdAnswersZero2 = 1049,
    kIdHwnd = 1050,
};

// Parts of the data object repainted after a change.
enum : std::uint16_t {
    kPartTitle = 100,
    // Takes the place of kPartTitle while the object is in form view; RepaintTitle chooses between
    // them.
    kPartFormTitle = 201,
    kPartLabels = 105,
    kPartZColumn = 109,
    kPartCells = 113,
};

// Upper bound, inclusive, for both row limits: SetLimit accepts 32767 and refuses 32768.
constexpr std::int32_t kMaxRowLimit = 32767;

// True is -1, all bits set, rather than 1. Callers' flags and masks are narrowed to bool first, so
// any non-zero accessor result reads as -1.
std::int32_t Boolean(bool b) {
    return b ? -1 : 0;
}
// Any non-zero 16-bit value sets true.
bool Truth(const PropertyValue& v) {
    // Only the low 16 bits count: -1 and 1 are true, while 65536 has a zero low half and is false.
    return static_cast<std::int16_t>(v.integer) != 0;
}

// An object without a screen counts as not scaled in twips, so its heights go through the plain
// accessors.
bool Twips(const ScreenObjectRecord& o) {
    return o.screen && o.screen->scale_twips;
}
// Asked afresh at each use, since the view type can be changed through kIdViewType.
bool FormView(ScreenObjectRecord* o) {
    return DBTYPEGET(o) == kViewForm;
}

// Invalidates the parts one call at a time, in the order listed.
void Repaint(ScreenObjectRecord* o, std::initializer_list<std::uint16_t> parts) {
    for (const std::uint16_t part : parts) DBINVALIDATE(o, nullptr, part);
}
// The title is a different part in form view, so title changes go through here rather than naming
// kPartTitle directly.
void RepaintTitle(ScreenObjectRecord* o) {
    Repaint(o, {FormView(o) ? kPartFormTitle : kPartTitle});
}

// Anything that isn't modify or delete falls to the insert bit, so callers must pass only the
// three protection ids. Both callers are reached from case labels that ensure this.
std::int32_t ProtectionBit(std::uint16_t id) {
    switch (id) {
        case kIdAllowModify:
            return kProtectUpdate;
        case kIdAllowDelete:
            return kProtectDelete;
        default:
            return kProtectInsert;
    }
}

// The result columns that are not reference columns.
std::int32_t OrdinaryResultColumns(DataObjectState* s) {
    UtilList* list = DBGETCOLUMNLIST(s, kSelectResult);
    const std::uint32_t n = UtilListCount(list);
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        auto* c = static_cast<DataColumn*>(UtilListGetAt(list, i));
        // Null entries are skipped along with reference columns: a list of five with one null and
        // one reference column counts 3.
        if (c && !DBCOLGETISREF(c)) ++count;
    }
    return count;
}

// A missing matrix and a failed size call both answer 0, so the caller can't tell them from a
// matrix without rows. The kind and column count are fetched only because the call delivers them
// together with the rows.
std::int32_t QueryMatrixRows(DataObjectState* s) {
    const MatrixHandle m = DBGETMATRIX(s, kSelectQuery);
    std::int32_t rows = 0, columns = 0;
    std::uint16_t kind = 0;
    if (m == MatrixHandle{} || MatrixGetSize(m, &kind, &rows, &columns) != 0) return 0;
    return rows;
}

// A text property's answer, as the data object's accessor gave it.
void AnswerText(PropertyValue& value, const char* text) {
    // A null answer becomes the empty string, which keeps the strlen below valid. The length is
    // measured on the kept text and leaves out the terminator.
    value.text = KeepText(text ? text : "");
    value.length = static_cast<std::uint16_t>(std::strlen(value.text));
}

// Returns whether the id belongs to this class. False leaves v untouched, and DBADTGET then asks
// OBJADTGET. The selector differs from property to property, so a new case has to name the
// description that its setter writes.
bool GetDataProperty(const DataTarget& t, std::uint16_t id, PropertyValue& v) {
    DataObjectState* s = t.state;
    ScreenObjectRecord* o = t.object;
    const bool twips = Twips(*o);
    switch (id) {
        case kIdText:
            AnswerText(v, DBGETTITLESTRING(s, kSelectQuery));
            return true;
        case kIdVendorRetrieval:
            AnswerText(v, DBGETSQL(s, kSelectQuery));
            return true;
        case kIdConnection:
            AnswerText(v, DBGETCONNALIAS(s, kSelectQuery));
            return true;
        case kIdLastVendorString:
            AnswerText(v, DBGETLASTQUERYSTRING(s, kSelectResult));
            return true;
        case kIdLastError:
            AnswerText(v, DBGETLASTERROR(s, kSelectResult));
            return true;
        case kIdContents: {
            ScriptStringValue contents{};
            // The contents come back in a value this case must clear itself. AnswerText has to run
            // before LangClearValue, because afterwards contents.text may no longer be used.
            DBADTCONTENTSGET(o, ValidOwner(*t.cell), &contents);
            AnswerText(v, contents.text);
            LangClearValue(&contents);
            return true;
        }
        case kIdCurrentRow:
            v.integer = DBGETROWCURRENTINDEX(s, kSelectCurrent);
            return true;
        case kIdAllowModify:
        case kIdAllowDelete:
        case kIdAllowInsert:
            // The three ids share this line; ProtectionBit picks the mask bit and Boolean turns
            // whatever value that bit has into -1.
            v.integer = Boolean(DBGETPROTECTIONTYPE(s, kSelectResult) & ProtectionBit(id));
            return true;
        case kIdDistinct:
            v.integer = Boolean(DBGETDISTINCT(s, kSelectQuery));
            return true;
        case kIdAutoQuery:
            v.integer = Boolean(DBGETAUTOEXECUTE(s, kSelectQuery));
            return true;
        case kIdCurrentColumn: {
            DataColumn* c = DBGETDBCOLCURRENTPTR(s, kSelectCurrent);
            // Without a current column the answer is 0.
            v.integer = c ? DBCOLGETCOLORDER(c) : 0;
            return true;
        }
        case kIdEditState:
            v.integer = Boolean(DBGETISINEDITSTATE(s, kSelectResult));
            return true;
        case kIdResultRowCount:
            v.integer = DBGETTOTALROWS(s, kSelectResult);
            return true;
        case kIdResultColumnCount:
            v.integer = OrdinaryResultColumns(s);
            return true;
        case kIdQueryColumnCount:
            v.integer = QueryColumnCount(s);
            return true;
        case kIdJoinCount:
            v.integer = static_cast<std::int32_t>(UtilListCount(DBGETJOINLIST(s, kSelectQuery)));
            return true;
        case kIdSourceTableCount:
            v.integer =
                static_cast<std::int32_t>(UtilListCount(DBGETTABLENAMELIST(s, kSelectQuery)));
            return true;
        case kIdQueryLimit:
            // The query limit lives in the result description and the design limit, below, in the
            // query description. SetDataProperty uses the same pairing.
            v.integer = DBGETROWLIMIT(s, kSelectResult);
            return true;
        case kIdDesignLimit:
            v.integer = DBGETROWLIMIT(s, kSelectQuery);
            return true;
        case kIdAdjustable:
            v.integer = Boolean(DBGETISSIZEABLE(s, kSelectResult));
            return true;
        case kIdShowTitleBar:
            v.integer = Boolean(DBGETTITLEISVISIBLE(s, kSelectResult));
            return true;
        case kIdShowRowLines:
            v.integer = Boolean(DBGETROWLINESISVISIBLE(s, kSelectResult));
            return true;
        case kIdShowColumnLines:
            v.integer = Boolean(DBGETCOLLINESISVISIBLE(s, kSelectResult));
            return true;
        case kIdShowColumnLabels:
            // The state is stored as hidden but answered as shown, hence the negation: a stored 0
            // reads as -1.
            v.integer = Boolean(!DBGETCOLHDRHIDDEN(s, kSelectResult));
            return true;
        case kIdQueryRowCount:
            v.integer = QueryMatrixRows(s);
            return true;
        case kIdPattern:
            // Only the low byte is the pattern; a stored 0x0103 reads as 3. The setter masks in
            // the same way.
            v.integer = DBGETTITLEPATTERNTYPE(s, kSelectCurrent) & 0xFF;
            return true;
        case kIdPatternColor:
            // The cast keeps the bit pattern, so a color with its top bit set reads as a negative
            // number.
            v.integer = static_cast<std::int32_t>(DBGETTITLEPATTERNCOLOR(s, kSelectCurrent));
            return true;
        case kIdGridRowHeight:
            // The unit follows the screen's scale: the same property answers in twips on a twips
            // screen and through the plain accessor otherwise. SetHeight makes the same choice, so
            // a value read can be set back.
            v.integer =
                twips ? DBGETTWIPSROWHEIGHT(s, kSelectCurrent) : DBGETROWHEIGHT(s, kSelectCurrent);
            return true;
        case kIdGridLabelHeight:
            v.integer = twips ? DBGETTWIPSCOLHDRHEIGHT(s, kSelectCurrent)
                              : DBGETCOLHDRHEIGHT(s, kSelectCurrent);
            return true;
        case kIdTitleBarHeight:
            v.integer = twips ? DBGETTWIPSTITLEHEIGHT(s, kSelectResult)
                              : DBGETTITLEHEIGHT(s, kSelectResult);
            return true;
        case kIdHighPerformance:
            v.integer = Boolean(DBGETISSUPERUNLEADED(s, 0));
            return true;
        case kIdVerifyDelete:
            v.integer = Boolean(DBGETSHOULDVERIFYDELETE(s, kSelectResult));
            return true;
        case kIdShowStatusBar:
            v.integer = Boolean(DBGETISSBVISIBLE(s, kSelectResult));
            return true;
        case kIdHwnd:
            v.integer = static_cast<std::int32_t>(DBGETHWNDDATAOBJ(s, 0));
            return true;
        // Answered, though no property row names them.
        case kIdViewType:
            v.integer = DBGETTYPE(s, kSelectCurrent);
            return true;
        case kIdAllowMinimise:
            v.integer = Boolean(DBGETALLOWMIN(s, 0));
            return true;
        case kIdMinimised:
            v.integer = Boolean(DBGETISMINIMIZED(s, 0));
            return true;
        case kIdRowNumbers:
            // Stored as hidden, answered as shown, like the column labels.
            v.integer = Boolean(!DBGETZCOLHIDDEN(s, kSelectResult));
            return true;
        case kIdAnswersZero:
        case kIdAnswersZero2:
            // A fixed answer that no state backs; setting these ids is accepted and changes
            // nothing.
            v.integer = 0;
            return true;
        case kIdAnswersTrue1:
        case kIdAnswersTrue2:
            v.integer = -1;
            return true;
        case 1032:
        case 1033:
        case 1040:
            // Handled without writing v, so the value stays as the caller passed it and OBJADTGET
            // isn't asked.
            return true;
        default:
            return false;
    }
}

// A set's status and whether a non-zero status is reported to the script.
struct SetStatus {
    // A default SetStatus, code 0 and not reported, is what a set returns when nothing can go
    // wrong or nothing had to change.
    std::uint16_t code = 0;
    bool reported = false;
};
// Keeps the low 16 bits of an accessor's result, so -1 becomes 0xFFFF, the code DBADTSET reports
// as 5002.
SetStatus Reported(std::int32_t code) {
    return {static_cast<std::uint16_t>(code), true};
}

// Goes by the length, not by a terminator, and turns a null text into an empty string.
std::string TextOf(const PropertyValue& v) {
    return v.text ? std::string(v.text, v.length) : std::string();
}

// The row is selected without side effects, then event 12 is raised.
std::uint16_t SetCurrentRow(const DataTarget& t, std::int32_t row) {
    DataObjectState* s = t.state;
    // Tested before the range, so a pending row is the reported reason even when the row number is
    // also out of range.
    if (ResultRowPending(s)) return kErrDataRowPending;
    // Rows count from 1: with 10 rows, 0 and 11 are refused, and with no rows every number is.
    if (row < 1 || row > DBGETTOTALROWS(s, kSelectCurrent)) return kErrDataRow;
    // Only an unwind stops here; other results of the select are not looked at and the event still
    // follows. The event's own status becomes the status of the set.
    if ((DBBENIGNROWSELECT(t.object, row) & 0xFFFF) == kDataUnwind) return kDataUnwind;
    return DataFireEvent(t.object, kScriptEventRowChanged);
}

// Refused while a result row is pending. Otherwise the mask is read, changed and written back so
// that the other protections survive: with a mask of 6 and a bit of 2, off stores 4 and on leaves
// 6.
std::uint16_t SetProtectionBit(DataObjectState* s, std::uint16_t id, bool on) {
    if (ResultRowPending(s)) return kErrDataSwitchPending;
    const auto bit = static_cast<std::uint16_t>(ProtectionBit(id));
    const std::uint16_t was = DBGETPROTECTIONTYPE(s, kSelectResult);
    DBSETPROTECTIONTYPE(s, kSelectResult,
                        static_cast<std::uint16_t>(on ? (was | bit) : (was & ~bit)));
    return 0;
}

// Serves both limits, with the selector naming the description to change. Zero is accepted; a
// refused limit leaves the stored one as it was.
std::uint16_t SetLimit(const DataTarget& t, std::uint16_t selector, std::int32_t limit) {
    DataObjectState* s = t.state;
    if (limit < 0 || limit > kMaxRowLimit) return kErrDataLimit;
    DBSETROWLIMIT(s, selector, limit);
    // The new limit is stored first. If the query's data is the current data and a result matrix
    // exists, DataUseNewResult is then run on the object, and its status becomes the set's.
    if (DBGETCURRENTDATA(s, 0) == DBGETQUERYDATA(s, 0) &&
        DBGETMATRIX(s, kSelectResult) != MatrixHandle{})
        return DataUseNewResult(t.object);
    return 0;
}

// Row, label and title heights, stored in the query and then the result description.
void SetHeight(const DataTarget& t, std::uint16_t id, std::int16_t value) {
    DataObjectState* s = t.state;
    ScreenObjectRecord* o = t.object;
    // In form view, row and label heights are dropped without an error and nothing is stored; the
    // title height still applies.
    if (id != kIdTitleBarHeight && FormView(o)) return;
    const bool twips = Twips(*o);
    // Writing both descriptions keeps a later read the same whichever one it asks.
    for (const std::uint16_t selector : {kSelectQuery, kSelectResult}) {
        switch (id) {
            case kIdGridRowHeight:
                twips ? DBSETTWIPSROWHEIGHT(s, selector, value)
                      : DBSETROWHEIGHT(s, selector, value);
                break;
            case kIdGridLabelHeight:
                twips ? DBSETTWIPSCOLHDRHEIGHT(s, selector, value)
                      : DBSETCOLHDRHEIGHT(s, selector, value);
                break;
            default:
                twips ? DBSETTWIPSTITLEHEIGHT(s, selector, value)
                      : DBSETTITLEHEIGHT(s, selector, value);
                break;
        }
    }
    // A title height change repaints the whole object, while the other heights invalidate only the
    // labels, cells and Z column.
    if (id == kIdTitleBarHeight)
        DrawRepaintObject(o);
    else
        Repaint(o, {kPartLabels, kPartCells, kPartZColumn});
}

// The labels are dealt with first because form view treats them differently: their switch is still
// stored there and only the repaint is skipped, whereas row and column line switches are ignored
// in form view.
void SetLineSwitch(const DataTarget& t, std::uint16_t id, bool on) {
    DataObjectState* s = t.state;
    ScreenObjectRecord* o = t.object;
    if (id == kIdShowColumnLabels) {
        // The property says shown and the accessor says hidden, so the value is turned round
        // before comparing and storing.
        const bool hidden = !on;
        if ((DBGETCOLHDRHIDDEN(s, kSelectResult) != 0) == hidden) return;
        DBSETCOLHDRHIDDEN(s, kSelectResult, hidden ? 1 : 0);
        if (!FormView(o)) Repaint(o, {kPartLabels, kPartCells, kPartZColumn});
        return;
    }
    if (FormView(o)) return;
    const bool rows = id == kIdShowRowLines;
    // The result description decides whether anything changes. When it already matches, neither
    // description is written and nothing is repainted.
    const bool was = (rows ? DBGETROWLINESISVISIBLE(s, kSelectResult)
                           : DBGETCOLLINESISVISIBLE(s, kSelectResult)) != 0;
    if (was == on) return;
    for (const std::uint16_t selector : {kSelectResult, kSelectQuery})
        rows ? DBSETROWLINESISVISIBLE(s, selector, on ? 1 : 0)
             : DBSETCOLLINESISVISIBLE(s, selector, on ? 1 : 0);
    Repaint(o, {kPartCells});
}

// Each case returns an empty status for a set that can't be refused, or Reported for one whose
// code may have to reach the script. Only the default clears handled, which sends the id to
// OBJADTSET.
SetStatus SetDataProperty(const DataTarget& t, std::uint16_t id, const PropertyValue& v,
                          bool& handled) {
    DataObjectState* s = t.state;
    ScreenObjectRecord* o = t.object;
    handled = true;
    const bool on = Truth(v);
    switch (id) {
        case kIdText: {
            const std::string text = TextOf(v);
            // The title part is invalidated while the old text is still stored and again once the
            // new one is in place, so the two calls must stay on either side of the stores.
            RepaintTitle(o);
            DBSETTITLESTRING(s, kSelectResult, text.c_str());
            DBSETTITLESTRING(s, kSelectQuery, text.c_str());
            RepaintTitle(o);
            return {};
        }
        case kIdVendorRetrieval:
            DBSETSQL(s, kSelectQuery, TextOf(v).c_str());
            return {};
        case kIdConnection:
            return Reported(DBSETCONNALIAS(s, kSelectQuery, TextOf(v).c_str()));
        case kIdContents:
            // A pending result row refuses new contents before DBADTCONTENTSSET is called.
            if (ResultRowPending(s)) return Reported(kErrDataUnsubmitted);
            return Reported(DBADTCONTENTSSET(o, TextOf(v).c_str()));
        case kIdCurrentRow:
            return Reported(SetCurrentRow(t, v.integer));
        case kIdAllowModify:
        case kIdAllowDelete:
        case kIdAllowInsert:
            return Reported(SetProtectionBit(s, id, v.integer != 0));
        case kIdDistinct:
            DBSETDISTINCT(s, kSelectQuery, on ? 1 : 0);
            return {};
        case kIdAutoQuery:
            DBSETAUTOEXECUTE(s, kSelectQuery, on ? 1 : 0);
            return {};
        case kIdCurrentColumn:
            return Reported(DBNAVIGATECELL(o, v.integer));
        case kIdEditState:
            // Asking for the state the object is already in succeeds at once, without a second
            // call to enter or leave it.
            if ((DBGETISINEDITSTATE(s, kSelectResult) != 0) == on) return {};
            return Reported(DBSETISINEDITSTATE(s, kSelectResult, on ? 1 : 0));
        case kIdQueryLimit:
            return Reported(SetLimit(t, kSelectResult, v.integer));
        case kIdDesignLimit:
            return Reported(SetLimit(t, kSelectQuery, v.integer));
        case kIdAdjustable:
            DBSETISSIZEABLE(s, kSelectResult, on ? 1 : 0);
            return {};
        case kIdShowTitleBar:
            // An unchanged switch returns early, which spares repainting the whole object.
            if ((DBGETTITLEISVISIBLE(s, kSelectResult) != 0) == on) return {};
            DBSETTITLEISVISIBLE(s, kSelectResult, on ? 1 : 0);
            DrawRepaintObject(o);
            return {};
        case kIdShowRowLines:
        case kIdShowColumnLines:
        case kIdShowColumnLabels:
            SetLineSwitch(t, id, on);
            return {};
        case kIdPattern:
            // Both descriptions get the low byte only, so 0x0103 is stored as 3.
            DBSETTITLEPATTERNTYPE(s, kSelectResult, v.integer & 0xFF);
            DBSETTITLEPATTERNTYPE(s, kSelectQuery, v.integer & 0xFF);
            RepaintTitle(o);
            return {};
        case kIdPatternColor:
            DBSETTITLEPATTERNCOLOR(s, kSelectResult, static_cast<std::uint32_t>(v.integer));
            DBSETTITLEPATTERNCOLOR(s, kSelectQuery, static_cast<std::uint32_t>(v.integer));
            RepaintTitle(o);
            return {};
        case kIdGridRowHeight:
        case kIdGridLabelHeight:
        case kIdTitleBarHeight:
            SetHeight(t, id, static_cast<std::int16_t>(v.integer));
            return {};
        case kIdHighPerformance:
            // The stored flag is reduced to a bool before the comparison, so any non-zero value
            // counts as on and the setter runs only for a real change.
            if ((DBGETISSUPERUNLEADED(s, 0) != 0) != on) DBSETISSUPERUNLEADED(s, 0, on ? 1 : 0);
            return {};
        case kIdVerifyDelete:
            if ((DBGETSHOULDVERIFYDELETE(s, kSelectResult) != 0) != on)
                DBSETSHOULDVERIFYDELETE(s, kSelectResult, on ? 1 : 0);
            return {};
        case kIdShowStatusBar:
            if ((DBGETISSBVISIBLE(s, kSelectResult) != 0) != on)
                DBSETISSBVISIBLE(s, kSelectResult, on ? 1 : 0);
            return {};
        // Answered, though no property row names them.
        case kIdAllowMinimise:
            DBSETALLOWMIN(s, kSelectResult, on ? 1 : 0);
            return {};
        case kIdMinimised:
            on ? DBMINIMIZE(o) : DBDEMINIMIZE(o);
            return {};
        case kIdRowNumbers:
            // The property says shown and the accessor says hidden, so on stores 0.
            DBSETZCOLHIDDEN(s, kSelectResult, on ? 0 : 1);
            // The labels are left out in form view; the Z column and the cells are invalidated in
            // either view.
            if (!FormView(o)) Repaint(o, {kPartLabels});
            Repaint(o, {kPartZColumn, kPartCells});
            return {};
        case kIdViewType:
            // A value other than the table or form view is ignored without an error, and the id
            // still counts as handled.
            if (v.integer == kViewTable || v.integer == kViewForm)
                DBSETTYPE(s, kSelectCurrent, static_cast<std::uint16_t>(v.integer));
            return {};
        // Listing these ids keeps them out of the default, which would pass them on to OBJADTSET.
        case kIdResultRowCount:
        case kIdResultColumnCount:
        case kIdQueryColumnCount:
        case kIdJoinCount:
        case kIdSourceTableCount:
        case kIdLastVendorString:
        case kIdLastError:
        case kIdQueryRowCount:
        case kIdHwnd:
        case kIdAnswersZero:
        case 1032:
        case 1033:
        case 1040:
        case kIdAnswersTrue1:
        case kIdAnswersTrue2:
        case kIdAnswersZero2:
            return {};  // read only, or changing nothing
        default:
            handled = false;
            return {};
    }
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::uint16_t DBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &DBADTGET, id, value);
        if (!o) return 0;
        DataTarget t{FindCell(reference), o, o->data_state};
        // The state is tested first because GetDataProperty hands it to the accessors unchecked.
        // Exceptions end in the catch below, so none crosses the C boundary, and the call then
        // answers 0.
        if (!t.state || !GetDataProperty(t, id, *value)) return OBJADTGET(reference, id, value);
    } catch (...) {
    }
    return 0;
}

std::uint16_t DBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &DBADTSET, id, value);
        if (!o) return 0;
        DataTarget t{FindCell(reference), o, o->data_state};
        bool handled = false;
        // Without data state, handled stays false and the common operation takes the set.
        const SetStatus status = t.state ? SetDataProperty(t, id, *value, handled) : SetStatus{};
        if (!handled) return OBJADTSET(reference, id, value);
        // An unwind is passed over without a report, and 0xFFFF, an accessor's -1, is reported as
        // 5002. The caller gets 0 even after a reported error.
        if (status.reported && status.code != 0 && status.code != kDataUnwind)
            ReportSetError(o, id, status.code == 0xFFFF ? 5002 : status.code);
    } catch (...) {
    }
    return 0;
}

}  // extern "C"

namespace {
// The data class serves the properties of objects of every data type.
const PropertyOperationsRegistrar kDataOperations{{16, 17, 19, 33}, &DBADTGET, &DBADTSET};
}  // namespace
