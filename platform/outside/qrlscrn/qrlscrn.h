// The outside screen module QRLSCRN: the live screens of the open applications (registry, find
// by name, validity), their windows (class "QLScreen"), the realising of their objects, child
// ids, focus, keys and tab order, the default button, timers and commands turned into script
// events, and the routing calls the superclassed controls hand focus changes, keys,
// design-mode mouse moves, commands and scrolls to. The calls of the controls are noted
// (ScrnCalls); on a screen that the module did not open, key routing answers what a test set.
//
// Windowed objects are made through the control factory the application module hands over
// (it reaches the host's control classes); data objects through the data object's links,
// which the data object library hands over as it starts (tests hand over fakes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"
#include "platform/outside/qrlscrn/screen_records.h"

extern "C" {

// Gives the object its key (once) and answers it; ScrnObjectFromKey finds it again until
// ScrnForgetObject.
std::uint32_t ScrnObjectKey(ScreenObjectRecord* object);
ScreenObjectRecord* ScrnObjectFromKey(std::uint32_t key);
void ScrnForgetObject(ScreenObjectRecord* object);

std::uint16_t ScrnNextChildId(ScreenObjectRecord* object);
void ScrnFocusIn(ScreenObjectRecord* object, std::uint32_t previous_window);
void ScrnFocusOut(ScreenObjectRecord* object, std::uint32_t next_window);
// 0 swallows the key; other answers pass it on (-1 and -4002: process it, for text boxes).
std::int16_t ScrnRouteKey(ScreenRecord* screen, std::uint32_t window, std::uint32_t message,
                          std::uint32_t key);
void ScrnDesignMouse(ScreenRecord* screen, std::uint16_t key_state, merok::kernel::POINT point);
void ScrnSelectObject(ScreenObjectRecord* object, std::uint16_t extend);
void ScrnRouteCommand(ScreenRecord* screen, std::uint32_t wParam, std::intptr_t lParam);
// A scroll bar's WM_HSCROLL or WM_VSCROLL (wParam its SB_ code, position the thumb's for
// SB_THUMBPOSITION and SB_THUMBTRACK): on a running screen the bar moves by its SmallChange or
// LargeChange, to its ends or to the thumb, within its range, and a move fires its Change event.
void ScrnRouteScroll(ScreenRecord* screen, ScreenObjectRecord* scroll_bar, std::uint32_t window,
                     std::uint32_t message, std::uint32_t wParam, std::int16_t position);
// Repaints the screen (rect 0: all of it).
void ScreenInvalidate(ScreenRecord* screen, const merok::kernel::RECT* rect, std::uint16_t erase);

// Registers the screen window class for the program's instance; true in the low byte.
std::uint16_t ScreenRegister(std::uint16_t instance);
void ScreenTerminate();
// True (low byte) while the screen is open.
std::uint16_t ScreenIsValid(const ScreenRecord* screen);
// The open screen of the application by name (case-blind); null when none.
ScreenRecord* ScreenFindByName(const ApplicationRecord* application, const char* name);
// The object of the screen by name (case-blind, groups searched through); null when none.
ScreenObjectRecord* ScreenFindObject(ScreenRecord* screen, const char* name);
// Makes the screen's window (hidden) and its objects' windows and timers; the screen joins
// the open screens. 0, or -1 when a window cannot be made (what was made is gone again and
// ScreenLastErrorText says why).
std::int16_t ScreenCreate(ScreenRecord* screen);
// Shows the window and gives the first object in tab order the focus (run mode).
void ScreenShow(ScreenRecord* screen);
// Opens a screen of the running application by name (through the application module): 0
// opened, -1 otherwise.
std::int16_t ScreenOpenWindow(ApplicationRecord* application, const char* name);
// Closes the screen: its Unload event, its objects deleted, its window destroyed, and the
// application module told. 0 when closed.
std::int16_t ScreenCloseWindow(ScreenRecord* screen);
const char* ScreenLastErrorText();
// The next or previous object in tab order that can take the focus (wrapping); null when none.
ScreenObjectRecord* ScreenNextTabObject(ScreenRecord* screen, ScreenObjectRecord* from);
ScreenObjectRecord* ScreenPrevTabObject(ScreenRecord* screen, ScreenObjectRecord* from);
// Deletes one object: the cells that refer to it reset, its data object deleted, its window
// destroyed, its key forgotten. The record itself stays the caller's.
void ScreenDeleteObject(ScreenObjectRecord* object);
// The drag of the screen's drag record (its limit and tracked rectangle filled by the caller)
// from the point on; 0, or -1 while another drag runs.
std::int16_t ScreenDragStart(ScreenRecord* screen, std::uint16_t kind, merok::kernel::POINT point);
// Shifts the tracked rectangle by the pointer's move as the kind allows, kept within the limit.
// Kinds 0 to 7 are resize handles and move only their edges (0 bottom-left, 1 top-left,
// 2 bottom-right, 3 top-right corner; 4 left, 5 right, 6 bottom, 7 top edge), each edge kept
// within the limit.
void ScreenDragMove(ScreenRecord* screen, merok::kernel::POINT point);
void ScreenDragEnd(ScreenRecord* screen);
std::uint8_t ScreenDragActive(const ScreenRecord* screen);
// Snaps the rectangle to the screen's design grid: with snap_origin its top-left moves to the
// nearest grid point (the size kept), with snap_size its right and bottom edges then move to
// the nearest grid lines (never closer than one cell to the other edge). The grid's state is
// not looked at: the caller decides.
void ScreenSnapRectToGrid(const ScreenRecord* screen, merok::kernel::RECT* rect,
                          std::uint16_t snap_origin, std::uint16_t snap_size);
// #204 The screen's current link in the designer; null when none.
LinkRecord* ScreenGetCurrentLink(ScreenRecord* screen);
// The open screen whose window it is; null when none.
ScreenRecord* ScreenFromWindow(std::uint32_t window);
// The designer's drawing tool dragged on the design screen: started at a point, moved,
// tracked and released at another. No designer is here: each call is recorded ("tool start
// x y"), and a start on a screen answers true (low byte).
std::uint16_t ScreenToolStart(ScreenRecord* screen, const merok::kernel::POINT* point);
void ScreenToolMove(ScreenRecord* screen, const merok::kernel::POINT* point);
void ScreenToolTrack(ScreenRecord* screen, const merok::kernel::POINT* point);
void ScreenToolEnd(ScreenRecord* screen, const merok::kernel::POINT* point);
// #210 The designer's edit command (kDesignEditDelete: delete the selection) on the design
// screen; no designer is here, so the call is recorded ("design edit <code>") for a screen.
enum : std::uint16_t { kDesignEditDelete = 2 };
void ScreenDesignEdit(ScreenRecord* screen, std::uint16_t code);
// #847 The id under which the timer object runs on its screen's window; 0 for an object of
// another screen or that is no timer.
std::uint16_t ScreenTimerId(const ScreenRecord* screen, const ScreenObjectRecord* timer);

// Objects a script places (screen_placed.cpp). The object joins the container's members (a
// Group) or the screen's objects (no container, or the screen's own object) and gets its key;
// a record made by DrawCreateObject is the screen module's from then on, freed when it is
// removed or the screen closes.
void ScreenAddObject(ScreenRecord* screen, ScreenObjectRecord* object, ScreenObjectRecord* container);
// Makes the window or timer of an object added to an open screen, at its pixel rectangle: 0,
// or -1 when it cannot be made (ScreenLastErrorText says why).
std::int16_t ScreenRealizeObject(ScreenObjectRecord* object);
// Deletes the object (ScreenDeleteObject) and takes it out of its list; a record the screen
// module keeps is freed, with its members.
void ScreenRemoveObject(ScreenObjectRecord* object);
// Frees the records the screen module keeps for the screen (its objects already deleted).
void ScreenFreePlacedObjects(ScreenRecord* screen);
}

