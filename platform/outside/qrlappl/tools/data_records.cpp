// A data object's readable fields and its stored record.
//
//   alias = NAME              the connection alias
//   table = TABLE|ALIAS|OWNER a source table (one line each)
//   join = FIRST FIELD|SECOND FIELD|OPERATOR|FIRST TABLE|SECOND TABLE   a join (one line each)
//   query = TEXT, sql = TEXT  the request and SQL texts
//   autoexecute, distinct     0 or 1
//   rowlimit, protection, readonly   of both descriptions
//   column = QUERY LABEL|RESULT LABEL|TYPE|WIDTH   a column pair, its width in twips
//   criteria = CELL|CELL|...  a row of the criteria, one cell per criteria column
#include "platform/outside/qrlappl/tools/data_records.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"

namespace merok::qrlappl {
namespace {

// Turns a data object's fields into its stored record and back by driving the data object library
// on a throwaway screen. Build applies the fields in order to a fresh object, has it written to a
// temporary container and returns the bytes. Describe loads a record the same way, lists its
// fields, then runs Build on that list and accepts it only if the bytes match. Both use the
// codec's one container and remove what they put there. Helpers report bad input as ImageError,
// which Build passes on and Describe turns into false.
constexpr std::uint8_t kScratchData = 1;

// Splits at each bar with no escape, so the cell count is the number of bars plus one: "A||" gives
// "A" and two empty cells, and an empty value gives one empty cell. Callers rely on this when they
// check the count.
std::vector<std::string> Cells(const std::string& value) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t bar; (bar = value.find('|', at)) != std::string::npos; at = bar + 1)
        cells.push_back(value.substr(at, bar - at));
    cells.push_back(value.substr(at));
    return cells;
}

// Undoes Cells only for texts without a bar. A label such as "A|B" splits into one cell too many,
// which the count checks under Build reject.
std::string Joined(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + cells[i];
    return out;
}

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. Both limits are inclusive,
// and the casts at the call sites depend on them to lose nothing.
std::int64_t Number(const std::string& key, const std::string& s, std::int64_t low, std::int64_t high) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    // An empty string needs its own test: strtoll yields 0 and leaves end on the terminator, as
    // after a valid number. The *end test catches trailing text such as "12x".
    if (s.empty() || *end || errno || v < low || v > high)
        throw ImageError(key + ": \"" + s + "\" is no number in range");
    return v;
}

// Null and empty texts look alike in the fields. Where the record tells them apart, the byte
// comparison in Describe decides.
std::string Text(const char* s) {
    return s ? s : "";
}

// The text lives on the given heap and is not freed one by one here, so it must not be used after
// its Scratch is gone.
char* HeapText(HeapHandle heap, const std::string& text) {
    char* s = UtilStringNew(heap);
    if (!s) throw ImageError("no memory for the data object");
    // The call takes the address of s and may change the pointer, so s is returned only
    // afterwards.
    UtilStringAssign(&s, text.c_str());
    return s;
}

// A cleared entry of the state's heap for its table or join list.
template <class Entry>
Entry* NewEntry(HeapHandle heap) {
    void* block = nullptr;
    if (QLALLOC(heap, sizeof(Entry), &block) != 0 || !block) throw ImageError("no memory for the data object");
    // Members that Build does not assign are then zero instead of whatever the block held.
    std::memset(block, 0, sizeof(Entry));
    return static_cast<Entry*>(block);
}

// The screen, its heap and fonts, and the screen object a record is made or read on.
class Scratch {
public:
    explicit Scratch(const ObjectImage& image) {
        if (QLCREATEHEAP(0, &heap_) != 0) throw ImageError("no memory for the data object");
        dc_ = user::GetDC(user::HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, dc_);
        // The font list is published before DBINITIALIZE runs, and the destructor withdraws it.
        UtilGetAppGlobals()->font_list = fonts_;
        screen_.heap = heap_;
        screen_.mode = kScreenRun;
        screen_.scale_twips = 0;
        object_.type = image.type;
        object_.name = image.name;
        object_.screen = &screen_;
        // Initialised last, once the object has its type, name and screen, and the screen its
        // heap. The form type gets the form view, every other type the table view.
        if (!fonts_ || DBINITIALIZE(&object_, 0, image.type == kObjectDataObjectForm ? kViewForm : kViewTable) != 0)
            throw ImageError("the data object cannot be made");
    }
    // Takes things down in reverse dependency order: the object goes while its screen, fonts and
    // heap still exist, the global pointer is cleared before the list it names is destroyed, and
    // the heap goes last.
    ~Scratch() {
        if (object_.data_state) DBDELETE(&object_);
        UtilGetAppGlobals()->font_list = nullptr;
        if (fonts_) _QLFONTDESTROYLIST(fonts_);
        user::ReleaseDC(user::HWND{}, dc_);
        ScreenFreeAliases(&screen_);
        QLDESTROYHEAP(heap_);
    }
    // A copy would release the same heap, fonts and device context twice, and its object_ would
    // still point at the screen_ of the original.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    ScreenObjectRecord* object() { return &object_; }
    HeapHandle heap() const { return heap_; }
    DataObjectState* state() { return object_.data_state; }

private:
    HeapHandle heap_ = 0;
    gdi::HDC dc_;
    FontList* fonts_ = nullptr;
    ScreenRecord screen_;
    ScreenObjectRecord object_;
};

