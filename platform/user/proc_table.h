// 32-bit images of procedures. Windows 3.1 kept a far procedure in a 32-bit slot (GWL_WNDPROC,
// GCL_WNDPROC, DWL_DLGPROC, a subclasser's saved procedure in its window bytes); here a
// procedure is entered once in a table and its slot holds the entry's image, from which the
// procedure is taken back. 0 stands for no procedure.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// Any procedure's address, as the table keeps it.
using ProcAddress = void (*)();

LONG ProcImage(ProcAddress proc);
// The procedure of an image; null for 0 or an image the table never gave.
ProcAddress ProcFromImage(LONG image);

inline LONG WndProcImage(WNDPROC proc) {
    return ProcImage(reinterpret_cast<ProcAddress>(proc));
}
inline WNDPROC WndProcFromImage(LONG image) {
    return reinterpret_cast<WNDPROC>(ProcFromImage(image));
}

}  // namespace merok::user
