// What the host services call in the libraries above them: the data object, the report
// library and the report layout designer. Those libraries link against the host services, so
// the host services cannot link against them; each hands over its table of functions when it
// starts (the main program's start order), and tests hand over fakes. An empty entry means
// that library is not there: its callers then take the answer the function gives for a null
// argument. Booleans answer in the low byte, as the libraries' own exports do.
#pragma once

#include <cstdint>

#include "platform/user/message_queue.h"
#include "platform/user/user_types.h"
#include "qrlhost/container.h"

extern "C" {
struct DataObjectState;
struct ScreenObjectRecord;
struct ScreenRecord;
}

namespace merok::host {

// The data object library (QRLGRID). `one` arguments are always passed as 1; arguments named
// `ignored` are passed and not read. A DataObjectState is the data object's own record (its
// first word is its window); the host never looks inside it.
struct DataObjectLinks {
    // DBREGINIT: makes an empty connection registry in a heap of its own and stores it in
    // *registry; `application` is the screen's 32-bit application handle. 0, -1 for a null
    // variable, else the heap or allocation error.
    std::int16_t (*reg_init)(void** registry, std::uint32_t application) = nullptr;
    // DBREGTERM: releases every connection, frees the registry and its heap, clears *registry;
    // 5202 when the variable or the registry is not valid. The host calls it on every exit of
    // a paste that made a temporary registry.
    std::int16_t (*reg_term)(void** registry) = nullptr;
    // DBREGSAVE / DBREGLOAD: the registry's named connections written into, or read from, the
    // container as connection objects (object kind 5, names "connection_..."); 0 on success.
    std::int16_t (*reg_save)(void* registry, ContainerHandle container) = nullptr;
    std::int16_t (*reg_load)(void* registry, ContainerHandle container) = nullptr;
    // DBREGCOPYCONN_: empties `new_name` (a 256-byte buffer the host owns), copies the named
    // connection from `source` into `target` and writes the name `target` holds it under. A
    // null target or target == source does nothing and answers 0; else 0 or an error code.
    std::int16_t (*reg_copy_connection)(void* source, void* target, const char* name,
                                        char* new_name) = nullptr;
    // DBGETCONNALIAS: the object's connection alias (the data object's text), null when it has
    // none or the state is null.
    const char* (*get_connection_alias)(DataObjectState* state, std::int16_t one) = nullptr;
    // DBRESETCONNINFO: clears the connection reference and empties the alias; 0, -1 for null.
    std::int16_t (*reset_connection_info)(DataObjectState* state, std::int16_t one) = nullptr;
    // DBSETCONNALIAS: gives the object the named connection (an empty name resets as above);
    // 0, 5199 when no connection can be made for it, 5165 when the screen refuses the name.
    std::int16_t (*set_connection_alias)(DataObjectState* state, std::int16_t one,
                                         const char* name) = nullptr;
    // DBHASDATABASE: true when the data object is bound to a database.
    std::uint16_t (*has_database)(ScreenObjectRecord* object) = nullptr;
    // DBTYPEGET: the data object's type word.
    std::uint16_t (*type_get)(ScreenObjectRecord* object) = nullptr;
    // DBADTCONTENTSGET: fills `value` (a ScriptStringValue the caller owns and clears) with the
    // contents as text, fields by tabs and rows by CR LF; answers `value`, null on failure.
    void* (*contents_get)(ScreenObjectRecord* object, ScreenRecord* screen, void* value) = nullptr;
    // DBADTCONTENTSSET: replaces the contents by the text and fires the change event; 0, -1
    // when the text was refused.
    std::int16_t (*contents_set)(ScreenObjectRecord* object, const char* text) = nullptr;
    // DBGETHWNDDATAOBJ: the data object's window; 0 for a null state.
    user::HWND (*get_window)(DataObjectState* state, std::uint16_t ignored) = nullptr;
    // DBSETEDITGLOBALHANDLE: keeps the handle (or instance) of the in-cell editor's text heap
    // and returns it.
    std::uint16_t (*set_edit_global_handle)(DataObjectState* state, std::uint16_t handle) = nullptr;
    // DBSHOULDHSCROLLBEHIT: `point` is in the scroll bar's client coordinates; true when the
    // scroll bar keeps the click, false when it falls on one of the data object's parts.
    std::uint16_t (*should_hscroll_be_hit)(ScreenObjectRecord* object,
                                           const kernel::POINT* point) = nullptr;
    // DBSETISNAVIGATING: stores the navigating flag; 0, -1 for a null state.
    std::int16_t (*set_is_navigating)(DataObjectState* state, std::uint16_t ignored,
                                      std::uint16_t flag) = nullptr;
    // DBGETISINEDITSTATE: true while the current description's edit-state flag is set.
    std::uint16_t (*get_is_in_edit_state)(DataObjectState* state, std::uint16_t selector) = nullptr;
    // DBPROCESSCHAR: the in-cell editor's key (context is the object's DataObjectState);
    // 0: the key was used (the edit control must not see it), -1: pass it on.
    std::int16_t (*process_char)(void* context, user::HWND control, user::UINT message,
                                 user::WPARAM key) = nullptr;
};

// The report library (QRLRPT): the print preview's windows and accelerators.
struct ReportLinks {
    // QLREPORTISPREVIEWWINDOW: true for the preview's frame or client window; false for null.
    std::uint16_t (*is_preview_window)(user::HWND hwnd) = nullptr;
    // QLREPORTTRANSLATEPREVIEWACCEL: translates against the preview frame when `hwnd` is its
    // client window, else against `hwnd`; the translation's Boolean.
    std::uint16_t (*translate_preview_accel)(user::HWND hwnd, user::HACCEL table,
                                             user::MSG* msg) = nullptr;
};

// The report layout designer (QRLRPTUI). `item` is an element of the designer's selection
// list and `context` its layout context; both stay the designer's.
struct ReportLayoutLinks {
    // QLREPORTLAYOUTISWINDOW: true for the layout frame or client window; false for null.
    std::uint16_t (*is_window)(user::HWND hwnd) = nullptr;
    // QLREPORTLAYOUTTRANSLATEACCEL: against the layout frame when `hwnd` is its client window.
    std::uint16_t (*translate_accel)(user::HWND hwnd, user::HACCEL table, user::MSG* msg) = nullptr;
    // QLREPORTWRITECLIPBOARDOBJECT: writes one element record (band type, band nest level,
    // object kind and table component as u16 each, then the element's record) at the value's
    // position; the host passes flags 0, 0 for the clipboard and 1, 1 for an undo area.
    // 0, -1 for a null pointer.
    std::int16_t (*write_clipboard_object)(ContainerDataHandle value, void* item, void* context,
                                           std::uint8_t flag1, std::uint8_t flag2) = nullptr;
    // QLREPORTPASTECLIPBOARDOBJECT: reads one element record from the value's position and
    // adds the element to the layout; -1 for a null pointer. Called once per stored element.
    std::int16_t (*paste_clipboard_object)(ContainerDataHandle value, void* context) = nullptr;
    // QLREPORTCLIPBOARDISVALID: true when the element can take a paste for the edit item (2
    // Paste or 5 Paste Special); `format` is a clipboard format code, not decisive.
    std::uint16_t (*clipboard_is_valid)(void* item, std::uint16_t format,
                                        std::int16_t edit_item) = nullptr;
    // QLREPORTCOPYPICTURE / QLREPORTCOPYTEXT: the element's Picture or text, or null; both
    // stay the designer's.
    void* (*copy_picture)(void* context, void* item) = nullptr;
    const char* (*copy_text)(void* context, void* item) = nullptr;
    // QLREPORTPASTEPICTURE / QLREPORTPASTETEXT: true on success, false for null arguments. The
    // element copies the picture or takes its contents (leaving the record empty), and copies
    // the text: what is left is the host's, which deletes the picture and frees the text.
    std::uint16_t (*paste_picture)(void* context, void* item, void* picture) = nullptr;
    std::uint16_t (*paste_text)(void* context, void* item, const char* text) = nullptr;
    // QLREPORTCLIPBOARDENABLE: sets or clears the bit of edit item 0 to 5 (the kReport... items
    // of qrlhost/clipboard.h: Copy 0x4, Cut 0x2, Paste 0x8, Undo 0x1, Clear 0x10, Paste Special
    // 0x20) in the context's 32-bit edit state; answers the new state, 0 for a null context.
    std::uint32_t (*clipboard_enable)(void* context, std::int16_t edit_item,
                                      std::uint8_t enabled) = nullptr;
};

// Each library registers its table once as it starts; a second call replaces the first
// (tests), and an empty table takes the library away again.
void SetDataObjectLinks(const DataObjectLinks& links);
void SetReportLinks(const ReportLinks& links);
void SetReportLayoutLinks(const ReportLayoutLinks& links);
const DataObjectLinks& DataObject();
const ReportLinks& Report();
const ReportLayoutLinks& ReportLayout();

}  // namespace merok::host