// Gives the query and result descriptions the same value. Describe reads back only the query's, so
// one field stands for both.
void SetBoth(DataObjectState* s, std::int16_t (*set)(DataObjectState*, std::uint16_t, std::uint16_t),
             std::uint16_t value) {
    set(s, kSelectQuery, value);
    set(s, kSelectResult, value);
}

void AddColumn(Scratch& scratch, const std::string& value) {
    const auto cells = Cells(value);
    if (cells.size() != 4) throw ImageError("column needs QUERY LABEL|RESULT LABEL|TYPE|WIDTH");
    // The upper limit is 32767 * 15 = 491505 twips, which fits the 32-bit width.
    const auto width = static_cast<std::int32_t>(Number("column", cells[3], 0, 0x7FFF * 15));
    DataColumn* query = DBCOLADD(scratch.object(), cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), 10);
    if (!query) throw ImageError("no memory for column " + cells[0]);
    DBCOLSETTWIPSCOLWIDTH(query, width);
    // DBCOLADD hands back the query column; its result partner is reached as the sibling and gets
    // the same width.
    if (DataColumn* result = DBCOLGETPDBCOLSIBLING(query)) DBCOLSETTWIPSCOLWIDTH(result, width);
}

// Rows count from 1. The cell count must equal the matrix's present column count, so the columns
// have to be in place first.
void AddCriteriaRow(DataObjectState* s, std::int32_t row, const std::string& value) {
    const MatrixHandle m = DBGETMATRIX(s, kSelectQuery);
    std::int32_t rows = 0, columns = 0;
    MatrixGetSize(m, nullptr, &rows, &columns);
    const auto cells = Cells(value);
    if (static_cast<std::int32_t>(cells.size()) != columns)
        throw ImageError("a criteria row has " + std::to_string(columns) + " cells");
    // Adds only the missing rows: with 1 row present and row 3 wanted, it adds 2.
    if (rows < row) MatrixAddRows(m, 0, row - rows);
    // Empty cells are not stored, so with three columns "A||B" sets cells 1 and 3 and leaves 2
    // alone. The cells vector counts from 0, the matrix from 1.
    for (std::int32_t c = 0; c < columns; ++c)
        if (!cells[std::size_t(c)].empty() &&
            MatrixSetCell(m, row, c + 1, kMatrixString, cells[std::size_t(c)].c_str(), 0) != 0)
            throw ImageError("a criterion cannot be stored");
}

// Tries a 64-byte buffer first and, if that is too small, once more with the reported length plus
// one for the terminator: 100 characters need 101 bytes. Other failures read as an empty cell.
std::string Criterion(MatrixHandle m, std::int32_t row, std::int32_t column) {
    std::int32_t length = 0;
    std::vector<char> text(64);
    std::uint16_t code = MatrixGetCell(m, row, column, text.data(), std::int32_t(text.size()), kMatrixString, &length);
    if (code == kMatrixBufferTooSmall && length >= 0) {
        text.assign(std::size_t(length) + 1, '\0');
        code = MatrixGetCell(m, row, column, text.data(), std::int32_t(text.size()), kMatrixString, &length);
    }
    return code == 0 ? std::string(text.data()) : std::string();
}

}  // namespace

// Creation may fail without an exception here; Build and Describe each test the handle before
// using it.
GridRecordCodec::GridRecordCodec() : scratch_(CONTAINERNEWTEMPFILE()) {}

GridRecordCodec::~GridRecordCodec() {
    if (scratch_) CONTAINERABORT(scratch_);
}

