// Windows metafiles in memory: a metafile context records the drawing and state calls made on
// it as metafile records instead of drawing; CloseMetaFile turns the recording into a metafile
// that PlayMetaFile draws on any context.
//
// The bytes are the Windows metafile layout: an 18-byte header (type, header size in words 9,
// version 0x0300, whole size in words, object count, largest record in words, 0), then
// records of a u32 size in words, a u16 function number and 16-bit parameters, ending with
// the end record. Metafiles from outside are checked whole before anything is made, and the
// player skips a record it does not know by its size; a record that does not fit ends the play.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/gdi_records.h"
#include "platform/kernel/global_memory.h"

namespace merok::gdi {

using kernel::HGLOBAL;

// Only memory metafiles are made: a file name answers 0.
HDC CreateMetaFile(const char* file);
// Ends the recording context and answers its metafile (0 for a context that is not one).
HMETAFILE CloseMetaFile(HDC hdc);
BOOL DeleteMetaFile(HMETAFILE metafile);
// A copy in memory (file 0); a file name answers 0.
HMETAFILE CopyMetaFile(HMETAFILE metafile, const char* file);
// The metafile's bytes in a new global block; the metafile handle ends with the call, as the
// block now holds the picture. 0 for an unknown handle.
HGLOBAL GetMetaFileBits(HMETAFILE metafile);
// A metafile from a global block of metafile bytes; the block is taken over (freed) when the
// metafile is made. 0, and the block left to the caller, for bytes that are no metafile.
HMETAFILE SetMetaFileBits(HGLOBAL block);

// Plays the records on hdc between a SaveDC and a RestoreDC, so the context's state is as it
// was afterwards; the objects the records made are deleted at the end.
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);

// One record as the player sees it: its size in words, the function number and the bytes of
// its parameters.
struct METARECORD {
    DWORD rdSize = 0;
    WORD rdFunction = 0;
    std::span<const std::uint8_t> rdParm;
};
// The objects the records made, by their slot in the metafile.
struct HANDLETABLE {
    std::vector<HGDIOBJ> objectHandle;
};
// Answers 0 to stop the enumeration.
using MFENUMPROC = int (*)(HDC hdc, HANDLETABLE* table, const METARECORD* record, int objects,
                           LPARAM data);
// Calls proc for each record up to the end record, with the state saved and restored as by
// PlayMetaFile; proc may play the record with PlayMetaFileRecord. False when proc stopped it.
BOOL EnumMetaFile(HDC hdc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data);
void PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects);

}  // namespace merok::gdi
