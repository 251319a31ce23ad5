// The pieces the data class's query-definition methods share (data_definition.h).
#include "classes/data_definition.h"

#include <array>

#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

thread_local std::array<std::string, 4> t_out_texts;

}  // namespace

void DiscardResult(const DataTarget& t) {
    // Without a matrix nothing was loaded, so the definition can change with no revert and no
    // row-changed event.
    if (DBGETMATRIX(t.state, kSelectResult) == MatrixHandle{}) return;
    // Must precede the rebuild, which replaces the result that the pending change belongs to.
    DBTOTALREVERT(t.state);
    DataUseNewResult(t.object);
}

void MarkDesignChanged(const DataTarget& t) {
    ScreenRecord* screen = t.object ? t.object->screen : nullptr;
    if (screen && screen->mode == kScreenDesign) screen->modified = 1;
}

HeapHandle ScreenHeap(const DataTarget& t) {
    return t.object && t.object->screen ? t.object->screen->heap : 0;
}

void AssignOut(ZSISTRINGDESC* variable, int slot, const char* text) {
    if (!variable || slot < 0 || slot >= int(t_out_texts.size())) return;
    // The copy keeps variable->text valid after the caller's own text is gone, until this thread
    // assigns the same slot again.
    t_out_texts[std::size_t(slot)] = text ? text : "";
    variable->text = t_out_texts[std::size_t(slot)].data();
}

}  // namespace merok::adt