// Fields act in the order given: table, join, column and criteria lines accumulate, while the
// other keys call their setter again. Field errors are thrown before anything is put in the
// container, so they leave nothing there to remove.
Bytes GridRecordCodec::Build(const ObjectImage& image, const Fields& fields) const {
    if (!IsDataObjectType(image.type)) throw ImageError("only data objects have data fields");
    if (!scratch_) throw ImageError("no temporary container for the record");
    Scratch scratch(image);
    DataObjectState* s = scratch.state();
    std::int32_t criteria_rows = 0;
    for (const auto& [key, value] : fields) {
        if (key == "alias") {
            if (DBSETCONNALIAS(s, kSelectQuery, value.c_str()) != 0) throw ImageError("alias " + value + " refused");
        } else if (key == "table") {
            const auto cells = Cells(value);
            if (cells.size() != 3) throw ImageError("table needs TABLE|ALIAS|OWNER");
            auto* e = NewEntry<DataTableEntry>(scratch.heap());
            e->table = HeapText(scratch.heap(), cells[0]);
            e->alias = HeapText(scratch.heap(), cells[1]);
            e->owner = HeapText(scratch.heap(), cells[2]);
            // The list keeps the pointer to the entry, which comes from the scratch heap like its
            // three texts.
            UtilListAppend(DBGETTABLENAMELIST(s, 0), e);
        } else if (key == "join") {
            const auto cells = Cells(value);
            if (cells.size() != 5) throw ImageError("join needs FIRST FIELD|SECOND FIELD|OPERATOR|FIRST TABLE|SECOND TABLE");
            auto* e = NewEntry<DataJoinEntry>(scratch.heap());
            e->first_field = HeapText(scratch.heap(), cells[0]);
            e->second_field = HeapText(scratch.heap(), cells[1]);
            e->op = static_cast<std::uint16_t>(Number(key, cells[2], 0, UINT16_MAX));
            e->first_table = HeapText(scratch.heap(), cells[3]);
            e->second_table = HeapText(scratch.heap(), cells[4]);
            UtilListAppend(DBGETJOINLIST(s, 0), e);
        } else if (key == "query") {
            DBSETQUERY(s, 0, value.c_str());
        } else if (key == "sql") {
            DBSETSQL(s, 0, value.c_str());
        } else if (key == "autoexecute") {
            DBSETAUTOEXECUTE(s, 0, static_cast<std::uint16_t>(Number(key, value, 0, 1)));
        } else if (key == "distinct") {
            DBSETDISTINCT(s, 0, static_cast<std::uint16_t>(Number(key, value, 0, 1)));
        } else if (key == "rowlimit") {
            const auto limit = static_cast<std::int32_t>(Number(key, value, 0, INT32_MAX));
            DBSETROWLIMIT(s, kSelectQuery, limit);
            DBSETROWLIMIT(s, kSelectResult, limit);
        } else if (key == "protection") {
            SetBoth(s, DBSETPROTECTIONTYPE, static_cast<std::uint16_t>(Number(key, value, 0, UINT16_MAX)));
        } else if (key == "readonly") {
            SetBoth(s, DBSETISREADONLY, static_cast<std::uint16_t>(Number(key, value, 0, 1)));
        } else if (key == "column") {
            // A later column could change the cell count against which earlier criteria rows were
            // checked.
            if (criteria_rows) throw ImageError("columns come before the criteria");
            AddColumn(scratch, value);
        } else if (key == "criteria") {
            // Incremented before use, so the first criteria line is row 1.
            AddCriteriaRow(s, ++criteria_rows, value);
        } else {
            throw ImageError("unknown field " + key);
        }
    }
    ContainerObjectHandle object = CONTAINEROBJECTNEW(scratch_, kObjectScreen, "Record");
    ContainerDataHandle value = object ? CONTAINERDATANEW(object, kScratchData, 0) : nullptr;
    Bytes bytes;
    bool written = value && DBWRITE(scratch.object(), value) == 0;
    // The position right after DBWRITE is taken as the record's length, so it must be read before
    // the rewind on the next line.
    const std::int32_t end = value ? CONTAINERSEEK(value, 0, 1) : -1;
    if (written && end >= 0 && CONTAINERSEEK(value, 0, 0) == 0) {
        bytes.resize(std::size_t(end));
        for (std::size_t at = 0; written && at < bytes.size();) {
            // CONTAINERREAD returns its count in 16 signed bits, so a piece is at most 32767
            // bytes: a record of 70000 is asked for as 32767, 32767 and 4466. A short read only
            // advances at; zero or a negative count ends the loop as a failure.
            const auto want = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - at, 0x7FFF));
            const std::int16_t n = CONTAINERREAD(value, bytes.data() + at, want);
            written = n > 0;
            at += written ? std::size_t(n) : 0;
        }
    }
    // Removed before the failure check, so a failed write leaves no object behind in the shared
    // container.
    if (value) CONTAINERDATADELETE(value);
    if (object) CONTAINEROBJECTDELETE(object);
    if (!written || end < 0) throw ImageError("the record cannot be written");
    return bytes;
}

