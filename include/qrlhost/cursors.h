// QRLHOST custom cursors of screen objects: a cursor record holds either a standard cursor
// code of the outside drawing module or a custom cursor made from a cursor file or a cursor
// DIB, which is stored in container values, copied and destroyed with it.
//
// A cursor DIB is a packed monochrome DIB of 32 x 32 pixels in a block of the default heap:
// the 40-byte header (its height 64, image and mask), two colour entries, the colour image
// and the mask, 4 bytes a row, bottom row first. Files, DIBs and stored cursors come from
// outside: every size is checked against the bytes that are really there.
#pragma once

#include <cstdint>
#include <span>

#include "platform/user/user_types.h"
#include "qrlhost/storage.h"

extern "C" {

struct ScreenObjectRecord;

// The kind of a custom cursor; any other kind is a standard cursor code.
inline constexpr std::int16_t kCursorCustom = -1;
// QLRESTORECUSTOMCURSOR's answer when the DIB's block cannot be allocated.
inline constexpr std::uint32_t kCursorNoMemory = 0xFFFFFFFF;

struct CustomCursor {
    std::int16_t kind;
    merok::user::HCURSOR cursor;
    std::uint8_t* dib;  // default-heap block, or null
    std::int16_t hot_x;
    std::int16_t hot_y;
};

std::uint8_t QLCURSORFROMFILE(const char* path, CustomCursor* record);
// hot_spot: x in the low word, y in the high word.
merok::user::HCURSOR QLCURSORFROMDIB(const void* dib, std::uint32_t hot_spot);
void QLSTORECUSTOMCURSOR(ContainerDataHandle value, CustomCursor* record);
// The cursor handle's value, 0 when the stored cursor cannot be read or made, or
// kCursorNoMemory (the record's kind then 0).
std::uint32_t QLRESTORECUSTOMCURSOR(ContainerDataHandle value, CustomCursor* record);
void QLDESTROYCURSOR(CustomCursor* record);
std::uint8_t QLCOPYCURSOR(ScreenObjectRecord* target_object, CustomCursor* target,
                          CustomCursor* source);
}

namespace merok::host {

// The readers the exports use, for the fuzz targets: a cursor from a ".cur" file's bytes into
// the record (its old custom cursor released), and a cursor from a cursor DIB's bytes.
bool CursorFromFileBytes(std::span<const std::uint8_t> file, CustomCursor* record);
user::HCURSOR CursorFromDibBytes(std::span<const std::uint8_t> dib, std::int16_t hot_x,
                                 std::int16_t hot_y);

}  // namespace merok::host