namespace merok::outside {

// What makes the window of an object of a windowed type (the host's control classes); the
// window's handle value, 0 when it could not be made.
struct ScreenControlLinks {
    std::uint32_t (*create_control)(ScreenRecord* screen, ScreenObjectRecord* object) = nullptr;
};
// The data object library: DBINITIALIZE, QLCREATEWINDOW_QL_DATAOBJ, DBREAD, DBWRITE,
// DBACTIVATE and DBDELETE.
struct ScreenDataObjectLinks {
    std::uint16_t (*initialize)(ScreenObjectRecord* object, std::uint16_t reserved,
                                std::uint16_t view) = nullptr;
    std::uint32_t (*create_window)(const char* name, std::uint32_t style, ScreenRecord* screen,
                                   ScreenObjectRecord* object) = nullptr;
    void (*read)(ScreenObjectRecord* object, ContainerDataRecord* value,
                 std::uint16_t version) = nullptr;
    std::uint16_t (*write)(ScreenObjectRecord* object, ContainerDataRecord* value) = nullptr;
    std::uint16_t (*activate)(ScreenObjectRecord* object) = nullptr;
    std::uint16_t (*remove)(ScreenObjectRecord* object) = nullptr;
    // The screen's mode reached the object: run (nonzero) shows its result, design its query.
    std::uint16_t (*mode)(ScreenObjectRecord* object, std::uint16_t run) = nullptr;
};
// The application module: a screen opened by name, and a screen whose window went.
struct ScreenApplicationLinks {
    std::int16_t (*open_screen)(ApplicationRecord* application, const char* name) = nullptr;
    void (*screen_closed)(ScreenRecord* screen) = nullptr;
};
// The link module: a screen's links drawn over its objects as its window paints, an object's
// links deleted with the object, and a press of the mouse on a design screen offered to the
// links there (true when it fell on one, which then became the screen's current link).
struct ScreenLinkLinks {
    void (*paint)(ScreenRecord* screen, std::uint32_t dc) = nullptr;
    void (*object_deleted)(ScreenObjectRecord* object) = nullptr;
    bool (*design_press)(ScreenRecord* screen, merok::kernel::POINT point) = nullptr;
};
void ScrnSetControlLinks(const ScreenControlLinks& links);
void ScrnSetLinkLinks(const ScreenLinkLinks& links);
void ScrnSetDataObjectLinks(const ScreenDataObjectLinks& links);
void ScrnSetApplicationLinks(const ScreenApplicationLinks& links);
const ScreenDataObjectLinks& ScrnDataObject();

// The calls of the controls, one line each, and the answer key routing gives on a screen the
// module did not open.
std::vector<std::string>& ScrnCalls();
void ScrnSetKeyAnswer(std::int16_t answer);
}  // namespace merok::outside

