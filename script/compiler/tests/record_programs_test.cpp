// Records (TYPE variables) in compiled programs: PUT and GET member by member in BINARY and
// RANDOM files, record-length errors, assignment, and the release of what their members
// hold.
#include <cstring>

#include "script/compiler/tests/file_program_fixture.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// One member of every kind: scalars, a String, a fixed-length String, Variants holding a
// number, a text and nothing, a nested TYPE, and fixed arrays of numbers, Strings and TYPEs.
const char* kTypes =
    "Type Inner\n  a As Integer\n  f As String * 3\nEnd Type\n"
    "Type Rec\n  i As Integer\n  l As Long\n  x As Single\n  d As Double\n  c As Currency\n"
    "  s As String\n  f As String * 4\n  v As Variant\n  w As Variant\n  e As Variant\n  n As "
    "Inner\n"
    "  arr(1 To 2) As Integer\n  sa(1 To 2) As String\n  ra(1 To 2) As Inner\nEnd Type\n"
    "Dim r As Rec, q As Rec\n";

// Rec's bytes, member by member.
const char* kRecBytes =
    "FE FF  04 03 02 01  00 00 C0 3F  00 00 00 00 00 00 F0 3F  39 30 00 00 00 00 00 00 "  // i l x d
                                                                                          // c
    "02 00 68 69  61 62 20 20 "                                                           // s f
    "02 00 07 00  08 00 03 00 78 79 7A  00 00 "                                           // v w e
    "01 00 63 61 74 "                                                                     // n
    "03 00 04 00  00 00 01 00 71  05 00 64 6F 67 06 00 20 20 78";  // arr sa ra

