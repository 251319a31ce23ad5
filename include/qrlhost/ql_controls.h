// QRLHOST control classes of the screens: "QL_BUTTON", "QL_GROUP", "QL_LISTBOX",
// "QL_COMBOBOX", "QL_EDIT", "QL_DBEDIT", "QL_SCROLLBAR" (superclasses of the system controls)
// and "QL_OLE". Each window holds its screen object (own window long 0, the object's key) and
// hands focus changes, keys and mouse messages to the screen module by the screen's mode: in
// design mode a control is a picture the designer selects, in run mode a live control.
//
// The main program registers the classes once (button, group, list box, combo box, edit,
// data-bound edit, scroll bar, OLE), each registration answering 1 or 0. Own extra bytes, read
// with the QLGETSC... functions of qrlhost/superclass.h (index 0 = the first own byte):
// - every class: own window long 0, the screen object's key (ScrnObjectKey); the screen module
//   creates the windows with the QLCREATEWINDOW_ functions, and the window lives as long as
//   its object;
// - "QL_COMBOBOX": own class word 0, the number of child slots (measured once, the most
//   children a combo box of any style has); per child slot k (from 1) the child's handle at own
//   window word 6k - 2 and its previous window procedure at own window long 6k;
// - "QL_OLE" (a class of its own, not a superclass): window long 0 the object's key and window
//   long 4 zero, read with the plain GetWindowLong.
// A window whose object or screen is missing behaves as the plain system control. The text
// boxes' text lives in a 4096-byte block of their own (kept in the object's text heap field;
// the data-bound edit hands it to the data object); they work without it.
#pragma once

#include <cstdint>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/user_types.h"

extern "C" {

std::int16_t QLREGISTER_QL_BUTTON(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_BUTTON(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_BUTTONWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                      merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_GROUP(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_GROUP(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_GROUPWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                     merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_LISTBOX(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_LISTBOX(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_LISTBOXWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                       merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_COMBOBOX(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_COMBOBOX(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_COMBOBOXWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                        merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_EDIT(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_EDIT(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_EDITWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                    merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_DBEDIT(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_DBEDIT(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_DBEDITWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                      merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_SCROLLBAR(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_SCROLLBAR(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_SCROLLBARWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                         merok::user::WPARAM wParam, merok::user::LPARAM lParam);
std::int16_t QLREGISTER_QL_OLE(merok::user::HINSTANCE instance);
std::int16_t QLUNREGISTER_QL_OLE(merok::user::HINSTANCE instance);
merok::user::LRESULT QL_OLEWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                   merok::user::WPARAM wParam, merok::user::LPARAM lParam);

merok::user::HWND QLCREATEWINDOW_QL_BUTTON(const char* name, std::uint32_t style,
                                           ScreenRecord* screen, ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_GROUP(const char* name, std::uint32_t style,
                                          ScreenRecord* screen, ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_LISTBOX(const char* name, std::uint32_t style,
                                            ScreenRecord* screen, ScreenObjectRecord* object);
// The style comes as two 16-bit halves, high half first.
merok::user::HWND QLCREATEWINDOW_QL_COMBOBOX(const char* name, std::uint16_t style_high,
                                             std::uint16_t style_low, ScreenRecord* screen,
                                             ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_EDIT(const char* name, std::uint32_t style,
                                         ScreenRecord* screen, ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_DBEDIT(const char* name, std::uint32_t style,
                                           ScreenRecord* screen, ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_SCROLLBAR(const char* name, std::uint32_t style,
                                              ScreenRecord* screen, ScreenObjectRecord* object);
merok::user::HWND QLCREATEWINDOW_QL_OLE(const char* name, std::uint32_t style, ScreenRecord* screen,
                                        ScreenObjectRecord* object);

// The procedure installed on a combo box's children, and the enumeration procedures of
// registration (count: `count` points to an int that each child adds one to) and creation.
merok::user::LRESULT QL_COMBOBOXCHILDWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                             merok::user::WPARAM wParam,
                                             merok::user::LPARAM lParam);
merok::user::BOOL QLENUMCOMBOBOXCHILDCOUNTPROC(merok::user::HWND hwnd, merok::user::LPARAM count);
merok::user::BOOL QLENUMCOMBOBOXCHILDSETPROC(merok::user::HWND hwnd, merok::user::LPARAM state);
}
