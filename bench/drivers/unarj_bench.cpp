// unarj_bench: extracts every member of each archive below a directory through the extraction
// server's entry points (UNARJ_INIT, UNARJ_EXEC, UNARJ_FINI), as a program embedding the server
// does. With -t it reports the time and the peak memory on standard error, for bench/run.
//   unarj_bench [-t] directory archive...
#include "arjx.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool timings = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-t")
            timings = true;
        else
            args.push_back(a);
    }
    if (args.size() < 2) {
        std::fputs("usage: unarj_bench [-t] directory archive...\n", stderr);
        return 2;
    }
    std::string directory = args[0];
    if (directory.back() != '/') directory += '/';

    const auto start = std::chrono::steady_clock::now();
    Unarj_Control* control = UNARJ_INIT();
    if (!control) {
        std::fputs("UNARJ_INIT failed\n", stderr);
        return 1;
    }
    control->directory = directory.c_str();
    int failed = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const char* argv_exec[] = {args[i].c_str()};
        if (int16_t rc = UNARJ_EXEC(1, argv_exec, control); rc != UNARJ_OK) {
            std::fprintf(stderr, "%s: result %d\n", args[i].c_str(), rc);
            failed = 1;
        }
    }
    UNARJ_FINI(control);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (timings) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "extract_s=%.6f maxrss_kb=%ld\n", seconds, usage.ru_maxrss);
    }
    return failed;
}
