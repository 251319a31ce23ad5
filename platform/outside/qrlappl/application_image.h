// An application file held in memory: every value the application and screen modules keep in
// the container (docs/application-format.md), encoded and decoded field by field. Decoding
// checks a value whole and throws ImageError with what is wrong; nothing is built from a value
// that did not decode.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace merok::qrlappl {

constexpr std::uint16_t kApplicationVersion = 1200;
constexpr std::uint16_t kValueFormat = 1;
constexpr std::size_t kMaxObjects = 4096;
constexpr std::size_t kMaxEvents = 64;
constexpr std::size_t kMaxDepth = 8;
constexpr std::size_t kMaxObjectName = 40;
constexpr std::size_t kMaxContainerName = 31;
constexpr std::size_t kMaxConnectionCells = 64;

// Data kinds of the values (as the container schema numbers them).
enum : std::uint8_t {
    kDataScreenHeader = 3,
    kDataScreenSource = 5,
    kDataScreenObjects = 6,
    kDataAppData = 8,
    kDataGlobalSource = 10,
    kDataConnection = 14,
};

struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rect32 {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Rect32&, const Rect32&) = default;
};

enum : std::uint8_t {
    kFlagVisible = 0x01,
    kFlagEnabled = 0x02,
    kFlagTabStop = 0x04,
    kFlagTransparent = 0x08,
    kFlagDefault = 0x10,
};

struct EventImage {
    std::uint16_t event = 0;
    std::string procedure;
    friend bool operator==(const EventImage&, const EventImage&) = default;
};

struct ObjectImage {
    std::uint16_t type = 0;
    std::string name, text;
    Rect32 rect;
    std::uint32_t style = 0;
    std::uint32_t text_color = 0, back_color = 0x00FFFFFF;
    std::uint8_t flags = kFlagVisible | kFlagEnabled | kFlagTabStop;
    std::uint8_t line_style = 0, line_width = 1;
    std::uint16_t justify = 0;
    std::int16_t value = 0;
    std::uint32_t interval = 0;
    std::string font_name;
    std::int16_t font_size = 0;
    std::vector<EventImage> events;
    std::vector<ObjectImage> members;
    std::vector<std::uint8_t> data_record;
    friend bool operator==(const ObjectImage&, const ObjectImage&) = default;
};

struct ScreenImage {
    std::string name;
    std::string title;
    Rect32 rect;
    std::uint32_t style = 0;
    std::vector<EventImage> events;  // the screen's own (Load, Unload)
    std::string source;
    std::vector<ObjectImage> objects;
    friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

// A connection's definition matrix, row by row.
struct ConnectionImage {
    std::string name;
    std::uint32_t columns = 6;
    std::vector<std::vector<std::string>> rows;
    friend bool operator==(const ConnectionImage&, const ConnectionImage&) = default;
};

// The application data value without its icon.
struct AppDataImage {
    std::uint16_t version = kApplicationVersion;
    std::string title, main_screen, description;
    std::uint32_t header_value = 0;
    std::uint16_t locked = 0;
    friend bool operator==(const AppDataImage&, const AppDataImage&) = default;
};

struct ApplicationImage {
    AppDataImage data;
    std::string global_source;
    std::vector<ScreenImage> screens;
    std::vector<ConnectionImage> connections;
    friend bool operator==(const ApplicationImage&, const ApplicationImage&) = default;
};

using Bytes = std::vector<std::uint8_t>;

// The application data up to its icon; DecodeAppData answers where the icon begins.
Bytes EncodeAppData(const AppDataImage& data);
AppDataImage DecodeAppData(std::span<const std::uint8_t> bytes, std::size_t* icon_at);
Bytes EncodeSource(const std::string& source);
std::string DecodeSource(std::span<const std::uint8_t> bytes);
Bytes EncodeScreenHeader(const ScreenImage& screen);
void DecodeScreenHeader(std::span<const std::uint8_t> bytes, ScreenImage& screen);
Bytes EncodeObjects(const std::vector<ObjectImage>& objects);
// data_offsets (may be null) receives, in object order (members after their group), the
// offset within the value of every data object's record.
std::vector<ObjectImage> DecodeObjects(std::span<const std::uint8_t> bytes,
                                       std::vector<std::size_t>* data_offsets = nullptr);
Bytes EncodeConnection(const ConnectionImage& connection);
ConnectionImage DecodeConnection(const std::string& name, std::span<const std::uint8_t> bytes);

// Checks a name of a container object (screen, connection): 1 to 31 bytes, no NUL.
void CheckContainerName(const std::string& what, const std::string& name);
// Checks what decoding checks, for an image built from a description.
void CheckImage(const ApplicationImage& image);

}  // namespace merok::qrlappl
