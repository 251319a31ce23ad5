// Recording device contexts, for tests that check call sequences: every drawing and state
// call on such a context appends a line of its name and arguments ("LineTo(10,20)",
// "SetTextColor(0xff)", handles as "#" and their hexadecimal value) and then acts as usual.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

// A memory context over a white colour bitmap of its own (deleted with the context), logging.
HDC CreateRecordingDC(int width, int height);
// Starts or stops logging on any context; the log is kept while it is stopped.
BOOL RecordCalls(HDC hdc, bool on);
std::vector<std::string> RecordedCalls(HDC hdc);
void ClearRecordedCalls(HDC hdc);

}  // namespace merok::gdi
