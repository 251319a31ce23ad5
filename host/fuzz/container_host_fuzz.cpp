// Fuzz target of the application container through the host services, on a real file: the
// input, its container trailer repaired to fit it, is written as an application file, opened
// for reading and walked (every object of every kind, every value read whole), then opened for
// update, changed (a value rewritten, an object added, one deleted) and closed. An update that
// closes successfully must leave a file that opens again and holds the added object.
#include "qrlhost/container.h"
#include "qrlhost/heap.h"

#include "host/container_schema.h"
#include "platform/container/tests/trailer_repair.h"
#include "platform/containerhandlers/bento_handlers.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using merok::host::kDataKinds;

constexpr std::uint8_t kNamedKinds[] = {kObjectScreen, kObjectGlobalModule, kObjectAfid,
                                        kObjectConnection};
constexpr std::uint8_t kUnnamedKinds[] = {kObjectHeader, kObjectAppData};
constexpr std::uint16_t kReadPiece = 30000;
constexpr const char* kAddedScreen = "FuzzAdded";

char g_scratch[64];  // the scratch directory, removed at exit

void RemoveScratch() {
    std::filesystem::remove_all(g_scratch);
}

// The application file of every run, in a scratch directory made once (in memory where the
// machine offers it: every commit syncs the file and its directory); the container library is
// started once.
const std::string& AppFile() {
    static const std::string path = [] {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::snprintf(g_scratch, sizeof g_scratch, "%s/container-fuzz-XXXXXX", base);
        if (!::mkdtemp(g_scratch) || QLUSEDEFAULTHEAP("Default") != 0 || !(CONTAINERINIT() & 0xFF))
            std::abort();
        std::atexit(RemoveScratch);
        return std::string(g_scratch) + "/app.jor";
    }();
    return path;
}

void ReadAll(ContainerObjectHandle o) {
    std::vector<std::uint8_t> buffer(kReadPiece);
    for (int kind = 0; kind < kDataKinds; ++kind) {
        ContainerDataHandle d = CONTAINERDATAOPEN(o, static_cast<std::uint8_t>(kind), 0);
        if (!d) continue;
        while (CONTAINERREAD(d, buffer.data(), kReadPiece) > 0) {
        }
        CONTAINERSEEK(d, 0, 0);
        char* text = nullptr;
        CONTAINERREADSTRING(d, &text);
        UtilStringFree(&text);
        CONTAINERDATACLOSE(d);
    }
}

void Walk(ContainerHandle c) {
    char name[33];
    for (std::uint8_t kind : kNamedKinds) {
        for (CMObject o = CONTAINERENUMOBJECTS(c, nullptr, kind, name); o;
             o = CONTAINERENUMOBJECTS(c, o, kind, name)) {
            if (ContainerObjectHandle h = CONTAINEROBJECTOPEN(c, kind, name)) {
                ReadAll(h);
                CONTAINEROBJECTCLOSE(h);
            }
        }
    }
    for (std::uint8_t kind : kUnnamedKinds) {
        if (ContainerObjectHandle h = CONTAINEROBJECTOPEN(c, kind, nullptr)) {
            ReadAll(h);
            CONTAINEROBJECTCLOSE(h);
        }
    }
    for (ContainerObjectHandle s = CONTAINERENUMSCREENS(c, nullptr, name); s;
         s = CONTAINERENUMSCREENS(c, s, name)) {
    }
    char unique[32] = {};
    CONTAINERGENERATEUNIQUENAME(c, kObjectScreen, unique);
}

// Rewrites the first screen's data, adds a screen and deletes the first connection; true when
// the screen was added.
bool Change(ContainerHandle c) {
    char name[33];
    if (CONTAINERENUMOBJECTS(c, nullptr, kObjectScreen, name)) {
        if (ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, name)) {
            if (ContainerDataHandle d = CONTAINERDATAOPEN(s, 1, 0)) {
                CONTAINERWRITE(d, "changed", 7);
                CONTAINERDATACLOSE(d);
            }
            CONTAINEROBJECTCLOSE(s);
        }
    }
    ContainerObjectHandle added = CONTAINEROBJECTNEW(c, kObjectScreen, kAddedScreen);
    if (added) {
        if (ContainerDataHandle d = CONTAINERDATANEW(added, 1, 0)) {
            CONTAINERWRITESTRING(d, "added");
            CONTAINERDATACLOSE(d);
        }
        CONTAINEROBJECTCLOSE(added);
    }
    if (CONTAINERENUMOBJECTS(c, nullptr, kObjectConnection, name))
        CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(c, kObjectConnection, name));
    return added != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = AppFile();
    std::vector<std::uint8_t> bytes(data, data + size);
    reader_exercise::repair_trailer(bytes);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    // Errors of object and value calls reach this target; each call answers its failure value.
    BentoErrTarget target{};
    BentoErrTarget* previous = CONTAINERSETERRJMP(&target);
    if (ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead)) {
        Walk(c);
        CONTAINERCLOSE(c, 0);
    }
    if (ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate)) {
        Walk(c);
        const bool added = Change(c);
        if (CONTAINERCLOSE(c, 0) & 0xFF) {
            ContainerHandle again = CONTAINEROPEN(path.c_str(), kContainerRead);
            if (!again ||
                (added && !(CONTAINERDOESOBJECTEXIST(again, kObjectScreen, kAddedScreen) & 0xFF)))
                std::abort();  // a committed update lost the file or the change
            Walk(again);
            CONTAINERCLOSE(again, 0);
        } else if (CONTAINEROPENMODE(c)) {
            CONTAINERABORT(c);
        }
    }
    CONTAINERSETERRJMP(previous);
    return 0;
}
