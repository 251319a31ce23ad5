// LeakSanitizer's suppressions in the fuzz build, linked into every libFuzzer target.
//
// fontconfig keeps for the life of the process what it allocates while it parses its
// configuration files (the expression trees and strings of FcConfigParseAndLoad); at exit, or
// at libFuzzer's leak check after an input, LeakSanitizer counts them as lost and the target
// stops within minutes on a leak that is no fault of the code under test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
