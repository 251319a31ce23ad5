// Loading checks every offset of a module file: damaged files are refused with 36 and leave
// the session as it was; compiled programs of every statement family load and run the same.
#include "script/runtime/tests/script_fixture.h"

#include "script/runtime/tests/bytecode_builder.h"

#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/runtime/tests/zsob_test_stream.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

// The damage cases look up these names and opcodes, so a change here can break them: Count and
// Cells give module storage, Pair a member table, Row a local fixed array, and the loop, If, On
// GoTo and GoSub the jump operands. With k = 2 the run goes straight to Two, where the subroutine
// makes Total 5.
const char* kSample =
    "Dim Count As Long, Cells(3) As Integer\n"
    "Type Pair\n"
    "  a As Integer\n"
    "  b As Long\n"
    "End Type\n"
    "Sub Main\n"
    "  Dim i As Integer, k As Integer, Total As Long, Row(2) As Long\n"
    "  For i = 1 To 3\n"
    "    If i = 2 Then Print \"two\" Else Print i\n"
    "  Next i\n"
    "  k = 2\n"
    "  On k GoTo One, Two\n"
    "One:\n"
    "  Print \"one\"\n"
    "Two:\n"
    "  GoSub Sum\n"
    "  Print Total\n"
    "  Exit Sub\n"
    "Sum:\n"
    "  Total = Total + 5\n"
    "  Return\n"
    "End Sub\n";

class VerifyTest : public ScriptTest {
protected:
    // The program is compiled and saved for each test before any damage is done, so `saved` holds
    // the sound file. Names are looked up in capitals although the source writes Main.
    void SetUp() override {
        ScriptTest::SetUp();
        id = CompileText(session, "Sample", kSample);
        ASSERT_NE(id, 0u);
        sample = ModuleOf(*s, id);
        ASSERT_EQ(ZSISAVE(session, id, StreamProc, saved.handle()), 0);
        ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "MAIN", &main_proc), 0);
    }
    // Offset of the first instruction with that opcode.
    std::size_t Find(std::uint8_t op) const {
        auto code = CodeOf(*sample);
        // Steps by whole instructions, so that an operand byte equal to the opcode is not taken
        // for it.
        for (std::size_t at = 0; at < code.size(); at += *instruction_length(code, at))
            if (code[at] == op) return at;
        ADD_FAILURE() << "no opcode " << int{op};
        return 0;
    }
    // A symbol of the sample by name in one of its tables.
    std::uint16_t Symbol(const char* name, TableRef t = TableRef::Module(0)) const {
        // Three steps lead to the symbol: the name's offset in the pool, its hash, then the search
        // in table `t`. A name that is not in the pool skips the search and gives 0, which is
        // reported like a symbol not found.
        const std::uint16_t off = FindName(name, sample->names);
        const std::uint16_t s = off == kNoName ? 0 : FindSymbol(*sample, HashName(name), off, t);
        EXPECT_NE(s, 0u) << name;
        return s;
    }
    // Gives a word as the file stores it, low byte first: 0x7FF0 becomes F0 7F.
    static std::vector<std::uint8_t> W(std::uint16_t v) {
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    }

    ZSIMODULE id = 0;
    // Offsets are worked out on this live module and applied to the saved records, whose chunks
    // use the same block offsets.
    ScriptModule* sample = nullptr;
    MemoryStream saved;
    std::uint16_t main_proc = 0;
};