class RecordFileTest : public FileProgramTest {
protected:
    // Compiles kTypes and the procedures; false (with the errors reported) when it fails.
    bool Compile(const std::string& procedures) {
        g_errors.clear();
        const std::string source = kTypes + procedures;
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        if (ZSICOMPILE(session, "RECS", reinterpret_cast<uintptr_t>(&stream), nullptr,
                       ZSI_READ_STREAM, RecordError, ZSI_COMPILE_REPLACE, &handle_) != 0) {
            for (auto& e : g_errors) ADD_FAILURE() << e;
            return false;
        }
        m_ = ModuleOf(*s, handle_);
        return m_ != nullptr;
    }
    // Runs a SUB; answers the number of the error that ended it, 0 for none.
    std::uintptr_t RunSub(const char* name) {
        host.clear();
        ZSIRUN(session, handle_, Find(*m_, name), 0, nullptr);
        return ErrorNumber();
    }
    std::uint8_t* Storage(const char* variable) {
        return DataOf(*m_).data() + m_->symbols.u16(Find(*m_, variable) + sym::kStorage);
    }
    // The offset of a member of a TYPE.
    std::uint16_t Offset(const char* type, const char* member) {
        const std::uint16_t t = Find(*m_, type, TableRef::Module(2));
        const std::uint16_t at =
            Find(*m_, member, TableRef::InBlock(static_cast<std::uint16_t>(t + sym::kMemberTable)));
        EXPECT_NE(at, 0) << member;
        return m_->symbols.u16(at + sym::kStorage);
    }
    std::uint16_t RecSize() {
        return m_->symbols.u16(Find(*m_, "REC", TableRef::Module(2)) + sym::kInstanceSize);
    }
    template <class T>
    T At(const std::uint8_t* record, std::size_t offset) {
        T v;
        std::memcpy(&v, record + offset, sizeof v);
        return v;
    }
    std::string Text(const std::uint8_t* record, std::size_t offset) {
        return std::string(StringText(*s, At<StringHandle>(record, offset)));
    }
    ValueSlot Slot(const std::uint8_t* record, std::size_t offset) {
        return At<ValueSlot>(record, offset);
    }
    std::string Fixed(const std::uint8_t* record, std::size_t offset, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(record + offset), n);
    }
    void WriteHex(const char* name, const char* bytes) {
        const auto b = merok::testkit::hex(bytes);
        Write(name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    std::string Canonical(const char* bytes) {
        std::string out;
        for (char c : std::string(bytes))
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
        return out;
    }
    std::size_t Live() const { return s->strings.LiveCount(); }

    ZSIMODULE handle_ = 0;
    ScriptModule* m_ = nullptr;
};

// GET reads every member kind from its bytes, and PUT writes the same bytes back.
TEST_F(RecordFileTest, GetAndPutEveryMemberKind) {
    ASSERT_TRUE(
        Compile("Sub Load\n  Open \"in\" For Binary As #1\n  Get #1, , r\n  Print Loc(1)\n  "
                "Close\nEnd Sub\n"
                "Sub Save\n  q = r\n  Open \"out\" For Binary As #1\n  Put #1, , q\n  Print "
                "Loc(1)\n  Close\nEnd Sub\n"));
    WriteHex("in", kRecBytes);
    ASSERT_EQ(RunSub("LOAD"), 0u);
    EXPECT_EQ(host.printed(), " 71 \n");
    const std::uint8_t* rec = Storage("R");
    EXPECT_EQ(At<std::int16_t>(rec, Offset("REC", "I")), -2);
    EXPECT_EQ(At<std::int32_t>(rec, Offset("REC", "L")), 0x01020304);
    EXPECT_EQ(At<float>(rec, Offset("REC", "X")), 1.5f);
    EXPECT_EQ(At<double>(rec, Offset("REC", "D")), 1.0);
    EXPECT_EQ(At<std::int64_t>(rec, Offset("REC", "C")), 12345);
    EXPECT_EQ(Text(rec, Offset("REC", "S")), "hi");
    EXPECT_EQ(Fixed(rec, Offset("REC", "F"), 4), "ab  ");
    const ValueSlot v = Slot(rec, Offset("REC", "V")), w = Slot(rec, Offset("REC", "W"));
    EXPECT_EQ(v.typeWord(), VtInteger);  // stored without the Variant flag
    EXPECT_EQ(v.v.i16, 7);
    ASSERT_EQ(w.type, VtString);
    EXPECT_EQ(StringText(*s, w.v.str), "xyz");
    EXPECT_EQ(Slot(rec, Offset("REC", "E")).typeWord(), VtEmpty);
    const std::size_t n = Offset("REC", "N"), ra = Offset("REC", "RA"),
                      inner = Offset("INNER", "F");
    EXPECT_EQ(At<std::int16_t>(rec, n), 1);
    EXPECT_EQ(Fixed(rec, n + inner, 3), "cat");
    EXPECT_EQ(At<std::int16_t>(rec, Offset("REC", "ARR") + 2), 4);
    EXPECT_EQ(Text(rec, Offset("REC", "SA")), "");
    EXPECT_EQ(Text(rec, Offset("REC", "SA") + 4), "q");
    EXPECT_EQ(At<std::int16_t>(rec, ra + 5), 6);  // an Inner is 5 bytes
    EXPECT_EQ(Fixed(rec, ra + 5 + inner, 3), "  x");

    ASSERT_EQ(RunSub("SAVE"), 0u);  // through a copy made by assignment
    EXPECT_EQ(host.printed(), " 71 \n");
    EXPECT_EQ(Bytes("out"), Canonical(kRecBytes));
}

// RANDOM files: a record goes at (record - 1) x length, the next PUT without a number to the
// next record; a record that does not fit is 59 for PUT (its bytes) and for GET (its TYPE's size).
TEST_F(RecordFileTest, RandomRecordsAndTheirLength) {
    ASSERT_TRUE(
        Compile("Sub Load\n  Open \"in\" For Binary As #1\n  Get #1, , r\n  Close\nEnd Sub\n"
                "Sub Save\n  Open \"out\" For Random As #1 Len = 120\n  Put #1, 2, r\n  Put #1, , "
                "r\n  Get #1, 2, q\n"
                "  Print Seek(1); Len(q)\n  Close\nEnd Sub\n"
                "Sub Short\n  Open \"x\" For Random As #1 Len = 70\n  Put #1, , r\nEnd Sub\n"
                "Sub Small\n  Open \"out\" For Random As #1 Len = 108\n  Get #1, 1, q\nEnd Sub\n"));
    WriteHex("in", kRecBytes);
    ASSERT_EQ(RunSub("LOAD"), 0u);
    ASSERT_EQ(RunSub("SAVE"), 0u);
    EXPECT_EQ(host.printed(), " 3  " + std::to_string(RecSize()) + " \n");
    std::string expected;
    auto zeros = [&](int n) {
        for (int i = 0; i < n; ++i) expected += expected.empty() ? "00" : " 00";
    };
    zeros(120);
    expected += " " + Canonical(kRecBytes);
    zeros(120 - 71);
    expected += " " + Canonical(kRecBytes);
    EXPECT_EQ(Bytes("out"), expected);
    EXPECT_EQ(Text(Storage("Q"), Offset("REC", "S")), "hi");

    EXPECT_EQ(RunSub("SHORT"), 59u);  // 71 bytes in records of 70
    ASSERT_EQ(RecSize(), 109);        // the TYPE's own size decides GET
    EXPECT_EQ(RunSub("SMALL"), 59u);
}

// A GET that fails leaves the record as it was and keeps none of the strings it read; one that
// finds nothing to read changes nothing either.
TEST_F(RecordFileTest, FailedGetLeavesTheRecord) {
    ASSERT_TRUE(
        Compile("Sub Load\n  Open \"in\" For Binary As #1\n  Get #1, , r\n  Close\nEnd Sub\n"
                "Sub Again\n  On Error Resume Next\n  Open \"bad\" For Binary As #1\n  Get #1, , "
                "r\n  Print Err\n  Close\nEnd Sub\n"
                "Sub Past\n  Open \"in\" For Binary As #1\n  Get #1, 200, r\n  Print Seek(1)\n  "
                "Close\nEnd Sub\n"));
    WriteHex("in", kRecBytes);
    ASSERT_EQ(RunSub("LOAD"), 0u);
    const std::vector<std::uint8_t> before(Storage("R"), Storage("R") + RecSize());
    const std::string full = Canonical(kRecBytes);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut inside the last element", full.substr(0, full.size() - 6), " 62 \n"},
        {"a Variant member of an object type", full.substr(0, 34 * 3) + "22 00 00 00 00 00",
         " 5 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHex("bad", c.bytes.c_str());
        EXPECT_EQ(RunSub("AGAIN"), 0u);
        EXPECT_EQ(host.printed(), c.error);
        EXPECT_EQ(std::vector<std::uint8_t>(Storage("R"), Storage("R") + RecSize()), before);
        const std::size_t live = Live();  // the error's own texts are made once
        EXPECT_EQ(RunSub("AGAIN"), 0u);
        EXPECT_EQ(Live(), live) << "strings read before the failure are kept";
    }
    ASSERT_EQ(RunSub("PAST"), 0u);
    EXPECT_EQ(host.printed(), " 200 \n");
    EXPECT_EQ(std::vector<std::uint8_t>(Storage("R"), Storage("R") + RecSize()), before);
}

// A Variant member holding an object has no byte form: PUT raises 5 and writes nothing.
TEST_F(RecordFileTest, PutOfAVariantMemberHoldingAnObject) {
    ASSERT_TRUE(Compile("Sub Save\n  Open \"out\" For Binary As #1\n  Put #1, , r\nEnd Sub\n"));
    std::uint8_t* v = Storage("R") + Offset("REC", "V");
    ValueSlot object = MakeEmptySlot();
    object.type = VtHostObject;  // no object behind it: nothing to release afterwards
    std::memcpy(v, &object, sizeof object);
    EXPECT_EQ(RunSub("SAVE"), 5u);
    EXPECT_EQ(Bytes("out"), "");
}

// Local records give back their members' strings when their procedure ends, assigned copies
// included.
TEST_F(RecordFileTest, LocalRecordsReleaseTheirMembers) {
    ASSERT_TRUE(
        Compile("Sub Work\n  Dim a As Rec, b As Rec, many(1 To 2) As Rec\n  Open \"in\" For Binary "
                "As #1\n  Get #1, , a\n"
                "  Close\n  b = a\n  many(2) = b\n  b = a\nEnd Sub\n"));
    WriteHex("in", kRecBytes);
    const std::size_t live = Live();
    ASSERT_EQ(RunSub("WORK"), 0u);
    EXPECT_EQ(Live(), live);
    ASSERT_EQ(RunSub("WORK"), 0u);
    EXPECT_EQ(Live(), live);
}

// The same bytes from members a program sets, and back into another record's members.
TEST_F(RecordFileTest, ProgramsWriteAndReadMembers) {
    ASSERT_TRUE(
        Compile("Sub Main\n  r.i = -2: r.l = 16909060: r.x = 1.5: r.d = 1: r.c = 1.2345: r.s = "
                "\"hi\": r.f = \"ab\"\n"
                "  r.v = 7: r.w = \"xyz\": r.n.a = 1: r.n.f = \"cat\": r.arr(1) = 3: r.arr(2) = 4: "
                "r.sa(2) = \"q\"\n"
                "  r.ra(1).a = 5: r.ra(1).f = \"dog\": r.ra(2).a = 6: r.ra(2).f = \"  x\"\n"
                "  Open \"out\" For Binary As #1\n  Put #1, , r\n  Get #1, 1, q\n  Close\n"
                "  Print q.i; q.l; q.x; q.d; q.c; q.s; q.f; q.v; q.w; IsEmpty(q.e)\n"
                "  Print q.n.a; q.n.f; q.arr(1); q.arr(2); Len(q.sa(1)); q.sa(2); q.ra(1).f; "
                "q.ra(2).a; q.ra(2).f\n"
                "End Sub\n"));
    ASSERT_EQ(RunSub("MAIN"), 0u);
    EXPECT_EQ(Bytes("out"), Canonical(kRecBytes));
    EXPECT_EQ(host.printed(),
              "-2  16909060  1.5  1  1.2345 hiab   7 xyz-1 \n 1 cat 3  4  0 qdog 6   x\n");
}

// A record's Variant member may hold an object: it is released with the record's scope, and a
// record holding one cannot be copied (157). Records inside objects give back their strings when
// the object goes.
TEST_F(RecordFileTest, ObjectsAndStringsHeldThroughRecords) {
    ASSERT_TRUE(
        Compile("Type Held\n  v As Variant\n  s As String\nEnd Type\n"
                "Class C\n  Public h As Held\n  Public many(1 To 2) As Held\n"
                "  Sub Delete\n    Print \"bye\"\n  End Sub\nEnd Class\n"
                "Sub Scope\n  Dim a As Held, b As Held\n  Set a.v = New C\n  On Error Resume "
                "Next\n  b = a\n  Print Err\n"
                "End Sub\n"
                "Sub Owner\n  Dim o As New C\n  o.h.s = \"abc\": o.many(2).s = \"def\"\n  "
                "o.many(1) = o.h\n  Delete o\n"
                "  Print \"deleted\"\nEnd Sub\n"));
    ASSERT_EQ(RunSub("SCOPE"), 0u);
    EXPECT_EQ(host.printed(), " 157 \nbye\n");
    const std::size_t live = Live();
    ASSERT_EQ(RunSub("OWNER"), 0u);
    EXPECT_EQ(host.printed(), "bye\ndeleted\n");
    EXPECT_EQ(Live(), live);
}

// GET in a RANDOM file: a value that runs past its record reads on into the next one while the
// file goes on (62 at its end); one piece longer than the record length is 59.
TEST_F(RecordFileTest, RandomGetReadsOnOrRefusesLongPieces) {
    struct Case {
        const char* what;
        const char* bytes;
        const char* body;
        const char* printed;
    } cases[] = {
        {"a text that goes on in the next record", "08 00 03 00 61 62 63",
         "  Dim v\n  Open \"in\" For Random As #1 Len = 4\n  Get #1, 1, v\n  Print v; Seek(1); "
         "Err\n",
         "abc 2  0 \n"},
        {"the file ends inside the text", "08 00 03 00 61",
         "  Dim v\n  Open \"in\" For Random As #1 Len = 4\n  Get #1, 1, v\n  Print Err\n",
         " 62 \n"},
        {"a text longer than a record", "08 00 05 00 68 65 6C 6C 6F",
         "  Dim v\n  Open \"in\" For Random As #1 Len = 4\n  Get #1, 1, v\n  Print Err\n",
         " 59 \n"},
        {"an Integer in records of one byte", "07 00",
         "  Dim n As Integer\n  Open \"in\" For Random As #1 Len = 1\n  Get #1, 1, n\n  Print "
         "Err\n",
         " 59 \n"},
        {"a String member longer than a record", "05 00 68 65 6C 6C 6F",
         "  Dim t As Short\n  Open \"in\" For Random As #1 Len = 4\n  Get #1, 1, t\n  Print Err\n",
         " 59 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHex("in", c.bytes);
        EXPECT_EQ(
            RunProgram(
                std::string(
                    "Type Short\n  s As String\nEnd Type\nSub Main\n  On Error Resume Next\n") +
                c.body + "  Close\nEnd Sub\n"),
            c.printed);
    }
}

}  // namespace
}  // namespace merok::script::testing
