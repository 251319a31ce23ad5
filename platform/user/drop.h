// Files dropped on windows. A window that accepts files (DragAcceptFiles, the style
// WS_EX_ACCEPTFILES) is posted WM_DROPFILES with a drop handle in wParam when files are dropped
// on it or on a child of it that does not accept them itself. The handle names the files and the
// point; it lives until the receiver calls DragFinish.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::user {

struct DropTag {};
using HDROP = Handle<DropTag>;

// DragQueryFile's index that asks for the number of files.
inline constexpr UINT kDragQueryCount = 0xFFFF;

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// The name of file index (from 0) copied into buffer, cut to size - 1 characters and
// terminated; answers the characters copied. With index 0xFFFF the number of files; with a null
// buffer the name's length (without the terminating NUL). 0 for a bad handle or index.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the receiving window's client coordinates; true when it lies in the client
// area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the drop handle.
void DragFinish(HDROP drop);

// The window files let go at the screen point go to: the window under it, or the nearest of its
// parents, that accepts files; 0 when none does.
HWND DropTargetAt(POINT screen);
// Drops the files at a screen point: DropTargetAt's window is posted WM_DROPFILES. Answers that
// window; 0 when none accepts files (nothing is posted) or no file is given.
HWND DropFilesAt(POINT screen, const std::vector<std::string>& paths);

// Frees every drop handle not finished yet (the window system's reset).
void ResetDrops();

}  // namespace merok::user
