// The script runner's test fixture: scripts in a temporary directory mapped as drive D, the
// headless desktop answering message boxes and driving dialogs, output to a temporary file,
// every input box answered with its default.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "install/zsirun/runner.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/task.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::zsirun {

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() : task_(4713) {
        kernel::dos::MapDrive(4, dir_.path());
        kernel::dos::SetDefaultDrive(4);
        out_ = std::tmpfile();
        options_.prompts = PromptMode::kDefault;
        options_.out = out_;
    }
    ~RunnerTest() override {
        std::fclose(out_);
        kernel::dos::ResetDrives();
    }
    void Write(const std::string& name, const std::string& text) {
        testkit::write_file(dir_.path() / name, text);
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(dir_.path() / name);
    }
    int Run(const std::string& command_line) { return RunnerMain(command_line, options_); }
    void ClearPrinted() {
        std::fflush(out_);
        std::rewind(out_);
        ASSERT_EQ(ftruncate(fileno(out_), 0), 0);
    }
    // What the script printed.
    std::string Printed() const {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out_)) text.append(buffer, n);
        return text;
    }

    kernel::TaskContext task_;
    testkit::TempDir dir_;
    testkit::Desktop desktop_;
    std::FILE* out_ = nullptr;
    RunnerOptions options_;
};

}  // namespace merok::zsirun
