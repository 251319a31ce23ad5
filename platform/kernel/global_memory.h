// Global memory blocks: numbered blocks of bytes as the system allocates, locks and frees them.
// A block lives until GlobalFree; locking only counts (the bytes never move), so a locked
// block's address stays valid until the block is freed or reallocated. A block keeps the flags
// it was made with: GMEM_DDESHARE marks a block that may pass to another program (the
// clipboard, DDE); a discarded block keeps its handle with no bytes until it is reallocated.
#pragma once

#include <cstdint>

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

namespace merok::kernel {

struct GlobalTag {};
using HGLOBAL = Handle<GlobalTag>;

inline constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                      GMEM_DISCARDABLE = 0x0100, GMEM_DDESHARE = 0x2000, GMEM_SHARE = GMEM_DDESHARE,
                      GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// Answers of GlobalFlags beside the allocation flags: the lock count in the low byte.
inline constexpr UINT GMEM_DISCARDED = 0x4000, GMEM_LOCKCOUNT = 0x00FF;

// A block of size bytes (zeroed either way); 0 when the table is full.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
// The block's bytes, null for a stale handle; each lock counts.
void* GlobalLock(HGLOBAL block);
// Drops one lock; answers whether locks remain.
BOOL GlobalUnlock(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
// Answers 0 when the block is freed, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
// GMEM_DISCARDABLE, GMEM_DDESHARE and GMEM_DISCARDED as they hold, and the lock count;
// GMEM_INVALID_HANDLE for a stale handle.
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
UINT GlobalFlags(HGLOBAL block);
// Drops the bytes of an unlocked block, keeping its handle; answers the handle, 0 when locked
// or stale.
HGLOBAL GlobalDiscard(HGLOBAL block);
// Resizes the block (new bytes zeroed), also a discarded one; its address may change, so a
// locked block only shrinks. Answers the handle, 0 when it is stale or a locked block would
// grow.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size, UINT flags);

}  // namespace merok::kernel