// The screen's alias table: the named connections its data objects use, by id. Ids are given
// per screen, from 1; true (1) means success.
extern "C" {
enum : std::uint16_t { kAliasConnection = 2 };
// A new id no entry of the screen has (0 when there is no screen).
std::uint32_t ScreenNewAliasId(ScreenRecord* screen);
std::uint8_t ScreenAddAlias(ScreenRecord* screen, std::uint32_t id, std::uint16_t kind,
                            const char* name);
std::uint8_t ScreenRenameAlias(ScreenRecord* screen, std::uint32_t id, const char* name);
// *name receives the entry's name, which stays valid until the entry is renamed or the
// screen's table freed.
std::uint8_t ScreenFindAlias(ScreenRecord* screen, std::uint32_t id, const char** name);
void ScreenFreeAliases(ScreenRecord* screen);
}

// The screen's menu: a menu bar on its window, made by the first insert. Every item has an id
// of its screen (1 to 9999, the lowest free one), pop-ups too; plain items send it as their
// command. Answers: the true ones 1, a missing screen or item 0.
extern "C" {
// Inserts an item into the bar (parent 0) or into the pop-up with that id, at the 0-based
// position (-1 or past the end: at the end); a pop-up when popup is non-zero. The new id, or 0.
std::int16_t ScreenMenuInsert(ScreenRecord* screen, std::int16_t parent, std::int16_t position,
                              const char* text, std::int16_t popup);
// Deletes the item, and a pop-up's items with it.
std::uint8_t ScreenMenuDelete(ScreenRecord* screen, std::int16_t id);
// 1 for an item of the bar, 2 for one of its pop-ups, ...; 0 when there is no such item.
std::int16_t ScreenMenuGetLevel(ScreenRecord* screen, std::int16_t id);
// The item after id in the order the menu shows them, each pop-up followed by its items; the
// first for 0; 0 after the last.
std::int16_t ScreenMenuNextId(ScreenRecord* screen, std::int16_t id);
// The item at the 1-based position of the bar, then of that pop-up, then of the next (a
// position below 1 ends the path); 0 when there is none.
std::int16_t ScreenMenuFindId(ScreenRecord* screen, std::int16_t first, std::int16_t second,
                              std::int16_t third);
// Whether the item is checked (state 8, MF_CHECKED) or, for any other state, enabled.
std::uint8_t ScreenMenuGetState(ScreenRecord* screen, std::int16_t id, std::uint16_t state);
std::uint8_t ScreenMenuSetEnabled(ScreenRecord* screen, std::int16_t id, std::int16_t flag);
std::uint8_t ScreenMenuSetChecked(ScreenRecord* screen, std::int16_t id, std::int16_t flag);
// The item's text into buffer (size bytes with the NUL): its length, -1 when there is no item.
std::int16_t ScreenMenuGetText(ScreenRecord* screen, std::int16_t id, char* buffer, std::int16_t size);
std::uint8_t ScreenMenuSetText(ScreenRecord* screen, std::int16_t id, const char* text);
// The menu goes with the screen (its window loses the bar).
void ScreenFreeMenu(ScreenRecord* screen);

// Accelerators: every item has an accelerator record, whose number names a key of the module's
// table (1 "Ctrl+A" ... 26 "Ctrl+Z", "F1" ... "F12", "Shift+F1" ..., "Ctrl+F1" ..., "Del",
// "Ins", "Shift+Del", "Shift+Ins", "Ctrl+Ins", "Alt+Backspace"); 0 is none. A pop-up's record
// is of kind kAcceleratorPopup and takes no key. In run mode a key of the table sends the
// enabled item that has it as an accelerator command.
enum : std::uint16_t { kAcceleratorItem = 0, kAcceleratorPopup = 4 };
// #704 The item's record: 1 with its number and kind, 0 when there is no such item.
std::uint8_t ScreenMenuGetAccelerator(ScreenRecord* screen, std::int16_t id, std::int16_t* number,
                                      std::uint16_t* kind);
// #705 1 when another item of the screen has the number (never for 0).
std::uint8_t ScreenMenuAcceleratorUsed(ScreenRecord* screen, std::int16_t number);
// 1 when the item took the number (0 to the table's size; a pop-up takes none).
std::uint8_t ScreenMenuSetAccelerator(ScreenRecord* screen, std::int16_t id, std::int16_t number);
// #706 The key's name; the empty text for a number outside the table.
const char* ScreenAcceleratorName(std::int16_t number);
// #707 The number after number (0: the first); 0 after the last.
std::int16_t ScreenAcceleratorNext(std::int16_t number);
// The enabled item whose key this is (virtual key and the modifiers); 0 for none.
std::int16_t ScreenMenuTranslateKey(ScreenRecord* screen, std::uint32_t key, std::uint8_t control,
                                    std::uint8_t shift, std::uint8_t alt);
}

