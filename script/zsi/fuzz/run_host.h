// What the fuzz targets that run scripts share: a scratch directory that is the whole of drive
// C, a host that stops every run a short while after it began, and the record stream that
// hands a ".zso" input to ZSILOAD.
//
// Confinement: every file a script names lies inside the scratch directory (drive C is mapped
// onto it and no other drive exists). What reaches outside the process otherwise is not run:
// the compile-and-run target skips sources that mention SHELL, a LIB or Execute, and the
// load-and-run target skips modules whose code starts a program, executes text or calls an
// external procedure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "platform/kernel/dos_file.h"
#include "zsi.h"

namespace merok::script::fuzz {

// How long a run may go on before the host stops it at its next statement start or yield.
inline constexpr std::chrono::milliseconds kRunBudget{10};
inline constexpr int kDriveC = 3;

inline std::chrono::steady_clock::time_point& RunDeadline() {
    static std::chrono::steady_clock::time_point deadline;
    return deadline;
}

// Answers every event with "go on", and the statement events with "stop" once the run's
// time is up.
inline std::uint16_t StoppingHost(ZSISESSION, std::uint16_t event, std::uintptr_t, std::uintptr_t) {
    switch (event) {
        case ZSI_EVENT_STATEMENT:
        case ZSI_EVENT_STOP:
        case ZSI_EVENT_BREAKPOINT:
        case ZSI_EVENT_STEP:
        case ZSI_EVENT_YIELD:
            return std::chrono::steady_clock::now() >= RunDeadline() ? ZSI_ANSWER_STOP
                                                                     : ZSI_ANSWER_GO_ON;
        default:
            return ZSI_ANSWER_GO_ON;
    }
}

inline std::string& ScratchDirectory() {
    static std::string dir;
    return dir;
}

inline void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory(), ignored);
}

// Makes this process's scratch directory once and maps drive C onto it, as the default drive.
inline void ConfineFiles() {
    static const bool done = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "merok-run-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ScratchDirectory() = pattern;
        namespace dos = merok::kernel::dos;
        if (dos::MapDrive(kDriveC, pattern) != dos::kOk ||
            dos::SetDefaultDrive(kDriveC) != dos::kOk)
            std::abort();
        std::atexit(RemoveScratch);
        return true;
    }();
    (void)done;
}

// Runs the module's SUB MAIN, when it has one, under the stopping host.
inline void RunMain(ZSISESSION s, ZSIMODULE m) {
    std::uint16_t main = 0;
    if (ZSIMODULEPROCFIND(s, m, "MAIN", &main) != ZSI_S_OK || main == 0) return;
    RunDeadline() = std::chrono::steady_clock::now() + kRunBudget;
    ZSIRUN(s, m, main, 0, nullptr);
}

// A record stream as a ".zso" file holds it (u16 type, u16 length, data), read by the load
// form of the host's stream callback; a record cut off by the end is an I/O failure.
struct RecordStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    std::uint8_t buffer[4092];

    static RecordStream*& Current() {
        static RecordStream* current = nullptr;
        return current;
    }
    static void* Read(std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t* type,
                      std::uint16_t* length) {
        RecordStream& in = *Current();
        if (!type || !length || in.size - in.at < 4) return nullptr;
        *type = Word(in.data + in.at);
        const std::size_t n = Word(in.data + in.at + 2);
        in.at += 4;
        if (n > sizeof in.buffer || in.size - in.at < n) return nullptr;
        std::memcpy(in.buffer, in.data + in.at, n);
        in.at += n;
        *length = static_cast<std::uint16_t>(n);
        return in.buffer;
    }
    static std::uint16_t Word(const std::uint8_t* p) {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
};

// Loads the bytes as a module through the record stream; true with the module.
inline bool LoadModule(ZSISESSION s, const std::uint8_t* data, std::size_t size, ZSIMODULE& m) {
    RecordStream in;
    in.data = data;
    in.size = size;
    RecordStream::Current() = &in;
    const bool loaded = ZSILOAD(s, RecordStream::Read, 0, 0, 0, &m) == ZSI_S_OK;
    RecordStream::Current() = nullptr;
    return loaded;
}

}  // namespace merok::script::fuzz
