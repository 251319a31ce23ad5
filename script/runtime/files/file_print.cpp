// PRINT # and WRITE #: the items' text, zones, TAB and SPC under the file's width, written
// through the FILE service with a carriage return and line feed ending the line.
#include <string>
#include <vector>

#include "script/core/file_routines.h"
#include "script/core/opcodes.h"
#include "script/runtime/files/file_items.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"

namespace merok::script {

namespace {

// The open file PRINT # and WRITE # may write to.
OpenFile& OutputFile(ScriptSession& s, ValueSlot& number) {
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, number));
    // Two different errors: a RANDOM or BINARY file has the wrong kind of mode for these
    // statements, while an INPUT file is sequential but not open for writing.
    if (f.mode == FileRandom || f.mode == FileBinary) RaiseRunError(kErrIllegalForFileMode);
    if (f.mode == FileInput) RaiseRunError(kErrBadFileMode);
    return f;
}

// The bytes of one PRINT # statement, kept with the file's column.
class PrintLine {
public:
    // Starts at the column the last statement left, so a PRINT # without a line end is continued
    // on the same line. Columns count from 1, and a width of 0 means no limit.
    explicit PrintLine(OpenFile& f) : f_(f), column_(f.column) {}

    void text(std::string_view t) {
        const std::uint16_t w = f_.width;
        // An item that does not fit in the rest of the line starts a new one: with width 10 and
        // column 8, five characters would need 7 + 5 = 12. At column 1 a new line would gain
        // nothing, so a longer item is split below.
        if (w && column_ > 1 && column_ - 1 + t.size() > w) end();
        for (char c : t) {
            put(c);
            if (w && column_ > w) end();
        }
    }
    // With width 20, column 3 is filled up to 14, while column 15 would go to 28 and ends the line
    // instead.
    void comma() {
        const std::uint16_t zone = NextPrintZone(column_);
        if (f_.width && zone > f_.width) return end();
        blanks(zone - column_);
    }
    void tab(std::int32_t n) {
        if (n < 1) n = 1;
        if (f_.width && n > f_.width) {
            // With width 80, TAB(85) means column 5 and TAB(160) column 1; TAB(80) does not get
            // here and stays 80.
            n %= f_.width;
            if (n == 0) n = 1;
        }
        // A column already passed is reached on the next line; end() resets the column, so the
        // count of blanks is never negative.
        if (column_ > n) end();
        blanks(n - column_);
    }
    void spc(std::int32_t n) {
        if (n < 0) n = 0;
        if (f_.width) {
            n %= f_.width;
            const std::int32_t room = f_.width - column_;
            if (n > room) {
                end();
                // The blanks that fill the old line are taken off. With width 20 and column 15,
                // SPC(8) uses up the 6 columns 15 to 20 and puts 2 blanks on the new line.
                n -= room + 1;
            }
        }
        blanks(n);
    }
    void end() {
        // Goes through add, not put, so the two line end characters do not count as columns.
        add("\r\n");
        column_ = 1;
    }
    // The bytes, with the column kept for the file's next PRINT #.
    std::string finish() {
        // Only here does the file learn its new column; a statement that raises an error earlier
        // leaves it as it was.
        f_.column = column_;
        return std::move(bytes_);
    }

private:
    void blanks(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) put(' ');
    }
    void put(char c) {
        add(std::string_view(&c, 1));
        ++column_;
    }
    void add(std::string_view t) {
        // Tested before appending, so the bytes of one statement never exceed the buffer size.
        if (bytes_.size() + t.size() > kOutputBufferSize) RaiseRunError(kErrStringSpace);
        bytes_.append(t);
    }

    OpenFile& f_;
    std::string bytes_;
    std::int32_t column_;
};

void PrintToFile(ScriptThread& t, ValueSlot* a, std::uint8_t count, bool endLine) {
    ScriptSession& s = *t.session;
    OpenFile& f = OutputFile(s, a[0]);
    PrintLine line(f);
    for (std::uint8_t i = 1; i <= count; ++i) {
        const ValueSlot& v = a[i];
        // Commas, TAB and SPC come as slots with types of their own among the items; count leaves
        // out the file number in a[0].
        switch (v.type) {
            case kPrintComma:
                line.comma();
                break;
            case kTabArg:
                line.tab(v.v.i16);
                break;
            case kSpcArg:
                line.spc(v.v.i16);
                break;
            default:
                line.text(PrintItemText(s, v));
                break;
        }
    }
    if (endLine) line.end();
    const std::string bytes = line.finish();
    // The whole statement is written in one go, so an item that raises an error leaves nothing of
    // it in the file.
    WriteFileBytes(f, bytes);
}

}  // namespace

void FilePrintLine(ScriptThread& t, ValueSlot* a, std::uint8_t count) {
    PrintToFile(t, a, count, true);
}
void FilePrint(ScriptThread& t, ValueSlot* a, std::uint8_t count) {
    PrintToFile(t, a, count, false);
}

void FileWrite(ScriptThread& t, ValueSlot* a, std::uint8_t count) {
    ScriptSession& s = *t.session;
    OpenFile& f = OutputFile(s, a[0]);
    // These copies borrow the strings of the stack's slots: no reference is taken here, so none is
    // released.
    const std::vector<ValueSlot> items(a + 1, a + 1 + count);
    const std::string line = WriteLineText(s, items);
    if (line.size() > kOutputBufferSize) RaiseRunError(kErrStringSpace);
    WriteFileBytes(f, line);
    // The line has just ended, so the next PRINT # starts at the left; the file's width plays no
    // part in WRITE #.
    f.column = 1;
}

}  // namespace merok::script
