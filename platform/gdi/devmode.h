// The printer device mode (DEVMODE) in its Windows 3.1 layout, as drivers and callers exchange
// it in memory blocks: a 32-byte device name, versions, sizes, the field bits and the
// settings. DevMode is the record in natural types; ReadDevMode and WriteDevMode move it to
// and from the bytes. Also the numbers of the driver interface: the ExtDeviceMode modes, the
// DeviceCapabilities indexes and the paper sizes our drivers know.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

namespace merok::gdi {

using kernel::BYTE;
using kernel::DWORD;
using kernel::WORD;

inline constexpr WORD kDevModeSpecVersion = 0x030A;
inline constexpr std::size_t kDevModeSize = 68;          // the public part, without driver extra
inline constexpr std::size_t kDevModeDeviceName = 32;    // bytes of dmDeviceName, with its NUL
inline constexpr std::size_t kDevModeFieldsOffset = 40;  // where dmFields sits in the bytes

// dmFields bits.
inline constexpr DWORD DM_ORIENTATION = 0x0001, DM_PAPERSIZE = 0x0002, DM_PAPERLENGTH = 0x0004,
                       DM_PAPERWIDTH = 0x0008, DM_SCALE = 0x0010, DM_COPIES = 0x0100,
                       DM_DEFAULTSOURCE = 0x0200, DM_PRINTQUALITY = 0x0400, DM_COLOR = 0x0800,
                       DM_DUPLEX = 0x1000, DM_YRESOLUTION = 0x2000, DM_TTOPTION = 0x4000;

// ExtDeviceMode modes (bits).
inline constexpr WORD DM_UPDATE = 1, DM_COPY = 2, DM_PROMPT = 4, DM_MODIFY = 8;
inline constexpr WORD DM_OUT_DEFAULT = DM_UPDATE, DM_OUT_BUFFER = DM_COPY, DM_IN_PROMPT = DM_PROMPT,
                      DM_IN_BUFFER = DM_MODIFY;

inline constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_EXECUTIVE = 7, DMPAPER_A3 = 8,
                       DMPAPER_A4 = 9, DMPAPER_A5 = 11, DMPAPER_B5 = 13, DMPAPER_USER = 256;
inline constexpr short DMBIN_ONLYONE = 1, DMBIN_MANUAL = 4;
inline constexpr short DMRES_DRAFT = -1, DMRES_LOW = -2, DMRES_MEDIUM = -3, DMRES_HIGH = -4;
inline constexpr short DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2;
inline constexpr short DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3;
inline constexpr short DMTT_DOWNLOAD = 2;

// DeviceCapabilities indexes.
inline constexpr WORD DC_FIELDS = 1, DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_MINEXTENT = 4,
                      DC_MAXEXTENT = 5, DC_BINS = 6, DC_DUPLEX = 7, DC_SIZE = 8, DC_EXTRA = 9,
                      DC_VERSION = 10, DC_DRIVER = 11, DC_BINNAMES = 12, DC_ENUMRESOLUTIONS = 13,
                      DC_FILEDEPENDENCIES = 14, DC_TRUETYPE = 15, DC_PAPERNAMES = 16,
                      DC_ORIENTATION = 17, DC_COPIES = 18;
inline constexpr DWORD DCTT_DOWNLOAD = 0x0002;
// Bytes of one name of DC_PAPERNAMES and of DC_BINNAMES.
inline constexpr std::size_t kPaperNameSize = 64, kBinNameSize = 24;

struct DevMode {
    std::string device_name;
    WORD spec_version = kDevModeSpecVersion;
    WORD driver_version = 0x0100;
    WORD size = kDevModeSize;
    WORD driver_extra = 0;
    DWORD fields = 0;
    short orientation = DMORIENT_PORTRAIT;
    short paper_size = DMPAPER_LETTER;
    short paper_length = 0;  // tenths of a millimetre
    short paper_width = 0;
    short scale = 100;
    short copies = 1;
    short default_source = DMBIN_ONLYONE;
    short print_quality = DMRES_HIGH;
    short color = DMCOLOR_COLOR;
    short duplex = DMDUP_SIMPLEX;
    short y_resolution = 0;
    short tt_option = DMTT_DOWNLOAD;
    std::vector<BYTE> extra;  // driver_extra bytes after the public part
};

// The record in the bytes (the public part and its driver extra); nullopt when they are too
// short for what dmSize and dmDriverExtra claim, or dmSize is below the Windows 3.0 part.
std::optional<DevMode> ReadDevMode(std::span<const BYTE> bytes);
// A record behind a pointer of unknown length: dmSize and dmDriverExtra say how far to read.
std::optional<DevMode> ReadDevMode(const BYTE* bytes);
std::vector<BYTE> WriteDevMode(const DevMode& mode);

// A paper of the drivers: its DMPAPER number, size in tenths of a millimetre and name.
struct PaperInfo {
    short number;
    short width;
    short length;
    const char* name;
};
std::span<const PaperInfo> KnownPapers();
const PaperInfo* FindPaper(short number);
// The page of a device mode in tenths of a millimetre (landscape turned), with its user size
// or the paper's; Letter when the paper is unknown.
struct PaperExtent {
    int width;
    int length;
};
PaperExtent PageExtent(const DevMode& mode);

}  // namespace merok::gdi
