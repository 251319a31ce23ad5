// A result of 1,000,000 rows of 8 columns in the matrix module: rows added one at a time and every
// cell set (longs, doubles, date-times and texts); then every cell read back in its own type, every
// cell read as text, and the matrix destroyed. Prints the time of each step and the peak resident
// memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/outside/qrlmat/qrlmat.h"

namespace {

// Uses the steady clock, so a change of the system time cannot distort a step.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ends the program at the first failing call, since the times of a partly filled matrix could not
// be compared. The label tells which step failed.
void Check(std::uint16_t status, const char* what) {
    if (status == kMatrixOk) return;
    std::fprintf(stderr, "%s: status %u\n", what, status);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::int32_t rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    constexpr std::int32_t kColumns = 8;
    auto start = std::chrono::steady_clock::now();
    MatrixHandle m{};
    Check(MatrixCreate(3, rows, kColumns, -1, -1, &m), "create");
    Check(MatrixAddColumns(m, 0, kColumns), "columns");
    char text[64];
    for (std::int32_t r = 1; r <= rows; ++r) {
        // Rows are added one by one on purpose of the measurement: the cost of growing the matrix
        // a million times is part of the fill time.
        Check(MatrixAddRows(m, 0, 1), "row");
        std::int32_t id = r;
        // The stamp moves on by one second per row, as a day is 86400 seconds: row 86400 gives
        // 45293.0. Dividing by r is sound because rows count from 1.
        double amount = r * 0.25, stamp = 45292.0 + r / 86400.0, ratio = 1.0 / r;
        std::int32_t quantity = r % 1000;
        Check(MatrixSetCell(m, r, 1, kMatrixLong, &id, 4), "set");
        Check(MatrixSetCell(m, r, 2, kMatrixDouble, &amount, 8), "set");
        Check(MatrixSetCell(m, r, 3, kMatrixDateTime, &stamp, 8), "set");
        int n = std::snprintf(text, sizeof text, "Customer %d", r);
        Check(MatrixSetCell(m, r, 4, kMatrixString, text, n), "set");
        n = std::snprintf(text, sizeof text, "%d Long Street, Springfield", r);
        Check(MatrixSetCell(m, r, 5, kMatrixString, text, n), "set");
        Check(MatrixSetCell(m, r, 6, kMatrixLong, &quantity, 4), "set");
        Check(MatrixSetCell(m, r, 7, kMatrixDouble, &ratio, 8), "set");
        // Alternates a 4-letter and a 6-letter text, so neighbouring rows differ in length; no
        // length is passed here, unlike for the texts above.
        Check(MatrixSetCell(m, r, 8, kMatrixString, r % 2 ? "open" : "closed", 0), "set");
    }
    double fill = Seconds(start);

    start = std::chrono::steady_clock::now();
    double sum = 0;
    char buffer[64];
    for (std::int32_t r = 1; r <= rows; ++r) {
        for (std::int32_t c = 1; c <= kColumns; ++c) {
            std::int32_t length = 0;
            Check(MatrixGetCell(m, r, c, buffer, sizeof buffer, 0, &length), "get");
            // Adding up the lengths and printing the sum gives both reading loops a visible
            // result, which can be compared between runs with the same row count.
            sum += length;
        }
    }
    double read = Seconds(start);

    start = std::chrono::steady_clock::now();
    for (std::int32_t r = 1; r <= rows; ++r) {
        for (std::int32_t c = 1; c <= kColumns; ++c) {
            std::int32_t length = 0;
            // The one difference from the loop above is the requested type, so the gap between
            // both times is the cost of turning numbers and dates into text.
            Check(MatrixGetCell(m, r, c, buffer, sizeof buffer, kMatrixString, &length), "text");
            sum += length;
        }
    }
    double as_text = Seconds(start);

    start = std::chrono::steady_clock::now();
    Check(MatrixDestroy(m), "destroy");
    double destroy = Seconds(start);

    rusage usage{};
    // The kernel keeps the highest value of the whole process, so asking after the destroy still
    // gives the peak of the filled matrix. Linux counts it in KiB, hence the division by 1024 for
    // MiB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d columns %d (checksum %.0f)\n", rows, kColumns, sum);
    std::printf("fill %.3f s  read %.3f s  read as text %.3f s  destroy %.3f s  peak %.1f MiB\n",
                fill, read, as_text, destroy, usage.ru_maxrss / 1024.0);
    return 0;
}
