// DECLARE ... LIB calls: a shared object of our own called with every argument form, libc by
// name and by absolute path, built-in modules whose signatures refuse a mismatched
// declaration, the variable part of call kind 3, and the load and entry errors.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

const std::string kNative = MEROK_TEST_NATIVE;

ValueSlot Ref(void* p, std::uint8_t type, std::uint8_t more = 0) {
    ValueSlot v = MakeEmptySlot();
    v.v.ptr = p;
    v.type = type;
    v.flags = static_cast<std::uint8_t>(kSlotIndirect | more);
    return v;
}

class ExternalCallsTest : public HostTest {
protected:
    // Compiles the declarations into a module of their own.
    ScriptModule& Declare(const std::string& text) {
        ZSIMODULE m = 0;
        EXPECT_EQ(Compile(text, "DECLS", m), 0) << (g_errors.empty() ? "" : g_errors[0]);
        decls = ModuleOf(*s, m);
        return *decls;
    }
    // Calls the procedure; answers the run-time error it raised, 0 for none.
    std::uint16_t Call(const char* name, ValueSlot* result, std::vector<ValueSlot> args,
                       ScriptModule* in = nullptr) {
        ScriptModule& m = in ? *in : *decls;
        const std::uint16_t symbol = Find(m, name);
        EXPECT_NE(symbol, 0) << name;
        lastArgs = std::move(args);
        try {
            CallExternalProcedure(*s->current, m, symbol, result, lastArgs.data(),
                                  static_cast<std::uint16_t>(lastArgs.size()));
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.code >> 16, kRunErrorFamily);  // an ordinary, trappable run-time error
            return static_cast<std::uint16_t>(e.code & 0xFFFF);
        }
        return 0;
    }
    ValueSlot Text(const char* t) {
        ValueSlot v = MakeEmptySlot();
        v.setString(AllocRunString(t, -1, s->strings));
        return v;
    }
    std::string View(StringHandle h) { return std::string(s->strings.View(h)); }
    ScriptModule* decls = nullptr;
    std::vector<ValueSlot> lastArgs;
};

TEST_F(ExternalCallsTest, ValuesReferencesAndResults) {
    Declare("Declare Function Mix Lib \"" + kNative +
            "\" Alias \"Mix\" (ByVal i As Integer, ByVal l As Long, ByVal f As Single, ByVal d As "
            "Double, ByVal c As Currency, "
            "ByVal s As String) As Double\n"
            "Declare Sub Bump Lib \"" +
            kNative +
            "\" Alias \"Bump\" (i As Integer, l As Long, d As Double, v As Variant)\n"
            "Declare Function Greet Lib \"" +
            kNative +
            "\" Alias \"Greet\" () As String\n"
            "Declare Function Twice Lib \"" +
            kNative +
            "\" Alias \"Twice\" (ByVal c As Currency) As Currency\n"
            "Declare Function Deref Lib \"" +
            kNative + "\" Alias \"Deref\" (p As Long) As Long\n");
    ValueSlot r = MakeEmptySlot();
    ValueSlot money = MakeEmptySlot();
    money.setCurrency(12500);
    ASSERT_EQ(Call("MIX", &r,
                   {Integer(3),
                    [] {
                        ValueSlot v = MakeEmptySlot();
                        v.setLong(40);
                        return v;
                    }(),
                    [] {
                        ValueSlot v = MakeEmptySlot();
                        v.setSingle(0.5f);
                        return v;
                    }(),
                    [] {
                        ValueSlot v = MakeEmptySlot();
                        v.setDouble(0.25);
                        return v;
                    }(),
                    money, Text("abcd")}),
              0);
    EXPECT_EQ(r.type, VtDouble);
    EXPECT_DOUBLE_EQ(r.v.f64, 49.0);
    ReleaseSlot(*s, lastArgs[5]);

    // By reference: the procedure's changes reach the variables; a value of another type
    // (an Integer for the Long) goes through a temporary.
    std::int16_t i = 1;
    std::int32_t l = 2;
    double d = 1.5;
    ValueSlot var = MakeEmptySlot();
    ASSERT_EQ(Call("BUMP", nullptr,
                   {Ref(&i, VtInteger), Ref(&l, VtLong), Ref(&d, VtDouble), Ref(&var, VtEmpty)}),
              0);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(l, 1002);
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_EQ(var.v.i16, 9);
    std::int16_t small = 5;
    ASSERT_EQ(
        Call("BUMP", nullptr,
             {Ref(&i, VtInteger), Ref(&small, VtInteger), Ref(&d, VtDouble), Ref(&var, VtEmpty)}),
        0);
    EXPECT_EQ(small, 5);  // not written through: it is no Long

    ASSERT_EQ(Call("GREET", &r, {}), 0);
    ASSERT_EQ(r.type, VtString);
    EXPECT_EQ(View(r.v.str), "hi there");
    ReleaseSlot(*s, r);
    ASSERT_EQ(Call("TWICE", &r, {money}), 0);
    EXPECT_EQ(r.type, VtCurrency);
    EXPECT_EQ(r.v.cy, 25000);

    // An argument marked BYVAL for a by-reference Long passes its value in place of an address.
    ValueSlot zero = MakeEmptySlot();
    zero.setLong(0);
    zero.flags |= kSlotByValue;
    ASSERT_EQ(Call("DEREF", &r, {zero}), 0);
    EXPECT_EQ(r.v.i32, -1);
    l = 77;
    ASSERT_EQ(Call("DEREF", &r, {Ref(&l, VtLong)}), 0);
    EXPECT_EQ(r.v.i32, 77);
}

