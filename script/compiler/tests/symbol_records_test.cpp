// The byte layouts of symbol records, pinned: compiled module files carry them as they are.
#include <gtest/gtest.h>

#include "testkit/testkit.h"

#include "script/compiler/tests/decl_harness.h"

namespace {

using namespace decl_test;

std::vector<std::uint8_t> Bytes(const ScriptModule& m, std::uint16_t at, std::size_t n) {
    std::vector<std::uint8_t> v;
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(m.symbols.u8(static_cast<std::uint32_t>(at + i)));
    return v;
}

TEST(SymbolRecords, GoldenBytes) {
    auto r = Compile(
        "DIM a AS INTEGER\nDIM f AS STRING * 7\nCONST c = 5\nDIM g(2 TO 4) AS LONG\n"
        "DECLARE FUNCTION k LIB \"u\" (BYVAL n AS LONG) AS INTEGER\n");
    ASSERT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    const ScriptModule& m = *r->module;
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        // kind flags next hash-next name | type word, storage [, second word [, descriptor]]
        {"A", "03 00 0e00 0000 4800 | 0100 0000"},
        {"F", "03 00 1c00 0000 4e00 | 0610 0200 0700"},
        // constant: type word, then the value slot (payload, aux, ValueType, flags, extra)
        {"C", "04 00 3600 0000 5400 | 0100 | 0500000000000000 0000 02 00 00000000"},
        {"G", "03 00 5200 0000 5a00 | 0220 0c00 0000 4600"},
        // external: result, entry handle, alias, 0, library entry, list count, parameters, list
        {"K", "0f 00 0000 0000 6000 | 0100 00000000 0000 0000 6e00 0200 0100 0100 0208"},
    };
    for (const Case& c : cases) {
        std::string text(c.bytes);
        std::erase(text, '|');
        const std::vector<std::uint8_t> want = merok::testkit::hex(text);
        const std::uint16_t rec = Find(m, TableRef::Module(0), c.name);
        ASSERT_NE(rec, 0) << c.name;
        EXPECT_EQ(Bytes(m, rec, want.size()), want) << c.name;
    }
    // The array descriptor of G: kind, dimensions, six free bytes, {lower bound 2, 3 elements}.
    EXPECT_EQ(Bytes(m, 70, 12), merok::testkit::hex("0e 01 000000000000 0200 0300"));
}

}  // namespace
