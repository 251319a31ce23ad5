// The data class's printing: the report printed through the report library's dialog, previewed
// in a nested message loop, and the printer set up. While the dialog or the preview is open the
// result's row command is 5 (the other methods refuse to work) and the screen counts an open
// dialog; both are put back on every way out, as is the report library's run-time flag after a
// preview.
#include "classes/data_class.h"
#include "classes/design_time.h"
#include "classes/report_calls.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlapi/qrlapi.h"

namespace merok::adt {
namespace {

// The window that owns the dialogs: the main window of the owner screen's application, else
// the screen's own.
std::uint32_t OwnerWindow(const DataTarget& t) {
    ScreenRecord* screen = ValidOwner(*t.cell);
    if (!screen) screen = t.object->screen;
    if (!screen) return 0;
    if (screen->application && screen->application->run_window)
        return screen->application->run_window;
    return screen->window;
}

// Modal state with the owner screen's heap and one more open dialog, and optionally the result
// held at row command 5, for the life of the scope.
class ModalPrinting {
public:
    ModalPrinting(const DataTarget& t, bool hold_row)
        : state_(t.state),
          screen_(ValidOwner(*t.cell)),
          hold_row_(hold_row),
          command_(DBGETDBCMD(t.state, kSelectResult)) {
        if (!screen_) screen_ = t.object->screen;
        if (hold_row_) DBSETDBCMD(state_, kSelectResult, kRowPrinting);
        modal_ = UtilEnterModal(screen_ ? screen_->heap : 0);
        if (screen_) ++screen_->open_dialogs;
    }
    ~ModalPrinting() {
        if (screen_ && screen_->open_dialogs) --screen_->open_dialogs;
        UtilLeaveModal(modal_);
        if (hold_row_) DBSETDBCMD(state_, kSelectResult, command_);
    }
    ModalPrinting(const ModalPrinting&) = delete;
    ModalPrinting& operator=(const ModalPrinting&) = delete;

private:
    DataObjectState* state_;
    ScreenRecord* screen_;
    bool hold_row_;
    std::uint16_t command_;
    void* modal_ = nullptr;
};

// The report library's run-time flag, set for the life of the scope.
class RunTimeFlag {
public:
    explicit RunTimeFlag(void* context) : context_(context) { Report().set_runtime(context_, 1); }
    ~RunTimeFlag() { Report().set_runtime(context_, 0); }
    RunTimeFlag(const RunTimeFlag&) = delete;
    RunTimeFlag& operator=(const RunTimeFlag&) = delete;

private:
    void* context_;
};

std::int16_t Refuse(const DataTarget& t, std::uint16_t code) {
    return static_cast<std::int16_t>(ReportDataError(t.object, code));
}

std::int16_t PrintReport(const DataTarget& t) {
    if (ResultRowPending(t.state)) return Refuse(t, kErrDataUnsubmitted);
    const std::uint32_t owner = OwnerWindow(t);
    const char* title = Report().get_title(DBGETPRTINSTPTR(t.state, 0));
    std::int16_t printed = 0;
    {
        ModalPrinting modal(t, true);
        printed = Report().print_dialog(title ? title : "", owner, t.state);
    }
    return printed < 0 ? Refuse(t, kErrDataPrintDialog) : 0;
}

std::int16_t PrintPreview(const DataTarget& t) {
    void* context = reinterpret_cast<void*>(APIPRINTHANDLE());
    if (ResultRowPending(t.state)) return Refuse(t, kErrDataUnsubmitted);
    const std::uint32_t owner = OwnerWindow(t);
    bool shown = false;
    {
        RunTimeFlag flag(context);
        ModalPrinting modal(t, true);
        if (Report().preview(owner, DBGETPRTINSTPTR(t.state, 0), nullptr, 0)) {
            if (const ReportCalls::MessageLoop loop = Report().message_loop(context)) {
                loop();
                shown = true;
            }
        }
    }
    return shown ? 0 : Refuse(t, kErrDataPreview);
}

std::int16_t PrintSetup(const DataTarget& t) {
    void* context = reinterpret_cast<void*>(APIPRINTHANDLE());
    const std::uint32_t owner = OwnerWindow(t);
    std::int16_t set_up = 0;
    {
        ModalPrinting modal(t, false);
        std::uint8_t scratch[64] = {};
        set_up = Report().setup_printer(context, owner, scratch);
    }
    return set_up < 0 ? Refuse(t, kErrDataPrintSetup) : 0;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBADTPRTREPORT(std::uint32_t reference) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1}, [&](const DataTarget& t) { return PrintReport(t); },
        [&] { return AUTHORI_V(&DBADTPRTREPORT, reference); });
}

std::int16_t DBADTPRTPREVIEW(std::uint32_t reference) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1}, [&](const DataTarget& t) { return PrintPreview(t); },
        [&] { return AUTHORI_V(&DBADTPRTPREVIEW, reference); });
}

std::int16_t DBADTPRTSETUP(std::uint32_t reference) {
    return RunDataMethod(
        reference, 0, std::int16_t{-1}, [&](const DataTarget& t) { return PrintSetup(t); },
        [&] { return AUTHORI_V(&DBADTPRTSETUP, reference); });
}

}  // extern "C"
