// EOF, FILEATTR, FREEFILE, LOC, LOF and the SEEK function.
#include "script/core/file_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"
#include "zas_file.h"

namespace merok::script {

namespace {

constexpr char kCtrlZ = 26;
constexpr std::uint32_t kSequentialBlock = 128;  // LOC of a sequential file counts in these

// The functions below write their result over the slot that held the file number, so this has to
// run before a[0] is set.
OpenFile& FileOfArg(ScriptThread& t, ValueSlot& a) {
    return OpenFileOf(*t.session, FileNumberArg(*t.session, a));
}

}  // namespace

void FileEof(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    OpenFile& f = FileOfArg(t, a[0]);
    // Only this code counts as the end; any other answer goes on to the Ctrl-Z test.
    bool end = ZASFMENDOFFILE(FileService(), f.handle) == FM_GENERAL_FAILURE;
    if (!end && f.mode != FileRandom && f.mode != FileBinary) {
        // A sequential file's text ends at a Ctrl-Z.
        const std::uint32_t here = FilePosition(f);
        const std::string next = ReadFileBytes(f, 1);
        // The one-byte look ahead moved the position; without this step EOF would swallow a byte
        // of the next read.
        SeekFile(f, here);
        end = next.size() == 1 && next[0] == kCtrlZ;
    }
    a[0].setInteger(end ? -1 : 0);
}

void FileAttr(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    OpenFile& f = FileOfArg(t, a[0]);
    // Indexed by FileMode: RANDOM (1) gives 4, BINARY (2) 32, INPUT 1, OUTPUT 2, APPEND 8. An open
    // file's mode is never 0, so the first entry only fills the place. A new mode needs an entry
    // here.
    static constexpr std::int32_t kModeCodes[] = {0, 4, 32, 1, 2, 8};
    const std::int16_t what = ArgInteger(*t.session, a[1]);
    if (what == 1)
        a[0].setLong(kModeCodes[f.mode]);
    else if (what == 2)
        a[0].setLong(f.handle);
    else
        RaiseRunError(kErrBadAttribute);
}

// Answers the lowest number with no open file: with 1 and 2 open, 3. Nothing is reserved, so a
// second call before an OPEN gives the same number.
void FileFreeFile(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    FileNumberTable& table = FilesOf(*t.session);
    for (int n = 1; n <= kMaxFileNumber; ++n) {
        if (!table.files[static_cast<std::size_t>(n)]) {
            a[0].setInteger(static_cast<std::int16_t>(n));
            return;
        }
    }
    RaiseRunError(kErrInternal);
}

void FileLoc(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    OpenFile& f = FileOfArg(t, a[0]);
    const std::uint32_t at = FilePosition(f);
    // With records of 100 bytes, position 250 gives 2; in a sequential file, position 300 gives
    // 300 / 128 = 2.
    const std::uint32_t loc = f.mode == FileRandom   ? at / f.record_length
                              : f.mode == FileBinary ? at
                                                     : at / kSequentialBlock;
    a[0].setLong(static_cast<std::int32_t>(loc));
}

void FileLof(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    a[0].setLong(static_cast<std::int32_t>(FileLength(FileOfArg(t, a[0]))));
}

void FileSeekFunction(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    OpenFile& f = FileOfArg(t, a[0]);
    const std::uint32_t at = FilePosition(f);
    // Counts from 1, the reverse of the n - 1 in PUT and GET: with records of 100 bytes, position
    // 250 lies in record 3.
    a[0].setLong(static_cast<std::int32_t>((f.mode == FileRandom ? at / f.record_length : at) + 1));
}

}  // namespace merok::script
