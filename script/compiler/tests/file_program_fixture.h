// Compiled programs run against drive D on a temporary directory, with the task's MEM, SAM
// and FILE services started: the fixture of the file statement tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/dos_file.h"
#include "platform/kernel/task.h"
#include "script/compiler/tests/program_runner.h"
#include "testkit/testkit.h"
#include "zas.h"
#include "zas_file.h"

namespace merok::script::testing {

class FileProgramTest : public ProgramTest {
protected:
    FileProgramTest() : task_(4712) {
        ZASSERVICEINIT(merok::zas::kMem);
        ZASSERVICEINIT(merok::zas::kSam);
        ZASSERVICEINIT(merok::zas::kFile);
        merok::kernel::dos::MapDrive(4, dir_.path());
        merok::kernel::dos::SetDefaultDrive(4);
    }
    ~FileProgramTest() override {
        ZASSERVICETERM(merok::zas::kFile);
        ZASSERVICETERM(merok::zas::kSam);
        ZASSERVICETERM(merok::zas::kMem);
        merok::kernel::dos::ResetDrives();
    }
    // The program as the body of SUB MAIN.
    std::string Run(const std::string& body) {
        return RunProgram("Sub Main\n" + body + "End Sub\n");
    }
    // The number of the untrapped error that ended the last run, 0 for none.
    std::uintptr_t ErrorNumber() const {
        for (auto& e : host.events)
            if (e.code == ZSI_EVENT_RUN_ERROR) return e.second;
        return 0;
    }
    std::string Bytes(const char* name) const {
        std::string out;
        static const char* digits = "0123456789ABCDEF";
        for (std::uint8_t b : merok::testkit::read_bytes(dir_ / name)) {
            if (!out.empty()) out += ' ';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    void Write(const char* name, std::string_view bytes) {
        merok::testkit::write_file(dir_ / name, bytes);
    }

    merok::kernel::TaskContext task_;
    merok::testkit::TempDir dir_;
};

}  // namespace merok::script::testing