TEST_F(VerifyTest, DamagedFilesAreRefusedAndChangeNothing) {
    // Each used size is also the first offset past its block, so the cases below can build values
    // that miss by only a few bytes.
    const std::uint16_t code_end = sample->code.used, syms_end = sample->symbols.used,
                        names_end = sample->names.used;
    const std::uint16_t local = SymbolsOf(*sample).u16(main_proc + sym::kLocalFirst);
    const SymbolBlock sb = SymbolsOf(*sample);
    const std::uint16_t data_end = sample->data.used, frame = sb.u16(main_proc + sym::kLocalSize);
    // Locals and TYPE members are found through a table inside the owner's own record, so its
    // place is the owner's offset plus the table's offset in that record.
    auto in = [](std::uint16_t owner, std::size_t table) {
        return TableRef::InBlock(static_cast<std::uint16_t>(owner + table));
    };
    const std::uint16_t count = Symbol("COUNT"), cells = Symbol("CELLS"),
                        pair = Symbol("PAIR", TableRef::Module(2));
    const std::uint16_t total = Symbol("TOTAL", in(main_proc, sym::kLocalTable));
    const std::uint16_t row = Symbol("ROW", in(main_proc, sym::kLocalTable));
    const std::uint16_t member_b = Symbol("B", in(pair, sym::kMemberTable));
    // The bounds of Row stand in a separate descriptor that its symbol refers to, and the case
    // with too many elements changes them there.
    const std::uint16_t row_bounds = sb.u16(row + sym::kArrayDescriptorRef);
    // Jump operands are signed distances: 0x7FF0 leads far forward, 0x8000 is -32768 and leads
    // before the code, and 0xFFFE is -2 and lands inside an instruction.
    struct Case {
        const char* what;
        std::function<void(MemoryStream&)> damage;
    } cases[] = {
        {"opcode above 179",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_PRINT), {180}); }},
        {"instruction cut by the end",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, code_end - 1u, {BC_JUMP}); }},
        {"jump past the code",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_JUMP) + 1, W(0x7FF0)); }},
        {"jump before the code",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_JUMP_FALSE) + 1, W(0x8000)); }},
        {"jump into an instruction",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_GOSUB) + 1, W(0xFFFE)); }},
        {"ON GOTO table entry astray",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_ON_GOTO) + 2, W(0x6000)); }},
        {"symbol operand outside the block",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_LOAD_LOCAL) + 1, W(syms_end)); }},
        {"text operand not a name",
         [&](MemoryStream& m) { m.Patch(kZsobCodeChunk, Find(BC_PUSH_STR) + 1, W(1)); }},
        {"last record of table 0 outside",
         [&](MemoryStream& m) {
             // The word at 44 + 4 of the header becomes 0xFFF0, low byte first, far beyond the
             // symbol block.
             m.records[0].data[44 + 4] = 0xF0, m.records[0].data[44 + 5] = 0xFF;
         }},
        {"hash chain head outside",
         [&](MemoryStream& m) {
             m.records[0].data[44 + 6] = 0x00, m.records[0].data[44 + 7] = 0xF0;
         }},
        {"declaration chain that loops",
         [&](MemoryStream& m) {
             // MAIN becomes its own successor. Its offset is valid, so a walk that checked only
             // offsets would never reach an end.
             m.Patch(kZsobSymbolChunk, main_proc + sym::kNextDecl, W(main_proc));
         }},
        {"unknown symbol kind",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, main_proc, {0xEE}); }},
        {"symbol name not a name",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, main_proc + sym::kName, W(3)); }},
        {"procedure entry past the code",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, main_proc + sym::kEntry, W(code_end)); }},
        {"local chain outside",
         [&](MemoryStream& m) {
             // This start still lies inside the block, but only two bytes follow it, too few for a
             // symbol record.
             m.Patch(kZsobSymbolChunk, local + sym::kNextDecl, W(syms_end - 2u));
         }},
        {"name bucket link into a name",
         [&](MemoryStream& m) { m.Patch(kZsobNameChunk, 0, W(5)); }},
        {"name length past the pool",
         [&](MemoryStream& m) { m.Patch(kZsobNameChunk, 2, W(names_end)); }},
        // Storage of variables, by the sizes the run time reaches.
        {"module variable past the data block",
         [&](MemoryStream& m) {
             // Count is a Long of four bytes, and only two are left at this offset.
             m.Patch(kZsobSymbolChunk, count + sym::kStorage, W(data_end - 2u));
         }},
        {"data block smaller than its variables",
         [&](MemoryStream& m) { m.records[0].data[14] = 0, m.records[0].data[15] = 0; }},
        {"fixed array whose handle-sized start fits but not its elements",
         [&](MemoryStream& m) {
             // Four bytes are left, enough for two Integers, while Cells(3) has more elements than
             // that.
             m.Patch(kZsobSymbolChunk, cells + sym::kStorage, W(data_end - 4u));
         }},
        {"local past its procedure's frame",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, total + sym::kStorage, W(frame - 2u)); }},
        {"local fixed array with more elements than its frame holds",
         [&](MemoryStream& m) {
             // With 0x4000 here Row has at least 16384 Longs. They take 65536 bytes, more than a
             // 16-bit frame size can even express.
             m.Patch(kZsobSymbolChunk, row_bounds + sym::kBounds + 2, W(0x4000));
         }},
        {"frame smaller than its locals",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, main_proc + sym::kLocalSize, W(0)); }},
        {"frame larger than the value stack",
         [&](MemoryStream& m) {
             // Built from the stack constant, so that the case stays above the limit if the stack
             // size changes.
             m.Patch(kZsobSymbolChunk, main_proc + sym::kLocalSize, W(kValueStackSize + 16));
         }},
        {"more parameters than the value stack holds",
         [&](MemoryStream& m) {
             m.Patch(kZsobSymbolChunk, main_proc + sym::kParamCount, W(kValueStackSize / 16));
         }},
        {"member past its TYPE",
         [&](MemoryStream& m) { m.Patch(kZsobSymbolChunk, member_b + sym::kStorage, W(6)); }},
    };
    ZSIMODULE before_find = ZSIMODULEFIND(session, "sample");
    for (const Case& c : cases) {
        // The copy takes the records with it, so the damage reaches neither `saved` nor the next
        // case.
        MemoryStream bad = saved;
        c.damage(bad);
        // The refusal must not depend on the load flags. With 4 a file loads in place of the
        // module of the same name, so the old module must not be given up before the new file has
        // passed.
        for (std::uint16_t flags : {0, 2, 4}) {
            ZSIMODULE out = 0;
            host.clear();
            // The previous load moved `next` forward. Without going back to the first record, the
            // file would be refused for being cut short and not for its damage.
            bad.next = 0;
            EXPECT_EQ(ZSILOAD(session, StreamProc, bad.handle(), 0, flags, &out), ZSI_S_FILEFORMAT)
                << c.what;
            EXPECT_EQ(out, 0u) << c.what;
            EXPECT_EQ(ZSIMODULEFIND(session, "sample"), before_find) << c.what;
            EXPECT_TRUE(host.events.empty()) << c.what;
        }
    }
    // The undamaged file still loads in place of the module.
    ZSIMODULE out = 0;
    EXPECT_EQ(ZSILOAD(session, StreamProc, saved.handle(), 0, 4, &out), 0);
}

