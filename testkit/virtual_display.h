// A virtual X display for tests: an Xvfb server of its own (the first free display number),
// and programs run against it (xdotool, xclip) while the test goes on pumping its messages.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace merok::testkit {

class VirtualDisplay {
public:
    // Starts Xvfb with one 24-bit screen; Started() tells whether it came up, Error() why not.
    explicit VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Started() const { return !name_.empty(); }
    const std::string& Error() const { return error_; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // Ends the server at once, as a display that goes away does.
    void Kill();

private:
    pid_t server_ = -1;
    std::string name_;
    std::string error_;
};

// A program started on the display with its standard input given and its output kept.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& argv, const std::string& display,
                 const std::string& input = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    // Whether it has ended (reading what it wrote so far); its exit status then (-1: killed).
    bool Done();
    int ExitStatus() const { return status_; }
    const std::string& Output() const { return output_; }

private:
    void ReadOutput();

    pid_t pid_ = -1;
    int out_fd_ = -1;
    bool done_ = false;
    int status_ = -1;
    std::string output_;
};

}  // namespace merok::testkit
