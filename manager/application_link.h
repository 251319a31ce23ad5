// What the manager asks of the application module: one table of calls, the real module's by
// default, that tests replace to see what reaches it.
#pragma once

#include <cstdint>

struct ApplicationRecord;

namespace merok::manager {

struct ApplicationLink {
    // Opens the file (null with mode 2: a new application) for running (1) or designing (2);
    // command is the text that followed the file (null: none).
    ApplicationRecord* (*open)(void* manager, const char* path, std::uint16_t mode,
                               const char* command);
    void (*free)(ApplicationRecord* application);
    ApplicationRecord* (*find)(void* manager, const char* path, std::uint16_t);
    std::uint16_t (*check_run)(const char* path, void* manager);
    std::uint16_t (*check_design)(const char* path, void* manager);
    std::uint16_t (*query_close)(ApplicationRecord* application);
    void (*close_windows)(ApplicationRecord* application);
    void (*minimize)(ApplicationRecord* application);
};

// The table in use; assigning it replaces the calls (tests put the real one back).
ApplicationLink& Applications();
// The real module's calls.
ApplicationLink RealApplicationLink();

}  // namespace merok::manager
