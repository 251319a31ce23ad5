// The routines of the file sub-operations, defined by the run time's file statements
// (file_op_table.h tells how they are called).
#pragma once

#include <cstdint>

#include "script/core/values/value_slot.h"

namespace merok::script {

struct ScriptThread;

#define MEROK_FILE_OP(name) void File##name(ScriptThread& t, ValueSlot* args, std::uint8_t count);
// file_statements.cpp
MEROK_FILE_OP(Open)
MEROK_FILE_OP(Close)
MEROK_FILE_OP(Reset)
MEROK_FILE_OP(Width)
MEROK_FILE_OP(SeekStatement) MEROK_FILE_OP(Lock) MEROK_FILE_OP(Unlock)
    // file_functions.cpp
    MEROK_FILE_OP(Eof) MEROK_FILE_OP(Attr) MEROK_FILE_OP(FreeFile) MEROK_FILE_OP(Loc)
        MEROK_FILE_OP(Lof) MEROK_FILE_OP(SeekFunction)
    // file_print.cpp
    MEROK_FILE_OP(PrintLine) MEROK_FILE_OP(Print) MEROK_FILE_OP(Write)
    // file_input.cpp
    MEROK_FILE_OP(InputStatement) MEROK_FILE_OP(LineInput) MEROK_FILE_OP(InputBytes)
    // file_records.cpp
    MEROK_FILE_OP(Put) MEROK_FILE_OP(Get)
    // file_directory.cpp
    MEROK_FILE_OP(Copy) MEROK_FILE_OP(ChDir) MEROK_FILE_OP(ChDrive) MEROK_FILE_OP(MkDir)
        MEROK_FILE_OP(RmDir) MEROK_FILE_OP(Kill) MEROK_FILE_OP(Name) MEROK_FILE_OP(SetAttr)
            MEROK_FILE_OP(DateTime) MEROK_FILE_OP(Len) MEROK_FILE_OP(GetAttr) MEROK_FILE_OP(CurDir)
                MEROK_FILE_OP(Dir)
#undef MEROK_FILE_OP

}  // namespace merok::script
