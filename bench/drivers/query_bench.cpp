// query_bench [-p] [-t] model server database user table: runs one SELECT of the eight
// columns id, a, b, c, d, e, f, g of the table through the query engine (QrlMqExecute) into a
// result matrix. Prints the number of rows and the sum of the ids; with -p every row as
// sqlite3 -batch and psql -At print them ("|" between the cells, dates ISO); with -t the time
// of the request and the peak memory on standard error.
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/string_matrix.h"
#include "platform/outside/qrlmq/qrlmq.h"

namespace {

void Print(MatrixHandle m, std::int32_t rows, std::int32_t columns) {
    std::string line;
    char buf[64];
    for (std::int32_t r = 6; r <= rows; ++r) {
        line.clear();
        for (std::int32_t c = 1; c <= columns; ++c) {
            if (c > 1) line += '|';
            std::uint16_t type = 0;
            std::int32_t length = 0;
            MatrixGetCellInfo(m, r, c, &type, &length);
            if (length < 0) continue;
            if (type == kMatrixDouble) {
                double v = 0;
                MatrixGetCell(m, r, c, &v, 8, kMatrixDouble, nullptr);
                auto res = std::to_chars(buf, buf + sizeof buf, v);
                line.append(buf, res.ptr);
            } else if (type == kMatrixDate) {
                MatrixGetCell(m, r, c, buf, sizeof buf, kMatrixString, nullptr);
                line.append(buf, 4).append("-").append(buf + 4, 2).append("-").append(buf + 6, 2);
            } else {
                std::string text(static_cast<std::size_t>(std::max(length, 63)) + 1, '\0');
                MatrixGetCell(m, r, c, text.data(), static_cast<std::int32_t>(text.size()),
                              kMatrixString, nullptr);
                line.append(text.c_str());
            }
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool print = false, timing = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-p")) print = true;
        if (!std::strcmp(argv[i], "-t")) timing = true;
    }
    if (argc - i != 5) {
        std::fprintf(stderr, "usage: query_bench [-p] [-t] model server database user table\n");
        return 2;
    }
    std::string model = argv[i], server = argv[i + 1], database = argv[i + 2], user = argv[i + 3],
                table = argv[i + 4];
    std::uint32_t session = 0;
    if (QrlMqInit(&session, nullptr)) return 1;
    MatrixHandle connection = MatrixOfTexts(2, {{"Connect", "", ""},
                                    {"", "Model", model},
                                    {"", "Server", server},
                                    {"", "Database", database, user}});
    MatrixHandle request =
        MatrixOfTexts(2, {{"SELECT"},
              {"OPTIONS"},
              {"TABLE", "{" + table + "}"},
              {"COLUMNS", "{id}", "{a}", "{b}", "{c}", "{d}", "{e}", "{f}", "{g}"},
              {"ATTRIBUTES"},
              {"JOIN"},
              {"WHERE"}});
    MatrixHandle result{};
    char message[kQrlMqMessageSize];
    auto start = std::chrono::steady_clock::now();
    std::uint16_t status = QrlMqExecute(session, connection, request, &result, message);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status) {
        std::fprintf(stderr, "QrlMqExecute %u: %s\n", status, message);
        return 1;
    }
    std::int32_t rows = 0, columns = 0;
    MatrixGetSize(result, nullptr, &rows, &columns);
    if (print) {
        Print(result, rows, columns);
    } else {
        double sum = 0;
        for (std::int32_t r = 6; r <= rows; ++r) {
            std::int32_t v = 0;
            MatrixGetCell(result, r, 1, &v, 4, kMatrixLong, nullptr);
            sum += v;
        }
        std::printf("%d rows, ids %.0f\n", rows - 5, sum);
    }
    if (timing) {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::fprintf(stderr, "request %.3f s, peak %ld KiB\n", seconds, u.ru_maxrss);
    }
    MatrixDestroy(result);
    MatrixDestroy(request);
    MatrixDestroy(connection);
    QrlMqTerm(session, message);
    return 0;
}
