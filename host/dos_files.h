// The DOS file calls the host services make (_lcreat, _lopen/OpenFile, _lread, _lwrite,
// _llseek, _lclose, GetWindowsDirectory), in one place so that they can move onto the
// kernel's DOS file layer without touching their callers.
#pragma once

#include <cstdint>
#include <string>

namespace merok::host {

constexpr std::uint16_t kOfReadWriteMask = 0x0003, kOfCreate = 0x1000;

std::int16_t dos_create(const char* path, std::uint16_t attribute);
std::int16_t dos_open(const char* path, std::uint16_t style);
std::uint16_t dos_read(std::int16_t file, void* buffer, std::uint16_t count);  // 0xFFFF on error
std::uint16_t dos_write(std::int16_t file, const void* buffer, std::uint16_t count);
std::int32_t dos_seek(std::int16_t file, std::int32_t offset, std::uint16_t origin);
bool dos_close(std::int16_t file);
// The host path of a DOS path, through the drive map.
std::string host_path(const char* path);
// The Windows directory, empty when none is configured.
std::string windows_directory();

}  // namespace merok::host
