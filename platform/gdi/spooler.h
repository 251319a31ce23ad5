// The print spooler's calls on printer contexts: documents and pages, the abort procedure, and
// the printer escapes. A document's output goes to a file: the DOCINFO's output name when it
// gives one; else the printer's port: a port naming an existing directory gets a new file
// there named after the job; a port naming a file gets that file; "FILE:" and device ports
// ("LPT1:") ask for a name through the print-to-file dialog. An existing file is replaced
// only when the user says so; without an answering layer it is never replaced.
//
// Results are the spooler's: positive on success, SP_* on failure. The abort procedure, when
// set, is asked at every EndPage (and by QueryAbort); answering false drops the job and its
// files, and EndPage answers SP_APPABORT.
#pragma once

#include <string>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

inline constexpr int SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4,
                     SP_OUTOFMEMORY = -5;

// Escape codes.
inline constexpr int NEWFRAME = 1, ABORTDOC = 2, QUERYESCSUPPORT = 8, SETABORTPROC = 9,
                     STARTDOC = 10, ENDDOC = 11, GETPHYSPAGESIZE = 12, GETPRINTINGOFFSET = 13,
                     GETSCALINGFACTOR = 14;

struct DOCINFO {
    short cbSize = 10;  // its size in the 16-bit layout
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;  // a file name, or null for the port
};

// Asked with the context and 0 (or a spooler error); false stops the job.
using ABORTPROC = int (*)(HDC dc, int error);

int StartDoc(HDC dc, const DOCINFO* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
// True while the job may go on: the abort procedure's answer (true without one); false once
// the job was stopped.
BOOL QueryAbort(HDC dc, int reserved);

// NEWFRAME, ABORTDOC, QUERYESCSUPPORT (in: the code as an int), SETABORTPROC (in: the
// procedure), STARTDOC (in: the name, count its length), ENDDOC, and into a POINT out:
// GETPHYSPAGESIZE, GETPRINTINGOFFSET and GETSCALINGFACTOR (the exponents, 0 here). 0 for an
// escape that is not supported; the page escapes also work on information contexts.
int Escape(HDC dc, int escape, int count, const void* in, void* out);

// What the window layer gives the spooler: the print-to-file dialog, and the question whether
// an existing output file may be replaced. Both answer false for cancel or no.
struct PrintFileCalls {
    bool (*ask_file)(const char* job, std::string& dos_path) = nullptr;
    bool (*confirm_replace)(const char* dos_path) = nullptr;
};
void SetPrintFileCalls(const PrintFileCalls& calls);

}  // namespace merok::gdi