// A pushed constant comes from the symbol block as a whole value slot: one that is no number
// of its own (a text, an object, a reference that points somewhere) is refused, since the run
// time would take its bytes for a string handle or a pointer.
TEST_F(VerifyTest, PushedConstantsAreNumbersOfTheirOwn) {
    // 100000 is too large for a 16-bit Integer and 2.5 has a fraction, so the code has a constant
    // to push from the symbol block.
    ZSIMODULE m = CompileText(session, "Consts", "Sub Main\n  Print 100000; 2.5\nEnd Sub\n");
    ASSERT_NE(m, 0u);
    MemoryStream good;
    ASSERT_EQ(ZSISAVE(session, m, StreamProc, good.handle()), 0);
    const ScriptModule* consts = ModuleOf(*s, m);
    auto code = CodeOf(*consts);
    std::size_t at = 0;
    while (at < code.size() && code[at] != BC_PUSH_CONST) at += *instruction_length(code, at);
    // Without such an instruction the operand read below would run past the code, so the test ends
    // here.
    ASSERT_LT(at, code.size());
    // The operand is the offset of the constant's record, low byte first, and the slot starts two
    // bytes into it: operand bytes 10 01 give 0x0110, or 272, and the slot at 274.
    const std::size_t slot = (code[at + 1] | (code[at + 2] << 8)) + 2u;
    const struct {
        const char* what;
        std::size_t field;
        std::uint8_t value;
    } cases[] = {
        {"a reference", offsetof(ValueSlot, flags), kSlotIndirect},
        {"an array", offsetof(ValueSlot, flags), kSlotArray},
        {"a text", offsetof(ValueSlot, type), VtString},
        {"an object", offsetof(ValueSlot, type), VtScriptObject},
    };
    for (const auto& c : cases) {
        MemoryStream bad = good;
        bad.Patch(kZsobSymbolChunk, slot + c.field, {c.value});
        ZSIMODULE out = 0;
        EXPECT_EQ(ZSILOAD(session, StreamProc, bad.handle(), 0, 2, &out), ZSI_S_FILEFORMAT)
            << c.what;
    }
    // The unpatched file loads under the same flag, so the refusals above come from the one
    // changed byte.
    ZSIMODULE out = 0;
    EXPECT_EQ(ZSILOAD(session, StreamProc, good.handle(), 0, 2, &out), 0);
}

