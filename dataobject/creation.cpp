// Making a data object with its two descriptions, adding column pairs, and freeing it all.
#include <cstring>
#include <new>

#include "dataobject/internal.h"
#include "qrlgrid/report_link.h"
#include "platform/kernel/resource_table.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/heap.h"

namespace merok::grid {
namespace {

// Builds the state of a data object on its screen's heap, gives the query and result descriptions
// their starting values, and takes all of it down again. Initialize makes the state first, then
// its device, strings and lists, joins the descriptions as twins, and hangs the state on the
// screen object as its last step. AddColumn needs that state: it makes one column for each
// description, gives both the same id and links them as twins. Delete lets FreeState release what
// the state owns and then frees the state's own block.
constexpr std::uint32_t kLineGrey = 0x808080;
constexpr std::uint32_t kFaceGrey = 0xC0C0C0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint8_t kMarkerPattern = 253;
constexpr std::uint16_t kCriteriaString = 110;

// A record of the screen's heap, cleared (the heap does not clear its blocks).
template <class T>
T* NewRecord(std::uint32_t heap, std::int16_t* code) {
    void* block = nullptr;
    *code = QLALLOC(heap, sizeof(T), &block);
    // A zero code without a block still counts as a failure. The code becomes -1 then, so a caller
    // that passes it on does not report success for a record that was not made.
    if (*code != 0 || !block) {
        if (*code == 0) *code = -1;
        return nullptr;
    }
    // Fields that nobody sets later read as zero or null. No constructor runs here, which is why
    // Initialize constructs its Device in the block itself.
    std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

// A null text is allowed and leaves the string as UtilStringNew made it. The assignment gets the
// address of s and can put another pointer there, so s is read for the return only afterwards.
char* NewString(std::uint32_t heap, const char* text) {
    char* s = UtilStringNew(heap);
    if (s && text) UtilStringAssign(&s, text);
    return s;
}

DataLineSet Line(std::uint32_t color) {
    return DataLineSet{color, 1, 1, 0};
}

DataColorSet Colors(std::uint32_t back, std::uint32_t pattern_color, std::uint8_t pattern,
                    std::uint8_t format, std::uint32_t font) {
    return DataColorSet{back, 0, pattern_color, pattern, format, 0, 1, 0, font};
}

// The values go in by position: the first four as in Line, the rest as in Colors. A change to the
// fixed values of either belongs here too, or bordered regions would differ from the others.
DataAppearance Appearance(std::uint32_t border, std::uint32_t back, std::uint32_t pattern_color,
                          std::uint8_t pattern, std::uint8_t format, std::uint32_t font) {
    return DataAppearance{border, 1, 1, 0, back, 0, pattern_color, pattern, format, 0, 1, 0, font};
}

// The size of "DB_TB_TITLE", measured once per process.
struct TitleButtonSize {
    std::uint16_t width = 0, height = 0;
    bool measured = false;
};
TitleButtonSize& TitleButton() {
    // A function static, so the data objects of the process share one record.
    static TitleButtonSize size;
    return size;
}

// Loads the bitmap only to read its size and frees it again. When it cannot be loaded the width is
// 0 and the height is left untouched, so the caller must have set the height beforehand.
std::uint16_t BitmapWidth(const char* name, std::uint16_t* height = nullptr) {
    gdi::HBITMAP bitmap = user::LoadBitmap(LibraryInstance(), user::ResourceName(name));
    if (!bitmap) return 0;
    BitmapInfo info{};
    BITMAPGETINFO(&bitmap, &info);
    BITMAPFREE(&bitmap);
    if (height) *height = static_cast<std::uint16_t>(info.height);
    return static_cast<std::uint16_t>(info.width);
}

// Expects a description that is still all zero bytes; what is not set here stays zero. Only the
// query description gets a cell matrix, and it starts in edit state, while the result description
// starts read-only and without rows.
void InitDescription(DataObjectState* state, DataDescription* d, bool query) {
    const std::uint32_t heap = HeapOf(state);
    d->columns = UtilListNewInHeap(heap);
    if (query) {
        MatrixCreate(0, 5, 10, -1, -1, &d->cell_matrix);
        MatrixAddColumns(d->cell_matrix, 0, 4);
        // Matrix rows count from 1, as AddColumn's clearing loop shows, so the query description
        // starts on the first one.
        d->current_row = d->previous_row = 1;
    }
    d->protection = kProtectUpdate | kProtectInsert | kProtectDelete;
    d->in_edit_state = query ? 1 : 0;
    d->sizeable = 1;
    d->row_command = query ? kRowEdit : kRowReadOnly;
    d->verify_delete = 1;

    // Zeroed, so that a load that stores nothing leaves an empty text to measure.
    char criteria[65] = {};
    user::LoadString(LibraryInstance(), kCriteriaString, criteria, sizeof criteria);
    const std::uint32_t font = DefaultFont();
    // The caption metric less one border and one more pixel: a caption of 20 with a border of 1
    // gives a title height of 18.
    const std::int16_t caption =
        static_cast<std::int16_t>(user::GetSystemMetrics(user::SM_CYCAPTION) -
                                  user::GetSystemMetrics(user::SM_CYBORDER) - 1);
    d->title_height = caption;
    // Sizes are held in pixels and in twips side by side. Whoever changes one must set the other
    // as well, as ApplyTitleLine does for the title.
    d->twips_title_height = UtilPixelsToTwipsY(caption);
    const std::int16_t line = TextLineHeight(font);
    d->row_height = line;
    d->twips_row_height = UtilPixelsToTwipsY(line);
    d->header_height.pixels = line;
    d->header_height.twips = UtilPixelsToTwipsY(line);
    const std::int16_t marker = static_cast<std::int16_t>(BitmapWidth("DB_TB_CURR_ROW"));
    // Room for the criteria text, the current-row marker and 2 spare pixels: a text 40 wide and a
    // marker 9 wide give 51.
    const std::int16_t zcol = static_cast<std::int16_t>(TextWidth(font, criteria) + marker + 2);
    d->zcol_width.pixels = zcol;
    d->zcol_width.twips = UtilPixelsToTwipsX(zcol);

    d->body = Appearance(0, kFaceGrey, 0, 0, 0, font);
    d->cell_area = Colors(kWhite, 0, 0, 0, font);
    d->selection = Line(0);
    d->title_line = Line(kLineGrey);
    d->title = Colors(0x800000, 0, 0, 0, font);
    d->column_lines = Line(kFaceGrey);
    d->column_lines_moveable = 1;
    d->row_lines = Line(kFaceGrey);
    d->row_lines_moveable = 1;
    d->header_vline = d->header_hline = Line(kLineGrey);
    d->zlabel_vline = d->zlabel_hline = Line(kLineGrey);
    d->zlabel = Colors(kFaceGrey, 0, 0, 8, font);
    d->zcol_vline = d->zcol_hline = Line(kLineGrey);
    d->zcol = Colors(kFaceGrey, kWhite, kMarkerPattern, 8, font);
    d->row_numbers = 1;
    // Reads the name through screen_object, so that pointer must be set before a description is
    // initialised.
    d->title_string = NewString(heap, state->screen_object->name.c_str());
}

// The next column id; past 65535 the count starts again after a warning, choosing an id no
// live column has, so ids stay unique while old ones live.
std::uint16_t NextColumnId(DataObjectState* state) {
    auto in_use = [state](std::uint16_t id) {
        // Searching the query columns is enough, because a result column carries the id of its
        // query twin.
        for (UtilListNode* n = state->query.columns ? state->query.columns->first : nullptr; n;
             n = n->next)
            if (static_cast<DataColumn*>(n->element)->id == id) return true;
        return false;
    };
    // One try more than there are ids from 1 to 65535, so each id gets its turn before the search
    // gives up and answers 0.
    for (std::uint32_t tries = 0; tries <= 65535; ++tries) {
        if (state->last_column_id == 65535) {
            ScreenRecord* screen = ScreenOf(state);
            user::MessageBox(screen ? static_cast<std::uint16_t>(screen->window) : 0,
                             "No more unique IDs", "Warning", user::MB_ICONWARNING);
            state->last_column_id = 0;
        }
        // Counted up before use, so ids begin at 1 and 0 is left to mean that none was free. With
        // 7 as the last id and 8 in use, 8 is passed over and 9 is returned.
        const std::uint16_t id = ++state->last_column_id;
        if (!in_use(id)) return id;
    }
    return 0;
}

// Answers a column that is in no list yet, or null without memory. The caller sets its id, order
// and twin and appends it; if that fails, the caller must give it to FreeColumn.
DataColumn* NewColumn(DataObjectState* state, DataDescription* d, const char* label,
                      const char* type, std::uint16_t chars) {
    std::int16_t code = 0;
    DataColumn* c = NewRecord<DataColumn>(HeapOf(state), &code);
    if (!c) return nullptr;
    const std::uint32_t heap = HeapOf(state);
    const std::uint32_t font = DefaultFont();
    c->label = Appearance(kLineGrey, kFaceGrey, kWhite, kMarkerPattern, 0, font);
    c->cell = Appearance(kLineGrey, kWhite, 0, 0, 16, font);
    c->field_visible = 1;
    c->label_string = NewString(heap, label);
    c->data_type = NewString(heap, type);
    c->alias = NewString(heap, nullptr);
    c->table = NewString(heap, nullptr);
    c->format_string = NewString(heap, nullptr);
    c->data_type_value = kColumnUndefined;
    c->width = ColumnWidthForChars(font, chars);
    c->twips_width = UtilPixelsToTwipsX(c->width);
    c->description = d;
    return c;
}

void FreeDescription(DataDescription* d) {
    if (d->columns) {
        // The columns go before the list, because its nodes are the way to reach them.
        for (UtilListNode* n = d->columns->first; n; n = n->next)
            FreeColumn(static_cast<DataColumn*>(n->element));
        UtilListDestroy(d->columns);
        d->columns = nullptr;
    }
    // An empty handle means there is no matrix, as in a result description that was never filled.
    if (d->cell_matrix != MatrixHandle{}) MatrixDestroy(d->cell_matrix);
    if (d->update_matrix != MatrixHandle{}) MatrixDestroy(d->update_matrix);
    d->cell_matrix = d->update_matrix = MatrixHandle{};
    // It pointed at one of the columns just freed.
    d->current_column = nullptr;
    UtilStringFree(&d->title_string);
}

// Takes the handle by reference and zeroes it, so a second call finds nothing to destroy.
// FreeBitmap works the same way.
void DestroyWindowHandle(std::uint32_t& window) {
    if (window) user::DestroyWindow(user::HWND{window});
    window = 0;
}

void FreeBitmap(gdi::HBITMAP& bitmap) {
    if (bitmap) BITMAPFREE(&bitmap);
    bitmap = gdi::HBITMAP{};
}

}  // namespace

// Releases the column and what it holds but does not unlink it. It is meant for a column that
// never got into a list, or one whose list is about to be destroyed. The drawing and link code are
// told while the record still exists, so the block itself goes last.
void FreeColumn(DataColumn* column) {
    if (!column) return;
    UtilStringFree(&column->label_string);
    DrawColumnDeleted(column);
    UtilStringFree(&column->data_type);
    UtilStringFree(&column->alias);
    UtilStringFree(&column->table);
    UtilStringFree(&column->format_string);
    LinkColumnDeleted(column);
    LinkFreeAnchor(&column->label_anchor);
    LinkFreeAnchor(&column->cell_anchor);
    QLFREE(column);
}

// Frees what was made of a state that could not be completed, and the state.
void FreeState(DataObjectState* state) {
    FreeDescription(&state->query);
    FreeDescription(&state->result);
    ReportLink().destroy_instance(state);
    for (char** s : {&state->table_name, &state->server, &state->database, &state->owner,
                     &state->model, &state->query_text, &state->sql})
        UtilStringFree(s);
    // Only a connection without an alias has its matrix destroyed here. The test reads the alias
    // string, so that string is freed after it.
    if (!state->connection_alias || !*state->connection_alias) {
        if (state->connection_matrix != MatrixHandle{}) MatrixDestroy(state->connection_matrix);
        state->connection_matrix = MatrixHandle{};
    }
    UtilStringFree(&state->connection_alias);
    if (state->joins) {
        // Strings first, then the entry that points to them, then the list whose nodes lead to the
        // entries. The tables below follow the same order.
        for (UtilListNode* n = state->joins->first; n; n = n->next) {
            auto* j = static_cast<DataJoinEntry*>(n->element);
            for (char** s : {&j->first_field, &j->second_field, &j->first_table, &j->second_table})
                UtilStringFree(s);
            QLFREE(j);
        }
        UtilListDestroy(state->joins);
    }
    if (state->tables) {
        for (UtilListNode* n = state->tables->first; n; n = n->next) {
            auto* t = static_cast<DataTableEntry*>(n->element);
            for (char** s : {&t->table, &t->alias, &t->owner}) UtilStringFree(s);
            QLFREE(t);
        }
        UtilListDestroy(state->tables);
    }
    DestroyWindowHandle(state->vscroll_window);
    DestroyWindowHandle(state->hscroll_window);
    CloseEntryField(state);
    DestroyStatusBar(state);
    DestroyWindowHandle(state->window);
    if (state->device) QLFREE(state->device);
    for (DataBitmapSlot* slot : {&state->table_icon, &state->form_icon, &state->measuring_bitmap,
                                 &state->spare_bitmap, &state->title_button})
        FreeBitmap(slot->bitmap);
    FreeBitmap(state->current_row_bitmap);
    UtilStringFree(&state->last_error);
    UtilStringFree(&state->last_query);
}

std::uint16_t Initialize(ScreenObjectRecord* object, std::uint16_t view) {
    ScreenRecord* screen = object ? object->screen : nullptr;
    if (!screen) return static_cast<std::uint16_t>(-1);
    std::int16_t code = 0;
    auto* state = NewRecord<DataObjectState>(screen->heap, &code);
    if (!state) return static_cast<std::uint16_t>(code);
    // Set before the rest, since InitDescription takes the title from it.
    state->screen_object = object;
    // A creation that fails frees what it made and links nothing to the screen object.
    Device* device = NewRecord<Device>(screen->heap, &code);
    if (!device) {
        // The state block is all that exists so far. From here on the method has no other early
        // return.
        QLFREE(state);
        return static_cast<std::uint16_t>(code);
    }
    // The block holds only zero bytes until the constructor runs in it.
    new (device) Device();
    device->font_list = UtilGetAppGlobals()->font_list;
    state->device = device;

    const std::uint32_t heap = screen->heap;
    state->status_bar_visible = 1;
    state->navigation = 1;
    for (char** s : {&state->table_name, &state->database, &state->owner, &state->query_text,
                     &state->sql, &state->connection_alias, &state->last_error, &state->last_query})
        *s = NewString(heap, nullptr);
    state->server = NewString(heap, "LOCAL");
    state->model = NewString(heap, "LOCAL");
    state->tables = UtilListNewInHeap(heap);
    state->joins = UtilListNewInHeap(heap);
    state->twips_icon_position = {-32767, -32767};
    state->upper_left_icon = {-32767, -32767};
    state->vscroll_step = 1;
    state->navigating = 1;

    TitleButtonSize& title = TitleButton();
    if (!title.measured) {
        title.width = BitmapWidth("DB_TB_TITLE", &title.height);
        // Set even if the bitmap could not be loaded; the size then stays 0 by 0 and later objects
        // do not try again.
        title.measured = true;
    }
    state->title_button_width = title.width;
    state->title_button_height = title.height;

    ReportLink().create_instance(ReportLink().print_handle(), state);

    state->query.view_type = state->result.view_type = view;
    // Joined in both directions, so that code holding either description reaches the other one and
    // the state.
    state->query.twin = &state->result;
    state->result.twin = &state->query;
    state->query.owner = state->result.owner = state;
    InitDescription(state, &state->query, true);
    InitDescription(state, &state->result, false);
    state->current = &state->query;
    // Only now can AddColumn and Delete find the new state through the screen object.
    object->data_state = state;
    return 0;
}

DataColumn* AddColumn(ScreenObjectRecord* object, const char* query_label,
                      const char* result_label, const char* type, std::uint16_t chars) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state) return nullptr;
    DataDescription* remembered = state->current;
    // Taken once for the pair, as both columns must carry the same id.
    const std::uint16_t id = NextColumnId(state);

