// Fuzz target of the application file's readers: the input as a description (what parses
// encodes to values that decode to the same image, and dumps to a text that parses to it
// again) and as the bytes of every value (refused or decoded, never a crash).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/outside/qrlappl/application_image.h"
#include "platform/outside/qrlappl/application_text.h"

using namespace merok::qrlappl;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void RoundTrip(const ApplicationImage& image) {
    Check(DecodeAppData(EncodeAppData(image.data), nullptr) == image.data);
    Check(DecodeSource(EncodeSource(image.global_source)) == image.global_source);
    for (const auto& s : image.screens) {
        ScreenImage header;
        DecodeScreenHeader(EncodeScreenHeader(s), header);
        Check(header.title == s.title && header.rect == s.rect && header.style == s.style &&
              header.events == s.events);
        Check(DecodeSource(EncodeSource(s.source)) == s.source);
        Check(DecodeObjects(EncodeObjects(s.objects)) == s.objects);
    }
    for (const auto& c : image.connections) Check(DecodeConnection(c.name, EncodeConnection(c)) == c);
    Check(ParseDescription(DumpDescription(image)) == image);
}

template <typename F>
void Refused(F&& f) {
    try {
        f();
    } catch (const ImageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        RoundTrip(ParseDescription(text));
    } catch (const ImageError&) {
    }
    const std::span<const std::uint8_t> bytes(data, size);
    Refused([&] { DecodeAppData(bytes, nullptr); });
    Refused([&] { DecodeSource(bytes); });
    Refused([&] {
        ScreenImage s;
        DecodeScreenHeader(bytes, s);
    });
    Refused([&] { DecodeObjects(bytes); });
    Refused([&] { DecodeConnection("C", bytes); });
    return 0;
}
