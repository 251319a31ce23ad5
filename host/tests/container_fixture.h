// The container library started once per process, the default heap in place, and helpers to
// write and read whole values.
#pragma once

#include "qrlhost/container.h"
#include "qrlhost/heap.h"

#include "platform/outside/qrlutil/qrlutil.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap is put in place before the library starts. If the start fails, the assertion
        // keeps the test body from running.
        QLUSEDEFAULTHEAP("Default");
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
    }
    std::string file(const char* name) const { return (dir / name).string(); }
    // Names in the directory: what a close leaves behind.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to compare them with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    merok::testkit::TempDir dir;
};

// Writes the bytes in one call whose result is a signed 16-bit count, so they must number at most
// 32767. A failed assertion leaves only this helper; the calling test goes on.
inline void put(ContainerObjectHandle o, std::uint8_t kind, const std::string& bytes) {
    ContainerDataHandle d = CONTAINERDATANEW(o, kind, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(CONTAINERWRITE(d, bytes.data(), static_cast<std::uint16_t>(bytes.size())),
              static_cast<std::int16_t>(bytes.size()));
    ASSERT_TRUE(CONTAINERDATACLOSE(d) & 0xFF);
}

inline std::string get(ContainerObjectHandle o, std::uint8_t kind) {
    ContainerDataHandle d = CONTAINERDATAOPEN(o, kind, 0);
    // A missing value gets a text of its own, so it cannot be mistaken for an empty one.
    if (!d) return "<none>";
    std::string s(70000, '\0');
    std::size_t at = 0;
    // Reads of 30000 keep the count within a signed 16-bit result. Zero at the end of the value or
    // a negative answer on failure stops the loop.
    for (std::int16_t n; (n = CONTAINERREAD(d, s.data() + at, 30000)) > 0;)
        at += static_cast<std::size_t>(n);
    CONTAINERDATACLOSE(d);
    s.resize(at);
    return s;
}

// A small application: header, two screens, a connection, each with a value.
inline void build_app(const std::string& path) {
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    for (const char* name : {"Main", "Orders"}) {
        ContainerObjectHandle s = CONTAINEROBJECTNEW(c, kObjectScreen, name);
        put(s, 1, std::string("data of ") + name);
        CONTAINEROBJECTCLOSE(s);
    }
    ContainerObjectHandle conn = CONTAINEROBJECTNEW(c, kObjectConnection, "Sales");
    put(conn, 14, "dsn=sales");
    CONTAINEROBJECTCLOSE(conn);
    // Each object is closed before its container, and the close is checked because callers go on
    // to use the finished file.
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
}
