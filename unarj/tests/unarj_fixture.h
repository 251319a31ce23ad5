// Helpers of the extraction tests: archives on disk, Debian's arj and 7zz, file contents.
#pragma once

#include "arjx.h"
#include "testkit/arj_writer.h"
#include "testkit/testkit.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace unarj_test {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    merok::testkit::write_file(p, std::string(b.begin(), b.end()));
}

// Runs a shell command line of the test itself (fixed programs and temporary paths only).
inline int RunShell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

inline std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A stored member holding text.
inline merok::testkit::ArjMember Stored(const std::string& name, const std::string& text) {
    merok::testkit::ArjMember m;
    m.name = name;
    m.data.assign(text.begin(), text.end());
    return m;
}

// A member of method 1 whose first table is invalid (code-length count above 19).
inline merok::testkit::ArjMember BadTableMember(const std::string& name) {
    merok::testkit::ArjMember m = Stored(name, "");
    m.method = 1;
    m.data = merok::testkit::BitWriter().put(1, 16).put(31, 5).bytes();
    m.original = 5;
    return m;
}

// An archive that ends in the middle of the data of its one stored member.
inline std::vector<std::uint8_t> CutShortArchive(const std::string& name) {
    auto a = merok::testkit::arj_archive({Stored(name, std::string(60000, 'a'))});
    a.resize(a.size() - 30000);
    return a;
}

// Text-like bytes that compress, from a fixed seed.
inline std::string SampleText(std::size_t n, unsigned seed) {
    static const char* words[] = {"merok ",    "archive ", "window ", "jor ",
                                  "table\r\n", "decode ",  "0123 ",   "zz "};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) s += words[gen() % 8];
    s.resize(n);
    return s;
}

// Random bytes (hardly compressible).
inline std::string SampleBinary(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// Writes the files below dir/src and archives them with arj; answers the archive's path.
inline fs::path MakeArj(const fs::path& dir, const std::string& archive,
                        const std::map<std::string, std::string>& files,
                        const std::string& switches) {
    fs::path src = dir / "src";
    std::string names;
    for (const auto& [name, text] : files) {
        fs::create_directories((src / name).parent_path());
        merok::testkit::write_file(src / name, text);
        names += " '" + name + "'";
    }
    fs::path out = dir / archive;
    int rc = RunShell("cd " + Quoted(src) + " && arj a -y " + switches + " " + Quoted(out) + names);
    if (rc != 0) throw std::runtime_error("arj failed");
    return out;
}

// Every member of an entry list, targets as given.
struct DigList {
    std::vector<ArjListType> entries;
    std::vector<ArjListType*> pointers;
    std::vector<std::string> sources, targets;

    DigList(std::vector<std::pair<std::string, std::string>> pairs) {
        for (auto& [s, t] : pairs) {
            sources.push_back(s);
            targets.push_back(t);
        }
        entries.resize(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            entries[i] = ArjListType{};
            entries[i].lpszSource = sources[i].c_str();
            entries[i].lpszTarget = targets[i].c_str();
            pointers.push_back(&entries[i]);
        }
    }
    int16_t Dig(const std::string& archive, Unarj_Control* control = nullptr) {
        return UNARJ_DIG(archive.c_str(), static_cast<uint16_t>(pointers.size()), pointers.data(),
                         control);
    }
};

// Extracts every member of an archive below dir with UNARJ_EXEC.
inline int16_t ExecAll(const fs::path& archive, const fs::path& dir,
                       Unarj_Control* control = nullptr) {
    Unarj_Control* c = control ? control : UNARJ_INIT();
    std::string base = dir.string() + "/";
    c->directory = base.c_str();
    std::string a = archive.string();
    const char* argv[] = {a.c_str()};
    int16_t r = UNARJ_EXEC(1, argv, c);
    c->directory = nullptr;
    if (!control) UNARJ_FINI(c);
    return r;
}

}  // namespace unarj_test
