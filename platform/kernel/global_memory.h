// Global memory blocks: numbered blocks of bytes as the system allocates, locks and frees them.
// A block lives until GlobalFree; locking only counts (the bytes never move), so a locked
// block's address stays valid until the block is freed.
#pragma once

#include <cstdint>

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

namespace merok::kernel {

struct GlobalTag {};
using HGLOBAL = Handle<GlobalTag>;

inline constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                      GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of size bytes (zeroed either way); 0 when the table is full.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
// The block's bytes, null for a stale handle; each lock counts.
void* GlobalLock(HGLOBAL block);
// Drops one lock; answers whether locks remain.
BOOL GlobalUnlock(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
// Answers 0 when the block is freed, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace merok::kernel