// The screen window as the AppWindow class reads and sets it (screen_window.cpp). Edges and
// sizes are in twips on a screen that keeps twips, else in pixels; the setters answer 0, or -1
// when the value is refused or the screen has no window.
extern "C" {
enum : std::uint16_t {
    kScreenLeft = 0,
    kScreenRight = 1,
    kScreenTop = 2,
    kScreenBottom = 3,
    kScreenWidth = 4,
    kScreenHeight = 5,
    kScreenClientWidth = 6,
    kScreenClientHeight = 7,
};
enum : std::uint16_t {
    kLookBackColor = 0,
    kLookPattern = 1,  // 0 (none) to kLastPattern
    kLookPatternColor = 2,
    kLookGridActive = 3,
    kLookGridVisible = 4,
    kLookGridColor = 5,
    kLookGridWidth = 6,  // the design grid's cell, at least 1 pixel
    kLookGridHeight = 7,
};
inline constexpr std::int32_t kLastPattern = 7;
enum : std::int16_t { kWindowNormal = 0, kWindowMinimized = 1, kWindowMaximized = 2 };
enum : std::int16_t { kScalePixels = 0, kScaleTwips = 1 };

// The frame's window style bits for the window style (0 to 3) and the frame flags.
std::uint32_t ScreenFrameStyle(std::uint8_t window_style, std::uint8_t frame_flags);
// The window style and frame flags of the screen's stored style (0: an overlapped window).
void ScreenTakeFrame(ScreenRecord* screen);
// Makes the screen's frame from its window style and frame flags (#822).
std::int16_t ScreenApplyFrame(ScreenRecord* screen);
std::int32_t ScreenGetExtent(ScreenRecord* screen, std::uint16_t which);
std::int16_t ScreenSetExtent(ScreenRecord* screen, std::uint16_t which, std::int32_t value);
// The caption into buffer (size bytes with the NUL): its length, -1 without a screen.
std::int16_t ScreenGetCaption(ScreenRecord* screen, char* buffer, std::int16_t size);
std::int16_t ScreenSetCaption(ScreenRecord* screen, const char* text);
std::uint32_t ScreenGetWindow(const ScreenRecord* screen);
// -1 while the window is shown, else 0.
std::int16_t ScreenGetVisible(ScreenRecord* screen);
std::int16_t ScreenSetVisible(ScreenRecord* screen, std::int16_t visible);
// The run-time name; a new one must not be empty nor another open screen's of the application.
const char* ScreenGetName(const ScreenRecord* screen);
std::int16_t ScreenSetName(ScreenRecord* screen, const char* name);
// The kept look; a change repaints the window.
std::int32_t ScreenGetLook(ScreenRecord* screen, std::uint16_t which);
std::int16_t ScreenSetLook(ScreenRecord* screen, std::uint16_t which, std::int32_t value);
std::int16_t ScreenGetWindowState(ScreenRecord* screen);
std::int16_t ScreenSetWindowState(ScreenRecord* screen, std::int16_t state);
std::int16_t ScreenGetScaleMode(const ScreenRecord* screen);
std::int16_t ScreenSetScaleMode(ScreenRecord* screen, std::int16_t mode);
}