// Every loop of a loaded module passes a statement start, where the host is polled and can
// stop the run; a module whose code could loop where nothing polls is refused.
TEST_F(VerifyTest, EveryLoopPassesAStatementStart) {
    enum Shape { kLoopToItsStatement, kLoopPastItsStatement, kHandlerWithoutStub, kModuleLoop };
    struct Case {
        const char* what;
        Shape shape;
        ZSISTATUS load;
    } cases[] = {
        {"a loop back to its statement start", kLoopToItsStatement, ZSI_S_OK},
        {"a loop back past its statement start", kLoopPastItsStatement, ZSI_S_FILEFORMAT},
        {"ON ERROR GOTO whose handler resumes at once", kHandlerWithoutStub, ZSI_S_FILEFORMAT},
        {"a loop in the module's own code", kModuleLoop, ZSI_S_FILEFORMAT},
    };
    for (const Case& c : cases) {
        ScriptModule* m = NewModule("LOOPING");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        std::uint16_t h = b.HandlerSlot(main);
        Label top;
        // The module's own code comes first, up to the END_PROC below. This loop does include a
        // statement start and is refused all the same, so a loop in this place is not accepted
        // even with one.
        if (c.shape == kModuleLoop) {
            b.Bind(top);
            b.Line(1).Jump(BC_JUMP, top);
        }
        b.Op(BC_END_PROC);
        b.Body(main);
        // The two loop shapes differ only in where the label is bound. Before the line mark, each
        // round passes the mark and the host is polled; behind it, the jump returns to a point the
        // mark no longer covers.
        if (c.shape == kLoopToItsStatement) b.Bind(top);
        b.Line(2);
        if (c.shape == kLoopPastItsStatement) b.Bind(top);
        // The handler is the RESUME directly behind ON ERROR GOTO, so an error that comes back
        // after each RESUME would go round without passing a statement start.
        if (c.shape == kHandlerWithoutStub)
            b.Op(BC_ONERROR_GOTO).U16(0).U16(h).Op(BC_RESUME).Op(BC_NOP).Op(BC_NOP).Op(BC_NOP);
        b.Int(1).Op(BC_POP).Jump(BC_JUMP, top);
        b.Op(BC_END_PROC);
        MemoryStream ms;
        // Saving does not look for such loops. It succeeds for each shape, and the refusal comes
        // from loading.
        ASSERT_EQ(ZSISAVE(session, m->id(), StreamProc, ms.handle()), 0) << c.what;
        // Frees the name LOOPING before the file of that name is loaded with flags 0.
        ZSIMODULEUNLOAD(session, m->id());
        ZSIMODULE loaded = 0;
        EXPECT_EQ(ZSILOAD(session, StreamProc, ms.handle(), 0, 0, &loaded), c.load) << c.what;
        if (loaded == 0) continue;
        // The loop that passes its statement start is stopped by the host's answer to a poll.
        EXPECT_EQ(RunStoppedAtFirstPoll(loaded, "MAIN"), kRunStopped) << c.what;
        ZSIMODULEUNLOAD(session, loaded);
    }
}