TEST_F(ExternalCallsTest, StringsAndTheirCopyBack) {
    Declare("Declare Sub Shout Lib \"" + kNative +
            "\" Alias \"Shout\" (s As String)\n"
            "Declare Sub Replace Lib \"" +
            kNative +
            "\" Alias \"Replace\" (s As String)\n"
            "Declare Sub Stamp Lib \"" +
            kNative + "\" Alias \"Stamp\" (ByVal s As String)\n");
    // A variable's text is changed in place, and no other holder of the same string sees it.
    StringHandle shared = AllocRunString("abc", 3, s->strings);
    StringHandle variable = AddRefRunString(s->strings, shared);
    ASSERT_EQ(Call("SHOUT", nullptr, {Ref(&variable, VtString)}), 0);
    EXPECT_EQ(View(variable), "ABC");
    EXPECT_EQ(View(shared), "abc");
    // A text pointer the procedure replaces gives the variable a new string with that text.
    ASSERT_EQ(Call("REPLACE", nullptr, {Ref(&variable, VtString)}), 0);
    EXPECT_EQ(View(variable), "replaced");
    // BYVAL from a variable: the variable holds the private copy the procedure changed.
    ASSERT_EQ(Call("STAMP", nullptr, {Ref(&variable, VtString)}), 0);
    EXPECT_EQ(View(variable), "#eplaced");
    ReleaseString(*s, variable);
    ReleaseString(*s, shared);
    // A fixed-length string passed BYVAL gets the changes to its copy back; by reference
    // the procedure writes into the buffer itself.
    char fixed[5] = {'x', 'y', 'z', ' ', ' '};
    ValueSlot f = Ref(fixed, VtString, kSlotFixed);
    f.extra = 5;
    ASSERT_EQ(Call("STAMP", nullptr, {f}), 0);
    EXPECT_EQ(std::string(fixed, 5), "#yz  ");
    ASSERT_EQ(Call("SHOUT", nullptr, {f}), 0);
    EXPECT_EQ(std::string(fixed, 5), "#YZ  ");
    // A temporary passed by reference is released and its slot emptied.
    const std::size_t live = s->strings.LiveCount();
    ASSERT_EQ(Call("SHOUT", nullptr, {Text("temp")}), 0);
    EXPECT_EQ(lastArgs[0].type, VtEmpty);
    EXPECT_EQ(s->strings.LiveCount(), live);
}

TEST_F(ExternalCallsTest, VariantsObjectsAndTheVariablePart) {
    ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr,
                               nullptr, 0),
              0);
    Declare("Declare Sub SetKey Lib \"" + kNative + "\" Alias \"SetKey\" (g As Gadget)\n");
    const ZSITYPEENTRY echo[] = {{0, 0}, {0x800, 0}};  // a Variant result, a Variant by value
    ASSERT_EQ(ZSIPROCREGISTER(session, "Echo", kNative.c_str(), reinterpret_cast<uintptr_t>("Echo"),
                              1, 1, echo),
              0);
    ValueSlot r = MakeEmptySlot();
    ValueSlot seven = Integer(7);
    seven.markVariant();
    ASSERT_EQ(Call("ECHO", &r, {seven}, &Registry()), 0);
    EXPECT_EQ(r.type, VtInteger);
    EXPECT_EQ(r.v.i16, 7);
    EXPECT_TRUE(r.isVariant());

    // A host object variable that is Nothing holds the object whose key the procedure wrote.
    std::uint32_t object = 0;
    ASSERT_EQ(Call("SETKEY", nullptr, {Ref(&object, VtHostObject)}), 0);
    ASSERT_NE(object, 0u);
    auto* cell = dynamic_cast<HostObjectCell*>(s->objects_rt->find(object));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->context.key, 4242u);
    EXPECT_EQ(cell->refs, 1u);
    // The same key again changes nothing.
    ASSERT_EQ(Call("SETKEY", nullptr, {Ref(&object, VtHostObject)}), 0);

    // Call kind 3: further arguments as a variable part after the declared ones.
    const ZSITYPEENTRY types[] = {{2, 0}, {0x801, 0}};
    ASSERT_EQ(ZSIPROCREGISTER(session, "CountExtra", kNative.c_str(),
                              reinterpret_cast<uintptr_t>("CountExtra"), 4, 1, types),
              0);
    ValueSlot five = MakeEmptySlot(), seven2 = MakeEmptySlot();
    five.setLong(5);
    seven2.setLong(7);
    ASSERT_EQ(Call("COUNTEXTRA", &r, {Integer(2), five, seven2}, &Registry()), 0);
    EXPECT_EQ(r.v.i32, 2000 + 200 + 12);
}

