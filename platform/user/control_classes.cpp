// The procedures the system classes start with.
#include <cstring>

#include "platform/kernel/ansi.h"
#include "platform/user/control_procs.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/window_class.h"

namespace merok::user {

// Looks the name up in a table of getters and calls the matching one, so no other class's getter
// runs. The comparison ignores case, so names that differ only in case find the same entry; a name
// outside the table gets DefWindowProc.
WNDPROC StandardClassProc(const char* class_name) {
    struct Entry {
        const char* name;
        WNDPROC (*proc)();
    };
    static const Entry kProcs[] = {
        {kButtonClass, &ButtonWindowProc},     {kStaticClass, &StaticWindowProc},
        {kEditClass, &EditWindowProc},         {kListBoxClass, &ListBoxWindowProc},
        {kComboBoxClass, &ComboBoxWindowProc}, {kScrollBarClass, &ScrollBarWindowProc},
        {kDialogClass, &DialogWindowProc},
    };
    for (const Entry& e : kProcs)
        if (kernel::lstrcmpi(e.name, class_name) == 0) return e.proc();
    return &DefWindowProc;
}

}  // namespace merok::user