// A file found by fuzzing: its main procedure's frame is larger than the whole value stack,
// so no run of it could be entered or returned from.
TEST_F(VerifyTest, AFrameNoStackHoldsIsRefused) {
    // The load gets the path as a number that points into this string, so the string has to
    // outlive the call. With a null stream procedure that number stands for a file name.
    const std::string path = merok::testkit::testdata("zsob_run/run-never-returns.zso").string();
    ZSIMODULE out = 0;
    host.clear();
    EXPECT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<std::uintptr_t>(path.c_str()), 0, 2, &out),
              ZSI_S_FILEFORMAT);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(host.events.empty());
}

// Programs of each statement family: compiled, run, saved, loaded into a second session, run
// there with the same output.
TEST_F(VerifyTest, CompiledProgramsLoadAndRunTheSame) {
    // The expected output is not written down, since the run before saving supplies it. For a
    // reader checking by hand: Fact(6) is 720, and the Select Case program appends a, b, b, c as i
    // goes from 1 to 4.
    const char* programs[] = {
        kSample,
        "Const Greeting = \"hello\"\nConst Big = 70000\n"
        "Sub Main\n  Print Greeting; Big\nEnd Sub\n",
        "Function Fact(n As Integer) As Long\n  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - "
        "1)\n"
        "End Function\nSub Main\n  Print Fact(6)\nEnd Sub\n",
        "Sub Main\n  Dim s As String, i As Integer\n  Do While i < 4\n    i = i + 1\n"
        "    Select Case i\n    Case 1: s = s & \"a\"\n    Case 2 To 3: s = s & \"b\"\n    Case "
        "Else: s = s & \"c\"\n"
        "    End Select\n  Loop\n  Print s\nEnd Sub\n",
        "Sub Main\n  On Error GoTo Oops\n  Error 11\n  Print \"not here\"\n  Exit Sub\n"
        "Oops:\n  Print \"caught\"; Err\n  Resume Done\nDone:\n  Print \"done\"\nEnd Sub\n",
        "Type Pair\n  a As Integer\n  b As String\nEnd Type\n"
        "Sub Main\n  Dim p As Pair\n  p.a = 3\n  p.b = \"x\"\n  Print \"set\"\nEnd Sub\n",
    };
    int n = 0;
    for (const char* text : programs) {
        std::string name = "P" + std::to_string(++n);
        ZSIMODULE m = CompileText(session, name.c_str(), text);
        ASSERT_NE(m, 0u) << text;
        std::uint16_t proc = 0;
        ASSERT_EQ(ZSIMODULEPROCFIND(session, m, "MAIN", &proc), 0);
        // Drops the output of earlier programs, so that `expected` holds this run alone.
        host.clear();
        ASSERT_EQ(ZSIRUN(session, m, proc, 0, nullptr), 0) << text;
        std::string expected = host.printed();
        MemoryStream ms;
        ASSERT_EQ(ZSISAVE(session, m, StreamProc, ms.handle()), 0);

        // The second session gets a host of its own, so its output cannot mix with that of the
        // first run.
        merok::testkit::RecordingHost other;
        ZSISESSION second = 0;
        ASSERT_EQ(ZSIOPEN("Other", "", merok::testkit::RecordingHost::proc(), &second), 0);
        other.attach(second);
        ZSIMODULE loaded = 0;
        EXPECT_EQ(ZSILOAD(second, StreamProc, ms.handle(), 0, 0, &loaded), 0) << text;
        // The procedure is looked up again, because the earlier value was found in the first
        // session's module.
        EXPECT_EQ(ZSIMODULEPROCFIND(second, loaded, "MAIN", &proc), 0);
        EXPECT_EQ(ZSIRUN(second, loaded, proc, 0, nullptr), 0) << text;
        EXPECT_EQ(other.printed(), expected) << text;
        // Closed while `other`, the host attached to this session, still exists; it is destroyed
        // at the end of the round.
        ZSICLOSE(second);
    }
}

}  // namespace
}  // namespace merok::script::testing
