// The exports of QRLMQ: sessions, request and connection matrices read as grids, results
// written into matrices of the matrix module as rows are fetched.
#include "platform/outside/qrlmq/qrlmq.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "merok/handle_table.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlmq/engine.h"

namespace merok::qrlmq {

namespace {

// The lock is held for a whole request, so requests on one session run one after another, while
// other sessions go on with their own engines.
struct Session {
    explicit Session(std::string base) : engine(std::move(base)) {}
    std::mutex lock;
    Engine engine;
};

// This lock guards the table alone and is held briefly, to add, find or remove a session, not
// while a request runs.
struct Sessions {
    std::mutex lock;
    HandleTable<Session> table;
};

// Built at the first call, which the language makes safe against two threads arriving together.
Sessions& AllSessions() {
    static Sessions s;
    return s;
}

// Gives null for an unknown handle, which QrlMqExecute reports. The table keeps ownership of the
// session.
Session* FindSession(std::uint32_t handle) {
    Sessions& s = AllSessions();
    std::lock_guard g(s.lock);
    return s.table.Get(handle);
}

// The caller's buffer must have room for kQrlMqMessageSize bytes. Longer texts are cut to one byte
// less, leaving room for the closing zero; a null buffer means the caller wants no message.
void CopyMessage(char* out, const std::string& text) {
    if (!out) return;
    std::size_t n = std::min<std::size_t>(text.size(), kQrlMqMessageSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Turns a failed matrix call into an exception, so it may be used only where the exported function
// catches it: QrlMqExecute hands on its status, QrlMqReadCell answers kQrlMqMatrix.
void Check(std::uint16_t status) {
    if (status != kMatrixOk)
        throw RequestError(kStatusMatrix, "the matrix module answered " + std::to_string(status));
}

// A matrix's cells as the engine reads them.
class MatrixGrid : public Grid {
public:
    // The size is read once and kept, so the matrix must not change its size while the grid is in
    // use. A handle the matrix module refuses throws here.
    explicit MatrixGrid(MatrixHandle m) : m_(m) {
        Check(MatrixGetSize(m, nullptr, &rows_, &columns_));
    }
    int Rows() const override { return rows_; }
    int Columns() const override { return columns_; }
    Cell At(int row, int column) const override {
        Cell c;
        // Positions outside the matrix read as empty cells, so the parsers may look past the end
        // without a matrix error.
        if (row < 1 || row > rows_ || column < 1 || column > columns_) return c;
        std::uint16_t type = 0;
        std::int32_t length = 0;
        Check(MatrixGetCellInfo(m_, row, column, &type, &length));
        if (type == kMatrixEmpty || length < 0) return c;
        switch (type) {
            case kMatrixString:
            case kMatrixBytes:
            case kMatrixRichText: {
                c.kind = type == kMatrixBytes ? Cell::Kind::kBytes : Cell::Kind::kText;
                // One byte more than the length, as room for a closing zero.
                std::string buf(static_cast<std::size_t>(length) + 1, '\0');
                std::int32_t got = 0;
                Check(MatrixGetCell(m_, row, column, buf.data(), length + 1, type, &got));
                // Cuts off a closing zero if it was counted: for a text of 5 bytes, a got of 6
                // becomes 5. It also keeps the text from being longer than the length asked for.
                buf.resize(static_cast<std::size_t>(std::min(got, length)));
                c.text = std::move(buf);
                return c;
            }
            case kMatrixLong: {
                std::int32_t v = 0;
                Check(MatrixGetCell(m_, row, column, &v, 4, kMatrixLong, nullptr));
                return Cell::Long(v);
            }
            default: {
                // The types left are read as an 8-byte number in their own type. One that is not a
                // double, date or time is taken as a date with time.
                double v = 0;
                Check(MatrixGetCell(m_, row, column, &v, 8, type, nullptr));
                c.kind = type == kMatrixDouble ? Cell::Kind::kDouble
                         : type == kMatrixDate ? Cell::Kind::kDate
                         : type == kMatrixTime ? Cell::Kind::kTime
                                               : Cell::Kind::kDateTime;
                c.number = v;
                return c;
            }
        }
    }

private:
    MatrixHandle m_;
    std::int32_t rows_ = 0, columns_ = 0;
};

// An empty view may hold a null pointer, so a real empty string is passed instead. The length goes
// along, so the text needs no closing zero.
void SetText(MatrixHandle m, int row, int column, std::string_view text) {
    Check(MatrixSetCell(m, row, column, kMatrixString, text.empty() ? "" : text.data(),
                        static_cast<std::int32_t>(text.size())));
}

// The counterpart of MatrixGrid::At: the kind picks the matrix type, and text or number is used
// according to it. An empty kind writes nothing and leaves the cell as the matrix made it.
void SetCell(MatrixHandle m, int row, int column, Cell::Kind kind, std::string_view text,
             double number) {
    switch (kind) {
        case Cell::Kind::kEmpty:
            return;
        case Cell::Kind::kText:
            SetText(m, row, column, text);
            return;
        case Cell::Kind::kBytes:
            Check(MatrixSetCell(m, row, column, kMatrixBytes, text.data(),
                                static_cast<std::int32_t>(text.size())));
            return;
        case Cell::Kind::kLong: {
            // A long travels as a double, which holds each 32-bit integer exactly, so nothing is
            // lost on the way back.
            std::int32_t v = static_cast<std::int32_t>(number);
            Check(MatrixSetCell(m, row, column, kMatrixLong, &v, 4));
            return;
        }
        default: {
            std::uint16_t type = kind == Cell::Kind::kDouble ? kMatrixDouble
                                 : kind == Cell::Kind::kDate ? kMatrixDate
                                 : kind == Cell::Kind::kTime ? kMatrixTime
                                                             : kMatrixDateTime;
            Check(MatrixSetCell(m, row, column, type, &number, 8));
        }
    }
}

// Rows go straight into the result matrix as they are fetched.
class MatrixReply : public Reply {
public:
    ~MatrixReply() override { MatrixDestroy(m_); }

    // Both texts are copied and kept until Take, because they may arrive before there is a matrix,
    // and Fields would discard one they had been written to.
    void QueryText(std::string_view t) override { query_ = t; }
    void Note(std::string_view t) override { note_ = t; }
    // Starts a new result and drops any earlier one. Rows 1 and 2 are for the query text and the
    // note, rows 3 to 5 hold name, type and size of the columns, and data begins at row 6.
    void Fields(const std::vector<FieldInfo>& fields) override {
        MatrixDestroy(m_);
        // Cleared before the create call, which may throw: the destructor would otherwise destroy
        // the old handle a second time.
        m_ = MatrixHandle{};
        Check(MatrixCreate(3, 5, static_cast<std::int32_t>(fields.size()), -1, -1, &m_));
        // At least one column, so that a result without fields still has the cells (1, 1) and (2,
        // 1) for its header texts.
        Check(MatrixAddColumns(
            m_, 0, std::max<std::int32_t>(1, static_cast<std::int32_t>(fields.size()))));
        Check(MatrixAddRows(m_, 0, 5));
        types_.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            int c = static_cast<int>(i + 1);
            SetText(m_, 3, c, fields[i].name);
            SetText(m_, 4, c, fields[i].type_name);
            std::int32_t size = fields[i].size;
            Check(MatrixSetCell(m_, 5, c, kMatrixLong, &size, 4));
            // Worked out once per column here, so that Row need not look up the type name for each
            // value.
            types_.push_back(TypeCodeOfName(fields[i].type_name));
        }
        row_ = room_ = 5;
    }
    void Row(const RowView& row) override {
        // row_ is the last row filled and room_ the last row the matrix has. The first data row
        // makes 6 > 5 and adds 64 rows, giving room up to 69; row 70 adds 64 more, up to 133, and
        // row 134 adds half of that, 66. The steps stop growing at 65536.
        if (++row_ > room_) {
            // Rows are added in growing blocks; the surplus goes when the result is done.
            std::int32_t more = std::clamp(room_ / 2, 64, 65536);
            Check(MatrixAddRows(m_, 0, more));
            room_ += more;
        }
        // A row with more values than there were fields is cut to the known columns; one with
        // fewer leaves the rest empty.
        int n = std::min<int>(row.Count(), static_cast<int>(types_.size()));
        Put put{m_, row_, 0};
        for (int i = 0; i < n; ++i) {
            put.column = i + 1;
            ConvertCell(row, i, types_[static_cast<std::size_t>(i)], &Put::Cell, &put);
        }
    }
    // The finished matrix, with its two header texts; the reply no longer owns it.
    MatrixHandle Take() {
        // A request that reported no fields still yields a matrix, with one column and the five
        // header rows. The surplus rows then go from the bottom up: with 10 data rows row_ is 15,
        // and rows 69 down to 16 are deleted.
        if (m_ == MatrixHandle{}) Fields({});
        while (room_ > row_) Check(MatrixDeleteRow(m_, room_--));
        if (!query_.empty()) SetText(m_, 1, 1, query_);
        if (!note_.empty()) SetText(m_, 2, 1, note_);
        MatrixDetach(m_);
        MatrixHandle out = m_;
        // Without this the destructor would destroy the matrix just handed to the caller.
        m_ = MatrixHandle{};
        return out;
    }
    // True from the first Fields until Take, and so tells whether there is anything to hand over
    // beside an error status.
    bool Started() const { return m_ != MatrixHandle{}; }

private:
    MatrixHandle m_{};
    std::string query_, note_;
    // The context that ConvertCell passes back to its callback. The function named Cell does not
    // hide the type in Cell::Kind, as a name before :: is looked up among types and namespaces
    // only.
    struct Put {
        MatrixHandle m;
        std::int32_t row, column;
        static void Cell(void* self, Cell::Kind kind, std::string_view text, double number) {
            auto* p = static_cast<Put*>(self);
            SetCell(p->m, p->row, p->column, kind, text, number);
        }
    };

    std::vector<int> types_;
    std::int32_t row_ = 5, room_ = 5;
};

// Row 1 gives the charset in column 3; each row below gives a level from columns 2 to 5. Cells
// that are not texts read as empty strings, and a matrix of one row gives no levels.
ConnectionSpec ReadConnection(MatrixHandle m) {
    MatrixGrid g(m);
    ConnectionSpec spec;
    auto text = [&](int r, int c) {
        Cell cell = g.At(r, c);
        return cell.kind == Cell::Kind::kText ? cell.text : std::string();
    };
    spec.charset = text(1, 3);
    for (int r = 2; r <= g.Rows(); ++r)
        spec.levels.push_back({text(r, 2), text(r, 3), text(r, 4), text(r, 5)});
    return spec;
}

// Compares without regard to ASCII case; '*' stands for any run of characters, also none, and '?'
// for exactly one.
bool Match(const char* p, const char* n) {
    for (;; ++p, ++n) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            // Tries the rest of the pattern at each remaining position. For "a*c" and "ABC" the
            // rest "c" fails at "BC" and fits at "C". The empty end needs no try: the rest begins
            // with a character that must be matched.
            for (; *n; ++n)
                if (Match(p, n)) return true;
            return false;
        }
        if (!*p) return !*n;
        if (!*n) return false;
        char a = *p, b = *n;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != '?' && a != b) return false;
    }
}

}  // namespace

}  // namespace merok::qrlmq