    DataColumn* q = NewColumn(state, &state->query, query_label, type, chars);
    if (!q) return nullptr;
    // Must come before the append: the field's row is worked out from the number of columns
    // already listed, so with two present the new field lands on the third row.
    PlaceFormField(state, q, nullptr);
    if (UtilListAppend(state->query.columns, q) != 0) {
        FreeColumn(q);
        return nullptr;
    }
    q->id = id;
    const std::uint32_t count = ListCount(state->query.columns);
    q->order = static_cast<std::uint16_t>(count);

    // The criteria matrix has a column for every query column, empty in every row.
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    MatrixHandle criteria = state->query.cell_matrix;
    if (criteria != MatrixHandle{} && MatrixGetSize(criteria, &kind, &rows, &columns) == 0) {
        // The matrix can be wider than the column list. With 5 matrix columns the sixth query
        // column widens it by one, while the earlier ones only have their cells cleared.
        if (std::int32_t(count) > columns) MatrixAddColumns(criteria, 0, 1);
        for (std::int32_t r = 0; r < rows; ++r)
            MatrixInitCell(criteria, r + 1, static_cast<std::int32_t>(count));
    }

    DataColumn* r = NewColumn(state, &state->result, result_label, type, chars);
    if (!r) return nullptr;
    // Given q, this copies the query field's shape, so both views start with the field in the same
    // place.
    PlaceFormField(state, r, q);
    if (UtilListAppend(state->result.columns, r) != 0) {
        FreeColumn(r);
        return nullptr;
    }
    r->id = id;
    r->order = static_cast<std::uint16_t>(ListCount(state->result.columns));
    q->twin = r;
    r->twin = q;

