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

// The data object library.
struct DataObjectLinks {
    std::int16_t (*reg_init)(void** registry, std::uint32_t application) = nullptr;
    std::int16_t (*reg_term)(void** registry) = nullptr;
    std::int16_t (*reg_save)(void* registry, ContainerHandle container) = nullptr;
    std::int16_t (*reg_load)(void* registry, ContainerHandle container) = nullptr;
    std::int16_t (*reg_copy_connection)(void* source, void* target, const char* name,
                                        char* new_name) = nullptr;
    const char* (*get_connection_alias)(DataObjectState* state, std::int16_t one) = nullptr;
    std::int16_t (*reset_connection_info)(DataObjectState* state, std::int16_t one) = nullptr;
    std::int16_t (*set_connection_alias)(DataObjectState* state, std::int16_t one,
                                         const char* name) = nullptr;
    std::uint16_t (*has_database)(ScreenObjectRecord* object) = nullptr;
    std::uint16_t (*type_get)(ScreenObjectRecord* object) = nullptr;
    void* (*contents_get)(ScreenObjectRecord* object, ScreenRecord* screen, void* value) = nullptr;
    std::int16_t (*contents_set)(ScreenObjectRecord* object, const char* text) = nullptr;
    user::HWND (*get_window)(DataObjectState* state, std::uint16_t ignored) = nullptr;
    std::uint16_t (*set_edit_global_handle)(DataObjectState* state, std::uint16_t handle) = nullptr;
    std::uint16_t (*should_hscroll_be_hit)(ScreenObjectRecord* object,
                                           const kernel::POINT* point) = nullptr;
    std::int16_t (*set_is_navigating)(DataObjectState* state, std::uint16_t ignored,
                                      std::uint16_t flag) = nullptr;
    std::uint16_t (*get_is_in_edit_state)(DataObjectState* state, std::uint16_t selector) = nullptr;
    // 0: the key was used (the edit control must not see it), -1: pass it on.
    std::int16_t (*process_char)(void* context, user::HWND control, user::UINT message,
                                 user::WPARAM key) = nullptr;
};

// The report library: the print preview's windows and accelerators.
struct ReportLinks {
    std::uint16_t (*is_preview_window)(user::HWND hwnd) = nullptr;
    std::uint16_t (*translate_preview_accel)(user::HWND hwnd, user::HACCEL table,
                                             user::MSG* msg) = nullptr;
};

// The report layout designer.
struct ReportLayoutLinks {
    std::uint16_t (*is_window)(user::HWND hwnd) = nullptr;
    std::uint16_t (*translate_accel)(user::HWND hwnd, user::HACCEL table, user::MSG* msg) = nullptr;
    std::int16_t (*write_clipboard_object)(ContainerDataHandle value, void* item, void* context,
                                           std::uint8_t flag1, std::uint8_t flag2) = nullptr;
    std::int16_t (*paste_clipboard_object)(ContainerDataHandle value, void* context) = nullptr;
    std::uint16_t (*clipboard_is_valid)(void* item, std::uint16_t format,
                                        std::int16_t edit_item) = nullptr;
    // The element's Picture and text stay the designer's.
    void* (*copy_picture)(void* context, void* item) = nullptr;
    const char* (*copy_text)(void* context, void* item) = nullptr;
    // The element copies the picture or takes its contents (leaving the record empty), and
    // copies the text: what is left is the host's, which deletes the picture and frees the text.
    std::uint16_t (*paste_picture)(void* context, void* item, void* picture) = nullptr;
    std::uint16_t (*paste_text)(void* context, void* item, const char* text) = nullptr;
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
