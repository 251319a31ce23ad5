// The outside application module QRLAPPL: application files (docs/application-format.md)
// opened for running or designing, found, checked, closed, halted and terminated; their header
// read and written; their name for messages. An application that ends is sent to the
// manager window as message 1025 (lParam its ApplicationRecord, which the manager frees with
// ApplFree).
#pragma once

#include <cstdint>

#include "platform/outside/qrlscrn/screen_records.h"
#include "qrlhost/container.h"

extern "C" {

constexpr std::uint32_t kMessageApplicationEnded = 1025;

// The application's header: three heap strings (title, main screen, description) that the
// caller frees with UtilStringFree, a 32-bit value and the locked flag (1: may be run, not
// designed).
struct ApplicationHeader {
    char* title;
    char* main_screen;
    char* description;
    std::uint32_t value;
    std::uint16_t locked;
};

// True (low byte) when the header was read; heap is where the strings were wanted (the
// utility module keeps every string in its own memory).
std::uint16_t ApplReadHeader(ContainerHandle container, ApplicationHeader* header, void* heap);
// Rewrites the application data's header fields, keeping its icon; true when written.
std::uint16_t ApplWriteHeader(ContainerHandle container, const ApplicationHeader* header);
// The application's name for messages: the file name without directory and extension, at most
// size - 1 characters (size 32 in every caller).
void ApplDisplayName(char* buffer, const char* path, std::uint16_t size);
}
