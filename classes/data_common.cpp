// What every member of the data class shares (data_class.h): the reference's data object, the
// error reports, the guards, the events, the result rebuild and the status panes.
#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {

// Clears out first, so a reference that isn't live never leaves a stale state pointer behind. A
// live object without a data_state answers kEmpty, yet out.cell and out.object keep what Hold
// stored; callers must go by the answer, not by out.object.
DataHeld HoldData(std::uint32_t reference, DataTarget& out) {
    out = {};
    switch (Hold(reference, out.cell, out.object)) {
        case Held::kLive:
            out.state = out.object->data_state;
            return out.state ? DataHeld::kLive : DataHeld::kEmpty;
        case Held::kClass:
            return DataHeld::kClass;
        case Held::kEmpty:
            break;
    }
    return DataHeld::kEmpty;
}

std::uint16_t ReportDataErrorWith(ScreenObjectRecord* object, std::uint16_t code,
                                  std::uint16_t flags, std::uint32_t extra, const char* text,
                                  std::uint16_t* answer) {
    return LangReportError(nullptr, object, 2, 0, 0, flags, extra, code, text ? text : "", answer);
}

// Hands the code back so that a caller can report and return it in one statement; the reply to the
// report is not collected.
std::uint16_t ReportDataError(ScreenObjectRecord* object, std::uint16_t code) {
    ReportDataErrorWith(object, code, kLangFlagRequest, 0, "", nullptr);
    return code;
}

bool ResultRowPending(DataObjectState* state) {
    return state && DBHASROWBEENMODIFIED(state, DBGETRESULTDATA(state, 0)) != 0;
}

std::uint16_t DataGuards(DataObjectState* state) {
    // The pending row is tested before printing, so when both hold the caller gets
    // kErrDataUnsubmitted; 0 means neither stands in the way.
    if (ResultRowPending(state)) return kErrDataUnsubmitted;
    if (DBGETDBCMD(state, kSelectResult) == kRowPrinting) return kErrDataPrinting;
    return 0;
}

std::uint16_t DataFireEvent(ScreenObjectRecord* object, std::uint16_t event) {
    if (!object) return 0;
    if (event == kScriptEventRowChanged)
        return static_cast<std::uint16_t>(ScriptFireEvent(object, event));
    std::int16_t work = 0;
    std::int16_t argument = 0;  // event 11: the request kind 0 (other); 55: the answer
    std::int16_t* args[] = {&work, &argument};
    // The handler gets pointers to both locals, which is why argument is read again after the
    // call.
    const std::int16_t fired = ScriptFireEventArgs(object, event, 1, args);
    // Tested before the event kind, so an unwind reaches the caller for every event fired with
    // arguments; any other handler result is dropped.
    if (static_cast<std::uint16_t>(fired) == kDataUnwind) return kDataUnwind;
    return event == kScriptEventCellEditEnding ? static_cast<std::uint16_t>(argument) : 0;
}

std::uint16_t DataUseNewResult(ScreenObjectRecord* object) {
    DataObjectState* state = object ? object->data_state : nullptr;
    // As an unsigned 16-bit value this is 65535, so callers can't test for a negative number.
    if (!state) return static_cast<std::uint16_t>(-1);
    const std::uint16_t keep = DBGETNUMQUERYCOLUMNS(state, DBGETCOLUMNLIST(state, kSelectQuery));
    const std::uint16_t made = DBUSENEWRESULT(object, MatrixHandle{}, keep);
    // When the current data is the result itself, the rebuild also changed the current row: the
    // event fires and its answer replaces made.
    if (DBGETCURRENTDATA(state, 0) == DBGETRESULTDATA(state, 0))
        return DataFireEvent(object, kScriptEventRowChanged);
    return made;
}

void DataRefreshStatusPanes(DataObjectState* state) {
    const StatusBarHandle bar = DBGETSTATBARDATAOBJ(state, 0);
    if (bar == StatusBarHandle{}) return;
    for (const std::uint16_t pane : {12, 13, 14, 15, 10}) StatusBarUpdatePane(bar, pane, 0);
}

// Searches only the target's own screen and writes source on success alone. Its cell is null
// because the object was found by name, not through a reference.
std::uint16_t FindDataSource(const DataTarget& target, const char* name, DataTarget& source) {
    ScreenRecord* screen = target.object ? target.object->screen : nullptr;
    ScreenObjectRecord* o = screen ? ScreenFindObject(screen, name ? name : "") : nullptr;
    if (!o) return kErrNotFound;
    if (!IsDataObjectType(o->type) || !o->data_state) return kErrDataNotData;
    source = DataTarget{nullptr, o, o->data_state};
    return 0;
}

std::int32_t QueryColumnCount(DataObjectState* state) {
    return static_cast<std::int32_t>(UtilListCount(DBGETCOLUMNLIST(state, kSelectQuery)));
}

std::int32_t ResultColumnCount(DataObjectState* state) {
    return DBGETNUMRESULTCOLUMNS(state, DBGETCOLUMNLIST(state, kSelectResult));
}

}  // namespace merok::adt