using namespace merok::qrlmq;

extern "C" {

std::uint16_t QrlMqInit(std::uint32_t* handle, std::uint32_t* second) {
    if (second) *second = 0;
    if (handle) *handle = 0;
    if (!handle) return kQrlMqBadArgument;
    try {
        // With the error code a failure does not throw but gives an empty base. The directory is
        // taken once, so a later change of the current directory does not alter the session's
        // base.
        std::error_code ec;
        std::string base = std::filesystem::current_path(ec).string();
        Sessions& s = AllSessions();
        std::lock_guard g(s.lock);
        *handle = s.table.Add(std::make_unique<Session>(base));
        return 0;
    } catch (...) {
        return kQrlMqBadArgument;
    }
}

std::uint16_t QrlMqTerm(std::uint32_t handle, char* message) {
    CopyMessage(message, "");
    // Declared before the guard on its lock, and so destroyed after it: the mutex is released
    // before the session that holds it goes away. Removing under the table lock but closing
    // outside it keeps other sessions from waiting on the connections.
    std::unique_ptr<Session> gone;
    {
        Sessions& s = AllSessions();
        std::lock_guard g(s.lock);
        gone = s.table.Remove(handle);
    }
    if (!gone) {
        CopyMessage(message, "no such query session");
        return kQrlMqBadArgument;
    }
    std::lock_guard g(gone->lock);
    gone->engine.CloseAll();
    return 0;
}

std::uint16_t QrlMqExecute(std::uint32_t handle, MatrixHandle connection, MatrixHandle request,
                           MatrixHandle* result, char* message) {
    // Emptied first, so that each failing path below leaves the caller with no matrix.
    if (result) *result = MatrixHandle{};
    CopyMessage(message, "");
    Session* session = FindSession(handle);
    if (!session || !result || request == MatrixHandle{} || connection == MatrixHandle{}) {
        CopyMessage(message, !session ? "no such query session" : "a request needs its matrices");
        return kQrlMqBadArgument;
    }
    try {
        std::lock_guard g(session->lock);
        ConnectionSpec spec = ReadConnection(connection);
        MatrixGrid grid(request);
        // Owns the matrix until Take, so a failure or an exception midway destroys the partial
        // result.
        MatrixReply reply;
        std::string text;
        // A kStatusCredentials answer can come with a result, which is handed over although the
        // status is not 0.
        std::uint16_t status = session->engine.Execute(spec, grid, reply, text);
        if (status == 0 || (status == kStatusCredentials && reply.Started()))
            *result = reply.Take();
        // Needs a success that used the password; otherwise the cells stay as they were. Level r -
        // 2 belongs to row r, so two levels mean rows 2 and 3, and cells that held no password are
        // not written.
        if (status == 0 && session->engine.UsedPassword()) {
            // The open connection holds what it needs: the matrix keeps no password.
            for (int r = 2; r <= 4 && r <= static_cast<int>(spec.levels.size()) + 1; ++r)
                if (!spec.levels[static_cast<std::size_t>(r - 2)].password.empty())
                    MatrixSetCell(connection, r, 5, kMatrixString, "", 0);
        }
        CopyMessage(message, text);
        return status;
    } catch (const RequestError& e) {
        CopyMessage(message, e.what());
        return e.status();
    } catch (...) {
        CopyMessage(message, "the request could not be run");
        return kQrlMqMatrix;
    }
}

// The record is filled before the size is read, so after a failure it has no rows and
// QrlMqReadCell refuses every position. The five header rows are not counted: a matrix of 8 rows
// gives 3.
std::uint16_t QrlMqPrepareRead(QrlMqReadRecord* record, MatrixHandle result) {
    if (!record) return kQrlMqBadArgument;
    *record = {result, 0, 0};
    std::int32_t rows = 0, columns = 0;
    if (MatrixGetSize(result, nullptr, &rows, &columns) != kMatrixOk) return kQrlMqMatrix;
    record->rows = std::max(0, rows - 5);
    record->columns = columns;
    return 0;
}

std::uint16_t QrlMqReadCell(const QrlMqReadRecord* record, HeapHandle heap, std::int32_t row,
                            std::int32_t column, char** out) {
    if (out) *out = nullptr;
    if (!record || !out || row < 1 || row > record->rows || column < 1 || column > record->columns)
        return kQrlMqBadArgument;
    try {
        // Data row 1 is matrix row 6, below the header rows.
        Cell c = MatrixGrid(record->result).At(row + 5, column);
        std::string text =
            c.kind == Cell::Kind::kText || c.kind == Cell::Kind::kBytes ? c.text : "";
        // Converted to an integer first, so that 42 reads "42" and not "42.000000".
        if (c.kind == Cell::Kind::kLong) text = std::to_string(static_cast<long long>(c.number));
        // The block size is a 16-bit number: 65534 bytes and the closing zero make 65535, the
        // largest it can hold.
        if (text.size() > 65534) text.resize(65534);
        auto* block =
            static_cast<char*>(LangHeapAlloc(heap, static_cast<std::uint16_t>(text.size() + 1)));
        if (!block) return kQrlMqMatrix;
        std::memcpy(block, text.c_str(), text.size() + 1);
        *out = block;
        return 0;
    } catch (...) {
        return kQrlMqMatrix;
    }
}

// Gives 0 for a usable name and 1 otherwise, a null name included; QrlMqMatchName goes the other
// way, with 1 for a match.
std::int16_t QrlMqCheckName(std::uint32_t, const char* name) {
    return name && IsIdentifier(name) ? 0 : 1;
}

// Gives the formula's type code, or 11 for a refusal with the reason in buffer, which must hold
// kQrlMqMessageSize bytes. A null formula gives 11 without a reason, and a null or empty column
// skips the test for a formula that names itself.
std::int16_t QrlMqCheckFormula(void*, std::uint32_t, const char* formula, const char* column,
                               char* buffer) {
    CopyMessage(buffer, "");
    if (!formula) return 11;
    try {
        auto e = ParseFormula(formula);
        if (column && *column && FormulaNames(*e, column)) {
            CopyMessage(buffer, "the formula names its own column");
            return 11;
        }
        return static_cast<std::int16_t>(FormulaType(*e));
    } catch (const std::exception& e) {
        CopyMessage(buffer, e.what());
        return 11;
    }
}

std::int16_t QrlMqMatchName(const char* pattern, const char* name) {
    return pattern && name && Match(pattern, name) ? 1 : 0;
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ModuleExport;
    // Static because the definition and the loader keep pointers to it after the call. The casts
    // drop the signatures, so a changed parameter list is not noticed here and must be matched by
    // those who call through the ordinal.
    static const ModuleExport kExports[] = {
        {1, "QrlMqInit", reinterpret_cast<void*>(&QrlMqInit)},
        {2, "QrlMqTerm", reinterpret_cast<void*>(&QrlMqTerm)},
        {3, "QrlMqExecute", reinterpret_cast<void*>(&QrlMqExecute)},
        {11, "QrlMqReadCell", reinterpret_cast<void*>(&QrlMqReadCell)},
        {15, "QrlMqPrepareRead", reinterpret_cast<void*>(&QrlMqPrepareRead)},
        {24, "QrlMqCheckName", reinterpret_cast<void*>(&QrlMqCheckName)},
        {25, "QrlMqCheckFormula", reinterpret_cast<void*>(&QrlMqCheckFormula)},
        {26, "QrlMqMatchName", reinterpret_cast<void*>(&QrlMqMatchName)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLMQ", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
