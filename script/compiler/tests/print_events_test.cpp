// PRINT to the host: the events a program's PRINT statements send and the text each carries.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

// One body and the events it should send, in order, as pairs of event code and text.
struct PrintCase {
    const char* what;
    const char* body;  // statements of SUB MAIN
    std::vector<std::pair<std::uint16_t, std::string>> events;
};

constexpr std::uint16_t kLine = ZSI_EVENT_PRINT_LINE;
constexpr std::uint16_t kOpen = ZSI_EVENT_PRINT_OPEN;

class PrintEventsTest : public ProgramTest {
protected:
    std::vector<std::pair<std::uint16_t, std::string>> PrintEvents(const std::string& body) {
        const std::string out = RunProgram("Sub Main\n" + body + "\nEnd Sub\n");
        EXPECT_EQ(out.find('['), std::string::npos) << out;
        std::vector<std::pair<std::uint16_t, std::string>> events;
        // Other host events are skipped, so the lists compare PRINT alone.
        for (auto& e : host.events)
            if (e.code == kLine || e.code == kOpen) events.emplace_back(e.code, e.text);
        return events;
    }
};

TEST_F(PrintEventsTest, EachEventCarriesOnlyTheTextItsStatementAdded) {
    // TAB counts columns from 1. After "abc" column 2 is already passed, so the line ends with an
    // empty text and one space brings x to column 2. After "ab" two spaces fill columns 3 and 4
    // and c stands in column 5. A number prints with a space on both sides, so 1; 2 gives " 1  2
    // ".
    const PrintCase cases[] = {
        {"; keeps the line open", "Print \"a\";\nPrint \"b\"", {{kOpen, "a"}, {kLine, "b"}}},
        {"numbers separated by ;", "Print 1; 2", {{kLine, " 1  2 "}}},
        {", moves to the next zone",
         "Print \"a\",\nPrint \"b\"",
         {{kOpen, "a" + std::string(12, ' ')}, {kLine, "b"}}},
        {"TAB left of the column ends the line",
         "Print \"abc\";\nPrint Tab(2); \"x\"",
         {{kOpen, "abc"}, {kLine, ""}, {kLine, " x"}}},
        {"TAB within one statement",
         "Print \"0123456789\"; Tab(3); \"z\"",
         {{kLine, "0123456789"}, {kLine, "  z"}}},
        {"TAB right of the open column",
         "Print \"ab\";\nPrint Tab(5); \"c\"",
         {{kOpen, "ab"}, {kLine, "  c"}}},
        {"SPC after an open line",
         "Print \"a\";\nPrint Spc(2); \"b\";",
         {{kOpen, "a"}, {kOpen, "  b"}}},
        {"empty PRINT ends the open line",
         "Print \"a\";\nPrint\nPrint",
         {{kOpen, "a"}, {kLine, ""}, {kLine, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintEvents(c.body), c.events) << c.what;
}

// Zones are 13 wide, as "a" with 12 spaces shows. Ten characters already sent and "kl" make 12, so
// the comma adds one space. Counted from "kl" alone it would add 11.
TEST_F(PrintEventsTest, ZonesCountFromTheStartOfTheWholeLine) {
    // The column of the second statement's comma counts the text the first one sent.
    EXPECT_EQ(PrintEvents("Print \"abcdefghij\";\nPrint \"kl\", \"m\""),
              (std::vector<std::pair<std::uint16_t, std::string>>{{kOpen, "abcdefghij"},
                                                                  {kLine, "kl m"}}));
}

}  // namespace
}  // namespace merok::script::testing
