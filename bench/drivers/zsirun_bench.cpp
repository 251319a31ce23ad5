// zsirun_bench: compiles MerokScript source files in one session and runs the SUB MAIN of the
// last module, writing what the script PRINTs to standard output; a USE of a module made
// before is answered with it. With -t it reports the time of each phase and the peak memory on
// standard error, for bench/run.
//   zsirun_bench [-t] [-c] [-s dir] [-l] file...
//     -c      compile only (no run)
//     -s dir  save every compiled module as dir/<NAME>.zso
//     -l      the files are ".zso" modules to load instead of sources to compile
#include "zsi.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool g_failed = false;
// The modules made so far by their names in upper case: a USE of one of them is answered
// with it.
std::vector<std::pair<std::string, ZSIMODULE>> g_modules;

std::string Upper(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

uint16_t Host(ZSISESSION, uint16_t event, uintptr_t a1, uintptr_t a2) {
    switch (event) {
        case ZSI_EVENT_PRINT_LINE:
            std::fwrite(reinterpret_cast<const char*>(a1), 1, a2, stdout);
            std::fputc('\n', stdout);
            break;
        case ZSI_EVENT_PRINT_OPEN:
            std::fwrite(reinterpret_cast<const char*>(a1), 1, a2, stdout);
            break;
        case ZSI_EVENT_USE_MODULE:
            for (const auto& [name, module] : g_modules)
                if (name == Upper(reinterpret_cast<const char*>(a1)))
                    reinterpret_cast<ZSIUSEREQUEST*>(a2)->module = module;
            break;
        case ZSI_EVENT_RUN_ERROR:
            std::fprintf(stderr, "run-time error %u: %s\n", static_cast<unsigned>(a2),
                         reinterpret_cast<const char*>(a1));
            g_failed = true;
            break;
        default:
            break;
    }
    return 0;
}

uint16_t CompileError(ZSISESSION, ZSIMODULE, uint16_t, uint16_t id, uint16_t line, const char* text,
                      const char* file) {
    std::fprintf(stderr, "compile error %u at line %u%s%s: %s\n", id, line, file ? " of " : "",
                 file ? file : "", text ? text : "");
    return 0;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// The module's name: the file's base name without its extension, in upper case.
std::string ModuleName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return Upper(name.substr(0, name.find('.')));
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

int Usage() {
    std::fputs("usage: zsirun_bench [-t] [-c] [-s dir] [-l] file...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool timings = false, compile_only = false, load = false;
    std::string save_dir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-t")
            timings = true;
        else if (a == "-c")
            compile_only = true;
        else if (a == "-l")
            load = true;
        else if (a == "-s" && i + 1 < argc)
            save_dir = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
    if (files.empty()) return Usage();

    ZSISESSION session = 0;
    if (ZSIOPEN("zsirun_bench", "", Host, &session) != ZSI_S_OK) {
        std::fputs("cannot open a session\n", stderr);
        return 1;
    }
    std::vector<std::string> sources(files.size());
    if (!load)
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!ReadFile(files[i], sources[i])) {
                std::fprintf(stderr, "cannot read %s\n", files[i].c_str());
                return 1;
            }

    ZSIMODULE last = 0;
    std::vector<ZSIMODULE> made;
    auto start = Clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        ZSISTATUS st;
        if (load) {
            st = ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(files[i].c_str()), 0, 0,
                         &last);
        } else {
            ZSISOURCESTREAM stream{sources[i].c_str(), nullptr, 0};
            const std::string name = ModuleName(files[i]);
            st = ZSICOMPILE(session, name.c_str(), reinterpret_cast<uintptr_t>(&stream), nullptr,
                            ZSI_READ_STREAM, CompileError, 0, &last);
        }
        if (st != ZSI_S_OK) {
            std::fprintf(stderr, "%s of %s failed with status %u\n", load ? "load" : "compile",
                         files[i].c_str(), st);
            return 1;
        }
        made.push_back(last);
        g_modules.emplace_back(Upper(ZSIMODULENAMEPTR(session, last)), last);
    }
    const double prepare_s = Seconds(start);

    if (!save_dir.empty() && !load) {
        for (ZSIMODULE m : made) {
            const std::string path = save_dir + "/" + ZSIMODULENAMEPTR(session, m) + ".zso";
            if (ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>(path.c_str())) !=
                ZSI_S_OK) {
                std::fprintf(stderr, "cannot save %s\n", path.c_str());
                return 1;
            }
        }
    }

    double run_s = 0;
    if (!compile_only) {
        uint16_t main_symbol = 0;
        if (ZSIMODULEPROCFIND(session, last, "MAIN", &main_symbol) != ZSI_S_OK ||
            main_symbol == 0) {
            std::fputs("the last module has no SUB MAIN\n", stderr);
            return 1;
        }
        start = Clock::now();
        const ZSISTATUS rc = ZSIRUN(session, last, main_symbol, 0, nullptr);
        run_s = Seconds(start);
        std::fflush(stdout);
        if (rc != ZSI_S_OK) g_failed = true;
    }
    ZSICLOSE(session);

    if (timings) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "%s_s=%.6f run_s=%.6f maxrss_kb=%ld\n", load ? "load" : "compile",
                     prepare_s, run_s, usage.ru_maxrss);
    }
    return g_failed ? 1 : 0;
}
