// The calls a recording module was asked, one line each (the call's name and its arguments,
// "HelpShowTopic qrl_help.hlp 1 3005"), for tests to read. Each module keeps its own log.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace merok::outside {

class CallLog {
public:
    void Add(std::string line) {
        std::lock_guard g(lock_);
        lines_.push_back(std::move(line));
    }
    // The lines so far, leaving the log empty.
    std::vector<std::string> Take() {
        std::lock_guard g(lock_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace merok::outside
