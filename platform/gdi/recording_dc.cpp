/*
 * Gives a context a log of its calls: the log belongs to the context's record, and a second
 * pointer, recording, refers to it only while logging is on.
 */
#include "platform/gdi/recording_dc.h"

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/call_log.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace merok::gdi {

HDC CreateRecordingDC(int width, int height) {
    const HDC dc = CreateCompatibleDC(HDC{});
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    DeviceContext* record = LookupDC(dc);
    if (!record || !bitmap || !SelectObject(dc, bitmap)) {
        DeleteDC(dc);
        DeleteObject(bitmap);
        return HDC{};
    }
    record->owned_bitmap = bitmap;
    // The white fill comes before RecordCalls, so a new context starts with an empty log.
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    RecordCalls(dc, true);
    return dc;
}

BOOL RecordCalls(HDC hdc, bool on) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    // The log is created once and kept, so stopping and starting again appends to the earlier
    // lines.
    if (!dc->log) dc->log = std::make_unique<RecordingLog>();
    dc->recording = on ? dc->log.get() : nullptr;
    return kTrue;
}

std::vector<std::string> RecordedCalls(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc && dc->log ? dc->log->calls : std::vector<std::string>{};
}

void ClearRecordedCalls(HDC hdc) {
    if (DeviceContext* dc = LookupDC(hdc); dc && dc->log) dc->log->calls.clear();
}

}  // namespace merok::gdi