    // Reference columns stay last: the new pair goes before the trailing ones.
    std::int32_t first_ref = -1;
    // Walks back from the entry before the new one while it meets reference columns. For a list A,
    // B, R, S, N with R and S as references, the count is 5, the walk goes from index 3 to 2 and
    // stops at B, and N moves from index 4 to 2.
    for (std::int32_t i = static_cast<std::int32_t>(count) - 2; i >= 0; --i) {
        auto* c = static_cast<DataColumn*>(ListAt(state->query.columns, std::uint32_t(i)));
        if (!c->is_reference) break;
        first_ref = i;
    }
    if (first_ref >= 0) {
        MoveColumnPair(state, count - 1, std::uint32_t(first_ref));
        // The orders given above were plain counts and no longer match the places after the move.
        RenumberColumns(state);
    }

    // The layout works on the current description, so the query one is put in for the call and the
    // caller's choice is restored afterwards.
    state->current = &state->query;
    LayoutColumns(state);
    state->current = remembered;
    RepaintObject(state);
    return q;
}

std::uint16_t Delete(ScreenObjectRecord* object) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state) return static_cast<std::uint16_t>(-1);
    // FreeState leaves the state's block standing; it is freed below, and that call's code is the
    // answer.
    FreeState(state);
    LinkFreeAnchor(&object->link_anchor);
    return static_cast<std::uint16_t>(QLFREE(state));
}

}  // namespace merok::grid
