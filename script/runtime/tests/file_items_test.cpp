/*
 * Checks the exact text built for written and printed items, the next print zone, and the length
 * and counted reads of an open file. The file functions take their I/O as callables, so lambdas
 * play the file and record or limit what it does.
 */
#include "script/runtime/files/file_items.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script/core/values/date_serial.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

double Serial(int y, int m, int d, int hh, int mm, int ss) {
    double date = 0, time = 0;
    DateSerial(
        {static_cast<std::int16_t>(y), static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)},
        date);
    TimeSerial({static_cast<std::int16_t>(hh), static_cast<std::int16_t>(mm),
                static_cast<std::int16_t>(ss)},
               time);
    // Whole days plus a fraction of a day, which is why Dat(0.5) below is written as noon.
    return date + time;
}

}  // namespace

TEST(FileItems, WriteLineGoldenBytes) {
    DefaultSession s;
    std::vector<ValueSlot> items = {Str(s, "ab"), Int(5), Dat(Serial(1995, 3, 14, 10, 20, 30))};
    EXPECT_EQ(WriteLineText(s, items), "\"ab\",5,#1995-03-14 10:20:30#\r\n");
    // A zero part of a date is left out: no time at midnight, no date for 0.5, and a single # for
    // 0, which has neither. Empty puts nothing between its commas.
    std::vector<ValueSlot> more = {Nul(),
                                   Emp(),
                                   Dat(Serial(1995, 3, 14, 0, 0, 0)),
                                   Dat(0.5),
                                   Dat(0),
                                   Dbl(-2.5),
                                   Str(s, "say \"hi\"")};
    EXPECT_EQ(WriteLineText(s, more), "#NULL#,,#1995-03-14#,#12:00:00#,#,-2.5,\"say \"hi\"\"\r\n");
    for (auto& v : items) ReleaseSlotString(s, v);
    for (auto& v : more) ReleaseSlotString(s, v);
}

TEST(FileItems, PrintItemsAndZones) {
    DefaultSession s;
    EXPECT_EQ(PrintItemText(s, Int(5)) + PrintItemText(s, Int(-5)), " 5 -5 ");
    ValueSlot t = Str(s, "x y");
    EXPECT_EQ(PrintItemText(s, t), "x y");
    ReleaseSlotString(s, t);
    EXPECT_EQ(PrintItemText(s, Emp()), "");
    EXPECT_EQ(PrintItemText(s, Nul()), "#NULL#");
    EXPECT_EQ(PrintItemText(s, Dbl(1.5)), " 1.5 ");
    // Zones are 14 columns wide and the move is strictly forward: 13 goes to 14, but 14 itself
    // goes on to 28.
    struct {
        std::uint16_t from, to;
    } zones[] = {{1, 14}, {13, 14}, {14, 28}, {27, 28}, {28, 42}};
    for (auto& z : zones) EXPECT_EQ(NextPrintZone(z.from), z.to) << z.from;
}

TEST(FileItems, LengthOfTheOpenHandleKeepsThePosition) {
    std::int32_t pos = 10;
    const std::int32_t size = 300;
    std::string calls;
    FileSeek seek = [&](std::int32_t offset, std::uint16_t origin) -> std::uint32_t {
        calls += std::to_string(origin);
        pos = origin == 0 ? offset : origin == 1 ? pos + offset : size + offset;
        return static_cast<std::uint32_t>(pos);
    };
    EXPECT_EQ(LengthOfOpenFile(seek), 300);
    EXPECT_EQ(pos, 10);
    // Origins in call order: 1 reads the current position (10), 2 finds the end (300), 0 goes back
    // to 10.
    EXPECT_EQ(calls, "120");
    // This answer must be taken as an error, not as a huge or negative length.
    FileSeek failing = [](std::int32_t, std::uint16_t) { return 0xFFFFFFFEu; };
    EXPECT_EQ(ErrorOf([&] { LengthOfOpenFile(failing); }), kErrInternal);
}

TEST(FileItems, InputCountOfBytes) {
    // The literal is split because c and d would otherwise be read as more hex digits of the
    // escape.
    const std::string data(
        "ab\x1a"
        "cd",
        5);
    auto reader = [&](std::size_t available) {
        return [&, available](void* buf, std::uint16_t count) -> std::uint16_t {
            const std::size_t n = std::min<std::size_t>(count, available);
            std::memcpy(buf, data.data(), n);
            return static_cast<std::uint16_t>(n);
        };
    };
    EXPECT_EQ(InputFromFile(5, FileBinary, reader(5)), data);  // Ctrl-Z is a byte in BINARY files
    // The Ctrl-Z at index 2 ends an INPUT file, so five bytes cannot be had; the next call's two
    // stop just before it.
    EXPECT_EQ(ErrorOf([&] { InputFromFile(5, FileInput, reader(5)); }), 62);
    EXPECT_EQ(InputFromFile(2, FileInput, reader(5)), "ab");
    EXPECT_EQ(ErrorOf([&] { InputFromFile(5, FileBinary, reader(4)); }), 62);
    EXPECT_EQ(ErrorOf([&] { InputFromFile(1, FileOutput, reader(5)); }), 102);
    EXPECT_EQ(ErrorOf([&] { InputFromFile(65535, FileBinary, reader(5)); }), kErrIllegalCall);
    EXPECT_EQ(InputFromFile(0, FileInput, reader(0)), "");
}
