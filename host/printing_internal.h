// What the printing files share: the tables between attributes and DEVMODE values, and the
// loading of the printer's driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/devmode.h"
#include "qrlhost/printing.h"

namespace merok::host {

// An attribute's program value as the DEVMODE value it becomes.
std::int16_t AttrToDevMode(std::size_t attr, std::uint16_t value);
// What a DEVMODE field reads as (its default when the field's bit is absent).
std::uint16_t AttrFromDevMode(std::size_t attr, const gdi::DevMode& mode);
// The paper size code a DMPAPER value reads as.
std::uint16_t PaperCode(std::int16_t paper);

// Loads the driver the env names, with the caller's device mode or the driver's settings: 0,
// 2 for a driver without ExtDeviceMode or DeviceCapabilities (unloaded again, no device
// mode), -1 on failure.
std::int16_t LoadPrintDriver(PrintEnv* env, kernel::HGLOBAL caller_mode);
// The same when the env names a driver and none is loaded; 0 or a negative result.
std::int16_t LoadDriverWhenNone(PrintEnv* env);

}  // namespace merok::host
