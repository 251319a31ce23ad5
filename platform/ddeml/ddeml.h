// Stand-in for DDEML, as far as the data object uses it: global data handles of a DDE
// conversation, made from bytes, read and freed. Conversations themselves are the outside link
// module's business; no other program is reached.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint32_t HDDEDATA;  // 0: none
typedef std::uint32_t HSZ;

// A data handle holding size bytes from source (null: zeroed) placed at offset, for the item
// and clipboard format. 0 when no memory is left.
HDDEDATA DdeCreateDataHandle(std::uint32_t instance, const void* source, std::uint32_t size,
                             std::uint32_t offset, HSZ item, std::uint16_t format,
                             std::uint16_t command);
// The handle's bytes, writable until DdeUnaccessData; *size (may be null) their count.
std::uint8_t* DdeAccessData(HDDEDATA data, std::uint32_t* size);
int DdeUnaccessData(HDDEDATA data);
// Copies up to max bytes from offset into destination (null: answers the size).
std::uint32_t DdeGetData(HDDEDATA data, void* destination, std::uint32_t max, std::uint32_t offset);
int DdeFreeDataHandle(HDDEDATA data);
// The clipboard format the handle was made for (0 for an unknown handle).
std::uint16_t DdeDataFormat(HDDEDATA data);
}