TEST_F(ExternalCallsTest, LibcByNameAndByPath) {
    // The C library's own strlen (a sanitizer may put a strlen of its own in the program).
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(libc, "strlen"), &info), 0);
    dlclose(libc);
    Declare(
        "Declare Function strlen Lib \"libc.so.6\" (ByVal s As String) As Long\n"
        "Declare Function StrLenAt Lib \"" +
        std::string(info.dli_fname) + "\" Alias \"strlen\" (ByVal s As String) As Long\n");
    for (const char* name : {"STRLEN", "STRLENAT"}) {
        ValueSlot r = MakeEmptySlot();
        ASSERT_EQ(Call(name, &r, {Text("hello")}), 0) << name;
        EXPECT_EQ(r.v.i32, 5) << name;
        ReleaseSlot(*s, lastArgs[0]);
    }
    // Bound once: the entry stays cached in the symbol.
    EXPECT_NE(decls->symbols.u32(Find(*decls, "STRLEN") + sym::kEntryHandle), 0u);
}

TEST_F(ExternalCallsTest, SignaturesAndLoadErrors) {
    Declare(
        "Declare Function lstrlen Lib \"kernel\" (ByVal s As String) As Integer\n"
        "Declare Function RefLen Lib \"kernel\" Alias \"lstrlen\" (s As String) As Integer\n"
        "Declare Function LongLen Lib \"KERNEL.EXE\" Alias \"lstrlen\" (ByVal s As String) As "
        "Long\n"
        "Declare Function Gone Lib \"nosuchlibrary\" () As Long\n"
        "Declare Function Missing Lib \"" +
        kNative +
        "\" () As Long\n"
        "Declare Function Local Lib \"cwdlib\" Alias \"Greet\" () As String\n"
        "Declare Function Relative Lib \"./libcwdlib.so\" Alias \"Greet\" () As String\n");
    // A library in the current directory is never taken, by a bare name or a relative path.
    merok::testkit::TempDir dir;
    std::filesystem::copy_file(kNative, dir / "libcwdlib.so");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    struct Case {
        const char* what;
        const char* name;
        bool text;
        std::uint16_t error;
    };
    const Case cases[] = {
        {"a matching declaration", "LSTRLEN", true, 0},
        {"a by-reference String where the entry takes text", "REFLEN", true, 162},
        {"a Long result where the entry answers an Integer", "LONGLEN", true, 164},
        {"a library that does not load", "GONE", false, 48},
        {"the same library again", "GONE", false, 48},
        {"an entry the library lacks", "MISSING", false, 165},
        {"a bare name in the current directory", "LOCAL", false, 48},
        {"a relative path", "RELATIVE", false, 48},
    };
    for (const Case& c : cases) {
        ValueSlot r = MakeEmptySlot();
        std::vector<ValueSlot> args;
        if (c.text) args.push_back(Text("abcd"));
        EXPECT_EQ(Call(c.name, &r, args), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(r.v.i16, 4) << c.what;
        }
        for (auto& a : lastArgs) ReleaseSlot(*s, a);
    }
    std::filesystem::current_path(cwd);
    // By ordinal: the built-in module's numbered entry; a shared object has no numbers.
    const ZSITYPEENTRY types[] = {{1, 0}, {0x806, 0}};
    ASSERT_EQ(ZSIPROCREGISTER(session, "LenByNumber", "KERNEL", 90, 1 | ZSI_PROC_ORDINAL, 1, types),
              0);
    ASSERT_EQ(
        ZSIPROCREGISTER(session, "Numbered", kNative.c_str(), 3, 1 | ZSI_PROC_ORDINAL, 1, types),
        0);
    ValueSlot r = MakeEmptySlot();
    EXPECT_EQ(Call("LENBYNUMBER", &r, {Text("xyz")}, &Registry()), 0);
    EXPECT_EQ(r.v.i16, 3);
    ReleaseSlot(*s, lastArgs[0]);
    EXPECT_EQ(Call("NUMBERED", &r, {Text("xyz")}, &Registry()), 165);
    ReleaseSlot(*s, lastArgs[0]);
}

}  // namespace
}  // namespace merok::script::testing
