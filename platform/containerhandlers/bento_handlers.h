// The handler package JORBH01: the session and file handlers that the container library is
// given, and the stack of error targets to which container errors are reported.
//
// An error target stands where a catch buffer stood: the library's error reaches the target
// installed last, which records it; the code that installed the target tests it after each
// library call and raises its own C++ exception from there.
#pragma once

#include "platform/container/container_manager.h"

#include <cstdint>

extern "C" {

struct BentoErrTarget {
    const char* step;     // the step under way, set by whoever installed the target
    std::int32_t raised;  // nonzero once an error reached this target
    CMErrorNbr code;
    char message[128];  // always NUL-terminated
};

std::uint16_t INITBENTOHANDLERS(std::uint16_t library_module);
void TERMBENTOHANDLERS();
CMHandlerAddr SESSIONROUTINESMETAHANDLER(CMType target_type, const char* operation);
CMHandlerAddr CONTAINERMETAHANDLER(CMType target_type, const char* operation);
// The reference constant of the file handlers of one container file; null on failure. It is
// released when the library closes the file, or at TERMBENTOHANDLERS. The path is a host path.
CMRefCon CREATEREFCONFORMYHANDLERS(CMSession session, const char* path, std::uint32_t,
                                   std::uint32_t);
// Installs the target (null: none) and answers the previous one.
BentoErrTarget* SETBENTOERRJMP(BentoErrTarget* target);
BentoErrTarget* GETBENTOERRJMP();
// The size of the file behind a reference constant; 0 when unknown.
std::uint32_t CONTAINERSIZE_STANDARDHND(CMRefCon file);
}
