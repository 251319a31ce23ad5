/*
 * Describes each file statement and file function in one row and serves the rows in two ways: the
 * name and routine straight from Rows, the descriptors and argument words from a DescriptorTable
 * built out of them. The position of a row is its sub-operation number. Both tables are made on
 * first use and live to the end of the program, so the views handed out stay valid.
 */
#include "script/core/file_op_table.h"

#include <array>
#include <vector>

#include "script/core/file_routines.h"

namespace merok::script {

namespace {

// Argument words as in the BuiltinTable: 0x08 in the high byte for a value, 0 for a variable
// the statement reads or writes in place.
constexpr std::uint16_t I = 0x0800 | ArgInteger, L = 0x0800 | ArgLong, T = 0x0800 | ArgString,
                        O = kArgOptional, VT = T | kArgVariantOrString, Target = ArgVariant;

struct Row {
    const char* name;
    std::uint8_t flags;
    std::vector<std::uint16_t> words;  // a function's result word first, then the arguments
    FileProc routine;
};

// With this flag the first word of a row is the result: LOF with {L, I} returns a Long and takes
// one Integer, while the SEEK statement with {I, L} takes two arguments.
constexpr std::uint8_t F = kBuiltinHasResult;

// A row put in or moved renumbers those after it, which must then agree with FileSubOp and
// kFileOpEntries. Names are not unique: SEEK is row 9 as a statement and row 30 as a function.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"OPEN", 0, {T, I, I, I | O}, FileOpen},
        {"CLOSE", 0, {I | O}, FileClose},
        {"RESET", 0, {}, FileReset},
        {"PRINT", 0, {}, FilePrintLine},
        {"PRINT", 0, {}, FilePrint},
        {"WRITE", 0, {}, FileWrite},
        {"PUT", 0, {I, L | O, Target}, FilePut},
        {"WIDTH", 0, {I, I}, FileWidth},
        {"FILECOPY", 0, {T, T}, FileCopy},
        {"SEEK", 0, {I, L}, FileSeekStatement},
        {"CHDIR", 0, {T}, FileChDir},
        {"CHDRIVE", 0, {T}, FileChDrive},
        {"MKDIR", 0, {T}, FileMkDir},
        {"RMDIR", 0, {T}, FileRmDir},
        {"KILL", 0, {T}, FileKill},
        {"LOCK", 0, {I, L, L}, FileLock},
        {"UNLOCK", 0, {I, L, L}, FileUnlock},
        {"NAME", 0, {T, T}, FileName},
        {"GET", 0, {I, L | O, Target}, FileGet},
        {"INPUT", 0, {}, FileInputStatement},
        {"LINE INPUT", 0, {I, Target}, FileLineInput},
        {"SETFILEATTR", 0, {T, I}, FileSetAttr},
        {"EOF", F, {I, I}, FileEof},
        {"FILEATTR", F, {L, I, I}, FileAttr},
        {"FILEDATETIME", F, {T, T}, FileDateTime},
        {"FILELEN", F, {L, T}, FileLen},
        {"FREEFILE", F, {I}, FileFreeFile},
        {"GETFILEATTR", F, {I, T}, FileGetAttr},
        {"LOC", F, {L, I}, FileLoc},
        {"LOF", F, {L, I}, FileLof},
        {"SEEK", F, {L, I}, FileSeekFunction},
        {"INPUT", F, {VT, L, I}, FileInputBytes},
        {"INPUTB", F, {VT, L, I}, FileInputBytes},
        {"CURDIR", F, {VT, T | O}, FileCurDir},
        {"DIR", F, {VT, T | O, I | O}, FileDir},
    };
    return rows;
}

const DescriptorTable<kFileOpEntries>& Built() {
    static const DescriptorTable<kFileOpEntries> table(Rows());
    return table;
}

}  // namespace

bool FileOpHasItemCount(std::uint8_t subop) {
    return subop == kSubPrintLine || subop == kSubPrint || subop == kSubWrite || subop == kSubInput;
}

std::span<const BuiltinDescriptor, kFileOpEntries> FileOpDescriptors() {
    return Built().descriptors;
}
std::span<const std::uint16_t> FileOpArgPatterns() {
    return Built().words;
}

std::string_view FileOpName(std::uint8_t subop) {
    return subop < Rows().size() ? Rows()[subop].name : "";
}

// A number past the last row gives null, which a caller must test before the call.
FileProc FileOpRoutine(std::uint8_t subop) {
    return subop < Rows().size() ? Rows()[subop].routine : nullptr;
}

}  // namespace merok::script
