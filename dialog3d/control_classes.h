// The standard control class table, the window properties that keep a subclassed window's
// replaced procedure, and the subclassing of controls.
#pragma once

#include <array>

#include "dialog3d/library.h"

namespace merok::dialog3d {

// Kind bits: which controls a subclassing request takes.
inline constexpr WORD kKindButton = 0x01, kKindListBox = 0x02, kKindEdit = 0x04,
                      kKindComboBox = 0x08, kKindTextStatic = 0x10, kKindFrameStatic = 0x20,
                      kAllKinds = 0xFFFF;

struct ControlClass {
    const char* name;  // as the window system spells the class
    WNDPROC proc;
    WORD kinds;
    // Whether a window of the class with the style is taken for the kind mask (may subclass
    // the window's children, as the combo box's test does).
    bool (*test)(HWND window, DWORD style, WORD mask);
};

// The six entries: Button, ListBox, Edit, ComboBox, Static, ComboLB (kClass... indexes).
const std::array<ControlClass, 6>& ControlClasses();

// The procedures the system registered for the six classes; false when one is missing.
bool ReadClassProcs(std::array<WNDPROC, 6>& procs);

// The replaced procedure kept in the window's properties (its image), 0 when it has none.
LONG SavedProc(HWND window);
void RemoveSavedProc(HWND window);
// Installs proc on a window that has no saved procedure yet, keeping the replaced one in the
// properties; false when the window already had them.
bool SubclassWith(HWND window, WNDPROC proc);
// The procedure a control procedure hands messages on to: the saved one, else the system's
// procedure of the class, which is then saved.
LONG ReplacedProc(HWND window, WORD class_index);

// WM_NCDESTROY of a subclassed window: the replaced procedure, then the properties go.
LRESULT DestroyedSubclass(HWND window, LONG replaced, WPARAM wParam, LPARAM lParam);
// The brush the control's parent answers to WM_CTLCOLOR with the control type (the default
// window procedure's when the parent answers none); the parent also sets the DC's colours.
HBRUSH ParentBrush(HWND control, HDC hdc, WORD type);

// Subclasses one control for the kind mask (the table, then the task's extra classes).
bool SubclassControl(HWND control, WORD kind_mask);
// Subclasses every direct child the dialog lets go (message kMsgSubclassControl).
void SubclassDialogControls(HWND dialog);

}  // namespace merok::dialog3d