// Returns false for a record that cannot be loaded or that its fields do not reproduce. *fields is
// assigned only on success and otherwise keeps its contents.
bool GridRecordCodec::Describe(const ObjectImage& image, Fields* fields) const {
    if (!IsDataObjectType(image.type) || !scratch_ || image.data_record.size() > 0x7FFFFFFF) return false;
    Fields out;
    try {
        Scratch scratch(image);
        DataObjectState* s = scratch.state();
        ContainerObjectHandle object = CONTAINEROBJECTNEW(scratch_, kObjectScreen, "Record");
        ContainerDataHandle value = object ? CONTAINERDATANEW(object, kScratchData, 0) : nullptr;
        bool read = value != nullptr;
        for (std::size_t at = 0; read && at < image.data_record.size();) {
            const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(image.data_record.size() - at, 0x7FFF));
            // Unlike the read loop in Build, a piece must be taken whole; a short write fails.
            read = CONTAINERWRITE(value, image.data_record.data() + at, n) == n;
            at += n;
        }
        // Writing leaves the position at the end, so DBREAD needs the rewind first.
        read = read && CONTAINERSEEK(value, 0, 0) == 0 && DBREAD(scratch.object(), value, kApplicationVersion) == 0;
        // The temporary object is gone before Build, called below, makes one of the same name in
        // the same container.
        if (value) CONTAINERDATADELETE(value);
        if (object) CONTAINEROBJECTDELETE(object);
        if (!read) return false;

        // The alias as the record holds it: the screen's alias table is not part of the record.
        out.emplace_back("alias", Text(s->connection_alias));
        out.emplace_back("query", Text(DBGETQUERY(s, 0)));
        out.emplace_back("sql", Text(DBGETSQL(s, 0)));
        out.emplace_back("autoexecute", std::to_string(DBGETAUTOEXECUTE(s, 0)));
        out.emplace_back("distinct", std::to_string(DBGETDISTINCT(s, 0)));
        out.emplace_back("rowlimit", std::to_string(DBGETROWLIMIT(s, kSelectQuery)));
        out.emplace_back("protection", std::to_string(DBGETPROTECTIONTYPE(s, kSelectQuery)));
        out.emplace_back("readonly", std::to_string(DBGETISREADONLY(s, kSelectQuery)));
        for (UtilListNode* n = DBGETTABLENAMELIST(s, 0)->first; n; n = n->next) {
            const auto* t = static_cast<const DataTableEntry*>(n->element);
            out.emplace_back("table", Joined({Text(t->table), Text(t->alias), Text(t->owner)}));
        }
        for (UtilListNode* n = DBGETJOINLIST(s, 0)->first; n; n = n->next) {
            const auto* j = static_cast<const DataJoinEntry*>(n->element);
            out.emplace_back("join", Joined({Text(j->first_field), Text(j->second_field), std::to_string(j->op),
                                             Text(j->first_table), Text(j->second_table)}));
        }
        // Columns are listed ahead of the criteria because Build refuses them in the other order.
        UtilList* columns = DBGETCOLUMNLIST(s, kSelectQuery);
        for (DataColumn* c = DBCOLFIRST(s, columns); c; c = DBCOLNEXT(s, columns, c)) {
            // A column without a partner gets an empty result label.
            DataColumn* twin = DBCOLGETPDBCOLSIBLING(c);
            out.emplace_back("column", Joined({Text(DBCOLGETLABELSTRING(c)), Text(twin ? DBCOLGETLABELSTRING(twin) : nullptr),
                                               Text(DBCOLGETDATATYPE(c)), std::to_string(DBCOLGETTWIPSCOLWIDTH(c))}));
        }
        const MatrixHandle m = DBGETMATRIX(s, kSelectQuery);
        std::int32_t rows = 0, width = 0;
        MatrixGetSize(m, nullptr, &rows, &width);
        // Blank rows are listed too, which keeps the row numbers: with three columns and only the
        // middle one set to X, the row reads "|X|".
        for (std::int32_t r = 1; r <= rows; ++r) {
            std::vector<std::string> cells;
            for (std::int32_t c = 1; c <= width; ++c) cells.push_back(Criterion(m, r, c));
            out.emplace_back("criteria", Joined(cells));
        }
        // Only fields that make the same record again stand for it.
        if (Build(image, out) != image.data_record) return false;
    } catch (const ImageError&) {
        // Build also throws for texts the fields cannot carry, such as a table name containing a
        // bar; such a record counts as not describable.
        return false;
    }
    *fields = std::move(out);
    return true;
}

}  // namespace merok::qrlappl
