// The host's font dialogs over the common font dialog of platform/commdlg: the host's record is
// copied into the common dialog's and the results back, and the hook sees the host's record.
#include "platform/commdlg/commdlg.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/window_pos.h"
#include "qrlhost/font_dialog.h"
#include "qrlhost/library.h"

namespace merok::host {
namespace {

namespace cd = merok::commdlg;

class CommonFontDialog : public FontDialog {
public:
    kernel::BOOL ChooseFont(CHOOSEFONT* record) override {
        if (!record) return kernel::kFalse;
        cd::CHOOSEFONT common;
        common.hwndOwner = record->hwndOwner;
        common.hDC = record->hDC;
        common.lpLogFont = record->lpLogFont;
        common.iPointSize = record->iPointSize;
        common.Flags = record->Flags;
        common.rgbColors = record->rgbColors;
        common.lCustData = record->lCustData;
        common.lpTemplateName = record->lpTemplateName;
        common.lpszStyle = record->lpszStyle;
        common.nFontType = record->nFontType;
        common.nSizeMin = record->nSizeMin;
        common.nSizeMax = record->nSizeMax;
        if (record->lpfnHook) common.lpfnHook = &Hook;
        // A hook may run another font dialog; each run keeps the record its hook is given.
        Run* outer = current_;
        Run run{record};
        current_ = &run;
        const kernel::BOOL chosen = cd::ChooseFont(&common);
        current_ = outer;
        record->iPointSize = common.iPointSize;
        record->rgbColors = common.rgbColors;
        record->nFontType = common.nFontType;
        record->Flags = common.Flags;
        return chosen;
    }
    void ShowControl(user::HWND dialog, int control, bool show) override {
        user::ShowWindow(user::GetDlgItem(dialog, control), show ? user::SW_SHOW : user::SW_HIDE);
    }
    void ShowDialog(user::HWND dialog, bool show) override {
        user::ShowWindow(dialog, show ? user::SW_SHOW : user::SW_HIDE);
    }
    kernel::LRESULT SendItemMessage(user::HWND dialog, int control, kernel::UINT message,
                                    kernel::WPARAM wparam, kernel::LPARAM lparam) override {
        return user::SendDlgItemMessage(dialog, control, message, wparam, lparam);
    }
    void EndDialog(user::HWND dialog, int result) override { user::EndDialog(dialog, result); }
    void SetArrowCursor() override { user::SetCursor(user::LoadCursor(0, user::IDC_ARROW)); }

private:
    struct Run {
        CHOOSEFONT* record;
    };
    static inline Run* current_ = nullptr;

    // WM_INITDIALOG carries the host's record, as the host's hooks read it.
    static kernel::UINT Hook(user::HWND dialog, kernel::UINT message, kernel::WPARAM wparam,
                             kernel::LPARAM lparam) {
        if (!current_ || !current_->record->lpfnHook) return 0;
        if (message == user::WM_INITDIALOG)
            lparam = reinterpret_cast<kernel::LPARAM>(current_->record);
        return current_->record->lpfnHook(dialog, message, wparam, lparam);
    }
};

}  // namespace

void UseCommonFontDialog() {
    static CommonFontDialog dialog;
    SetFontDialog(&dialog);
}

}  // namespace merok::host
