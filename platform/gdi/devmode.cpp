/*
 * Moves printer device modes between their packed bytes and the DevMode record, and works out the
 * page a mode describes. Reading accepts the 64-byte Windows 3.0 part as well as the 68-byte
 * layout, while writing produces only the longer one, followed by the driver's own bytes. The
 * paper table backs the lookups, and PageExtent starts from it before applying the mode's own
 * sizes and orientation.
 */
#include "platform/gdi/devmode.h"

#include <algorithm>
#include <cstring>

#include "merok/bytes.h"

namespace merok::gdi {

namespace {

// dmSize of a Windows 3.0 device mode: the part up to dmDuplex.
constexpr std::size_t kDevModeSize30 = 64;

constexpr PaperInfo kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794, "Letter 8 1/2 x 11 in"},
    {DMPAPER_LEGAL, 2159, 3556, "Legal 8 1/2 x 14 in"},
    {DMPAPER_EXECUTIVE, 1842, 2667, "Executive 7 1/4 x 10 1/2 in"},
    {DMPAPER_A3, 2970, 4200, "A3 297 x 420 mm"},
    {DMPAPER_A4, 2100, 2970, "A4 210 x 297 mm"},
    {DMPAPER_A5, 1480, 2100, "A5 148 x 210 mm"},
    {DMPAPER_B5, 1820, 2570, "B5 182 x 257 mm"},
    {DMPAPER_USER, 0, 0, "User Defined Size"},
};

}  // namespace

std::optional<DevMode> ReadDevMode(std::span<const BYTE> bytes) {
    try {
        ByteReader r(bytes);
        DevMode m;
        m.device_name = r.fixed_str(kDevModeDeviceName);
        m.spec_version = r.u16();
        m.driver_version = r.u16();
        m.size = r.u16();
        m.driver_extra = r.u16();
        // The claimed length is checked before the settings are read: dmSize 68 with 10 extra
        // bytes needs at least 78 bytes, and surplus bytes are ignored.
        if (m.size < kDevModeSize30 || bytes.size() < std::size_t{m.size} + m.driver_extra)
            return std::nullopt;
        m.fields = r.u32();
        m.orientation = r.i16();
        m.paper_size = r.i16();
        m.paper_length = r.i16();
        m.paper_width = r.i16();
        m.scale = r.i16();
        m.copies = r.i16();
        m.default_source = r.i16();
        m.print_quality = r.i16();
        m.color = r.i16();
        m.duplex = r.i16();
        // A 64-byte mode ends after dmDuplex, so the last two settings keep the defaults of
        // DevMode.
        if (m.size >= kDevModeSize) {
            m.y_resolution = r.i16();
            m.tt_option = r.i16();
        }
        // Driver data begins at dmSize, which may lie beyond the fields read here, so seeking
        // there skips public fields this record doesn't hold.
        r.seek(m.size);
        auto extra = r.bytes(m.driver_extra);
        m.extra.assign(extra.begin(), extra.end());
        // Records of the older layout are kept in ours.
        m.size = kDevModeSize;
        return m;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

// The two lengths sit at offsets 36 and 38, so a non-null pointer must lead to at least 40
// readable bytes, and then to as many as those lengths add up to.
std::optional<DevMode> ReadDevMode(const BYTE* bytes) {
    if (!bytes) return std::nullopt;
    const std::size_t size = load_u16(bytes + kDevModeDeviceName + 4);
    const std::size_t extra = load_u16(bytes + kDevModeDeviceName + 6);
    return ReadDevMode(std::span<const BYTE>(bytes, size + extra));
}

std::vector<BYTE> WriteDevMode(const DevMode& m) {
    ByteWriter w;
    // Cutting the name to 31 bytes leaves room for the NUL in the 32-byte field.
    w.fixed_str(m.device_name.substr(0, kDevModeDeviceName - 1), kDevModeDeviceName);
    w.u16(m.spec_version).u16(m.driver_version).u16(static_cast<WORD>(kDevModeSize));
    // The length written comes from the extra vector, not from driver_extra, so it matches the
    // bytes appended below.
    w.u16(static_cast<WORD>(m.extra.size())).u32(m.fields);
    for (short v :
         {m.orientation, m.paper_size, m.paper_length, m.paper_width, m.scale, m.copies,
          m.default_source, m.print_quality, m.color, m.duplex, m.y_resolution, m.tt_option})
        w.i16(v);
    w.bytes(m.extra);
    return w.take();
}

std::span<const PaperInfo> KnownPapers() {
    return kPapers;
}

const PaperInfo* FindPaper(short number) {
    for (const PaperInfo& p : kPapers)
        if (p.number == number) return &p;
    return nullptr;
}

// Explicit sizes replace the table's one side at a time, and only when the field bit is set and
// the value is positive. The turn comes last, so those sizes are taken as portrait: A4 landscape
// goes from 2100 x 2970 to 2970 x 2100.
PaperExtent PageExtent(const DevMode& m) {
    PaperExtent e{kPapers[0].width, kPapers[0].length};
    const PaperInfo* paper = FindPaper(m.paper_size);
    if (paper && paper->number != DMPAPER_USER) e = {paper->width, paper->length};
    if ((m.fields & DM_PAPERWIDTH) && m.paper_width > 0) e.width = m.paper_width;
    if ((m.fields & DM_PAPERLENGTH) && m.paper_length > 0) e.length = m.paper_length;
    if (m.orientation == DMORIENT_LANDSCAPE) std::swap(e.width, e.length);
    return e;
}

}  // namespace merok::gdi
