// Refreshing the current application's connection definitions from the platform's own
// connection database: documents of form "Connection" whose names the registry knows give
// their levels' values and the ID and password needs of the server and database levels.
#include <cstring>
#include <string>
#include <strings.h>

#include "dataobject/connection_registry.h"
#include "platform/kernel/profile.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::grid {
namespace {

// The order is a contract with Refresh, which reads cells by index: 1, 2 and 5 are level values, 3
// and 4 the server's needs, 6 and 7 the database's. RefreshRequest sends the names in the same
// order.
constexpr const char* kFields[] = {"ConnectName", "Model",      "Server",
                                   "ServerID",    "ServerPW",   "Database",
                                   "DatabaseID",  "DatabasePW", "CharSet"};

// "[Mail]" names the mail server of the platform's INI file when it gives one.
std::string ServerName(const char* server) {
    // A null or empty name means "[Local]". Without an INI file or a MailServer entry, "[Mail]" is
    // passed on unchanged.
    const std::string given = server ? server : "";
    if (given.empty() || given == "[Local]") return "[Local]";
    if (given != "[Mail]") return given;
    char path[512] = "";
    if (!UtilSearchFile(0, "DRAVI.INI", path, sizeof path)) return given;
    char mail[257] = "";
    kernel::GetPrivateProfileString("Dravi", "MailServer", "", mail, sizeof mail, path);
    return *mail ? std::string(mail) : given;
}

std::uint16_t Store(MatrixHandle m, std::int32_t row, std::int32_t column, const std::string& text) {
    return MatrixStoreCell(m, row, column, kMatrixString, text.data(),
                           static_cast<std::int32_t>(text.size()));
}

// Builds the SELECT: row 1 has the verb, rows 2 to 7 a keyword each, with the form in row 3 and
// the nine fields in row 4. A null handle means failure, and a half-filled matrix is destroyed
// first.
MatrixHandle RefreshRequest() {
    MatrixHandle m{};
    if (MatrixCreate(2, 7, 10, -1, -1, &m) != 0) return MatrixHandle{};
    const std::int32_t one = 1;
    std::uint16_t status = Store(m, 1, 1, "SELECT");
    if (status == 0) status = MatrixStoreCell(m, 1, 2, kMatrixLong, &one, 4);
    static const char* const kRows[] = {"options", "table", "columns", "attributes", "join",
                                        "where"};
    // Keyword r goes to row r + 2, so "options" lands in row 2 and "where" in row 7. The status
    // test in each loop stops at the first failure.
    for (std::int32_t r = 0; status == 0 && r < 6; ++r) status = Store(m, r + 2, 1, kRows[r]);
    if (status == 0) status = Store(m, 3, 2, "Connection");
    if (status == 0) status = Store(m, 3, 3, "Form");
    // Column 1 holds the keyword, so the fields take columns 2 to 10.
    for (std::int32_t c = 0; status == 0 && c < 9; ++c) status = Store(m, 4, c + 2, kFields[c]);
    if (status == 0) status = Store(m, 7, 10, "");  // the request's full size
    if (status != 0) {
        MatrixDestroy(m);
        return MatrixHandle{};
    }
    return m;
}

// YES sets the bit, NO clears it, anything else leaves it.
std::uint16_t Need(std::uint16_t flags, const std::string& text, std::uint16_t bit) {
    if (strcasecmp(text.c_str(), "YES") == 0) return static_cast<std::uint16_t>(flags | bit);
    if (strcasecmp(text.c_str(), "NO") == 0) return static_cast<std::uint16_t>(flags & ~bit);
    return flags;
}

// Applies the rows one by one through DBREGSETCONNDEF, so a failure ends the run with the earlier
// rows already changed.
std::uint16_t Refresh(MatrixHandle result, HeapHandle heap) {
    QrlMqReadRecord record{};
    if (const std::uint16_t status = QrlMqPrepareRead(&record, result)) return status;
    ConnectionRegistry* registry = nullptr;
    // Locator 1 is the current application, the same registry that DBREGSETCONNDEF looks up
    // itself.
    if (const std::int16_t status = FindRegistry(&registry, 1, nullptr))
        return static_cast<std::uint16_t>(status);
    for (std::int32_t row = 1; row <= record.rows; ++row) {
        std::string cells[9];
        for (std::int32_t c = 0; c < 9; ++c) {
            char* text = nullptr;
            if (const std::uint16_t status = QrlMqReadCell(&record, heap, row, c + 1, &text))
                return status;
            cells[c] = text ? text : "";
            // The text is copied into cells before its block is freed.
            if (text) QLFREE(text);
        }
        const std::string name = cells[0].substr(0, 65);
        ConnectionEntry* entry = nullptr;
        // Documents whose name has no entry are passed over; no entry is created here.
        if (FindConnection(registry, name.c_str(), &entry) != 0) continue;
        // Starts from the current definition, so an empty field in the document keeps the present
        // value. This matters because DBREGSETCONNDEF refuses empty values.
        std::string values[3];
        for (std::int32_t level = 1; level <= 3; ++level)
            MatrixText(entry->definition, level + 1, 3, values[level - 1]);
        std::string flags2_text, flags3_text;
        MatrixText(entry->definition, 3, 6, flags2_text);
        MatrixText(entry->definition, 4, 6, flags3_text);
        if (!cells[1].empty()) values[0] = cells[1];
        if (!cells[2].empty()) values[1] = cells[2];
        if (!cells[5].empty()) values[2] = cells[5];
        // Server flags are in row 3 and database flags in row 4. With stored text "11" the value
        // is 3; a ServerID of "NO" and an empty ServerPW leave 2, the password alone.
        std::uint16_t flags2 = FlagsValue(flags2_text), flags3 = FlagsValue(flags3_text);
        flags2 = Need(Need(flags2, cells[3], 1), cells[4], 2);
        flags3 = Need(Need(flags3, cells[6], 1), cells[7], 2);
        if (const std::int16_t status =
                DBREGSETCONNDEF(name.c_str(), values[0].c_str(), values[1].c_str(), flags2,
                                values[2].c_str(), flags3))
            return static_cast<std::uint16_t>(status);
    }
    return 0;
}

}  // namespace
}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// Connects to the database with a temporary matrix, runs the SELECT and hands the result to
// Refresh. A null or empty database name falls back to "JORCONN.QDF".
std::uint16_t DBSETCONNECTIONSFROMDRAVI(const char* server, const char* database) {
    const std::string base = database && *database ? database : "JORCONN.QDF";
    MatrixHandle connection{};
    // Row 1 is the "Connect" row, and rows 2 to 4 get kind and value in columns 2 and 3, the
    // layout the registry's live matrices use.
    std::uint16_t status = MatrixCreate(0, 4, 3, -1, -1, &connection);
    const std::int32_t zero = 0;
    if (status == 0) status = Store(connection, 1, 1, "Connect");
    if (status == 0) status = MatrixStoreCell(connection, 1, 2, kMatrixLong, &zero, 4);
    const std::string levels[3][2] = {
        {"Model", "Dravi"}, {"Server", ServerName(server)}, {"Database", base}};
    for (std::int32_t l = 0; status == 0 && l < 3; ++l) {
        status = Store(connection, l + 2, 2, levels[l][0]);
        if (status == 0) status = Store(connection, l + 2, 3, levels[l][1]);
    }
    // Built even when the connection matrix failed; the cleanup below destroys it in either case.
    MatrixHandle request = RefreshRequest();
    if (status == 0 && request == MatrixHandle{}) status = kMatrixNoMemory;
    MatrixHandle result{};
    char message[kQrlMqMessageSize] = "";
    if (status == 0) status = RunRequest(connection, request, &result, message);
    HeapHandle heap = 0;
    if (status == 0 && result != MatrixHandle{}) {
        // This heap holds the cell texts while Refresh reads them, and goes as soon as it returns.
        status = static_cast<std::uint16_t>(QLCREATENAMEDHEAP(0, "QLALIAS", &heap));
        if (status == 0) status = Refresh(result, heap);
        if (heap) QLDESTROYHEAP(heap);
    }
    MatrixDestroy(result);
    MatrixDestroy(request);
    MatrixDestroy(connection);
    if (status == kRegDialogFailed) return 0;
    if (status != 0) {
        std::uint16_t answer = 0;
        LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagMessage, 4005, status, "", &answer);
    }
    return status;
}

}  // extern "C"
