// The programs of the script authors' guide (docs/merokscript.md), each run by the runner and
// its output compared with the output the guide shows after it.
#include <string>
#include <vector>

#include "install/zsirun/tests/runner_fixture.h"

namespace merok::zsirun {
namespace {

struct Example {
    std::string program, output;
};

// The guide's "```merokscript" blocks, each with the "```output" block that follows it.
std::vector<Example> GuideExamples(const std::string& text) {
    std::vector<Example> out;
    auto block = [&](const std::string& fence, std::size_t from, std::string& body) {
        const std::size_t open = text.find("```" + fence + "\n", from);
        if (open == std::string::npos) return std::string::npos;
        const std::size_t start = open + fence.size() + 4;
        const std::size_t end = text.find("\n```", start - 1);
        if (end == std::string::npos) return std::string::npos;
        body = text.substr(start, end + 1 - start);
        return end + 4;
    };
    for (std::size_t at = 0;;) {
        Example e;
        at = block("merokscript", at, e.program);
        if (at == std::string::npos) break;
        at = block("output", at, e.output);
        if (at == std::string::npos) break;
        out.push_back(e);
    }
    return out;
}

class GuideTest : public RunnerTest {};

TEST_F(GuideTest, EveryProgramPrintsWhatTheGuideShows) {
    const std::string guide = testkit::read_file(testkit::testdata("../docs/merokscript.md"));
    const std::vector<Example> examples = GuideExamples(guide);
    ASSERT_EQ(examples.size(), 13u);
    for (std::size_t i = 0; i < examples.size(); ++i) {
        ClearPrinted();
        Write("example.zss", examples[i].program);
        EXPECT_EQ(Run("example.zss"), kExitDone) << examples[i].program;
        EXPECT_EQ(Printed(), examples[i].output) << "example " << i + 1 << ":\n"
                                                 << examples[i].program;
    }
}

}  // namespace
}  // namespace merok::zsirun
