// The run-time errors reported as message boxes of the headless desktop (no script runs to
// raise them in), counted by code since the previous count.
#pragma once

#include <string>

#include "testkit/desktop.h"

namespace merok::adt {

class ErrorReports {
public:
    explicit ErrorReports(const testkit::Desktop& desktop) : desktop_(desktop) {}
    int operator()(const std::string& code) {
        const auto& boxes = desktop_.MessageBoxesShown();
        int n = 0;
        for (; seen_ < boxes.size(); ++seen_)
            if (boxes[seen_].find("Error " + code) != std::string::npos) ++n;
        return n;
    }

private:
    const testkit::Desktop& desktop_;
    std::size_t seen_ = 0;
};

}  // namespace merok::adt
