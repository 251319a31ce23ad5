// More of the outside utility module QRLUTIL, as the host services' clipboard calls it: the
// shared heap record, rectangle tests, the help context, and the container value I/O that the
// outside object and link writers reach the host services' container through (the host hands
// it over as it starts, as the module imported it).
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "platform/outside/qrlutil/qrlutil.h"

extern "C" {

struct ScreenObjectRecord;
struct ScreenRecord;

// The record of the heap the product's libraries share; its clipboard field holds the script
// clipboard object's record.
struct SharedHeapRecord {
    HeapHandle heap;
    ScreenObjectRecord* clipboard;
};
SharedHeapRecord* UtilGetSharedHeapRecord();

// Boolean: inner lies wholly within outer.
std::uint8_t UtilRectWithin(const merok::kernel::RECT* inner, const merok::kernel::RECT* outer);

// The help context (of QRLHELP); answers the previous one.
std::uint32_t HelpSetContext(std::uint32_t context);

// Reading and writing a container value of the host services: both answer the bytes moved, -1
// on failure.
struct UtilValueIo {
    std::int16_t (*write)(void* value, const void* source, std::uint16_t count);
    std::int16_t (*read)(void* value, void* destination, std::uint16_t count);
};
void UtilSetValueIo(const UtilValueIo& io);
std::int16_t UtilValueWrite(void* value, const void* source, std::uint16_t count);
std::int16_t UtilValueRead(void* value, void* destination, std::uint16_t count);
}
