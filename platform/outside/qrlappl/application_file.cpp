// The application's values in its container: each read whole into memory and decoded there.
#include "platform/outside/qrlappl/application_file.h"

#include <algorithm>
#include <memory>

#include "qrlhost/heap.h"
#include "qrlhost/pictures.h"

namespace merok::qrlappl {

namespace {

constexpr std::uint16_t kPictureVersion = 1116;
constexpr std::size_t kMaxValueBytes = 64u << 20;

[[noreturn]] void Fail(const std::string& what) {
    throw ImageError(what);
}

struct ObjectCloser {
    void operator()(ContainerObjectRecord* o) const { CONTAINEROBJECTCLOSE(o); }
};
using Object = std::unique_ptr<ContainerObjectRecord, ObjectCloser>;
struct DataCloser {
    void operator()(ContainerDataRecord* d) const { CONTAINERDATACLOSE(d); }
};
using Value = std::unique_ptr<ContainerDataRecord, DataCloser>;

Bytes Need(ContainerObjectHandle object, std::uint8_t kind, const std::string& what) {
    Bytes bytes;
    if (!ReadValue(object, kind, bytes)) Fail(what + ": the value is missing");
    return bytes;
}

// The icon behind the application data must be a picture the host can read.
void CheckIcon(ContainerObjectHandle object, std::size_t at) {
    Value v(CONTAINERDATAOPEN(object, kDataAppData, 0));
    Picture picture{};
    QLINITPICTURE(&picture);
    const bool read = v && CONTAINERSEEK(v.get(), static_cast<std::int32_t>(at), 0) >= 0 &&
                      QLRESTOREPICTURE(v.get(), &picture, kPictureVersion);
    QLDELETEPICTURE(&picture);
    if (!read) Fail("application data: the icon is damaged");
}

}  // namespace

bool WriteBytes(ContainerDataHandle value, const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - at, 0x7000));
        if (CONTAINERWRITE(value, bytes.data() + at, n) != static_cast<std::int16_t>(n)) return false;
        at += n;
    }
    return true;
}

bool WriteValue(ContainerObjectHandle object, std::uint8_t data_kind, const Bytes& bytes) {
    if (ContainerDataHandle old = CONTAINERDATAOPEN(object, data_kind, 0))
        if (!CONTAINERDATADELETE(old)) return false;
    Value v(CONTAINERDATANEW(object, data_kind, 0));
    return v && WriteBytes(v.get(), bytes);
}

bool ReadValue(ContainerObjectHandle object, std::uint8_t data_kind, Bytes& out) {
    Value v(CONTAINERDATAOPEN(object, data_kind, 0));
    if (!v) return false;
    out.clear();
    std::uint8_t chunk[0x4000];
    for (std::int16_t n; (n = CONTAINERREAD(v.get(), chunk, sizeof chunk)) > 0;) {
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > kMaxValueBytes) Fail("a value is larger than 64 MB");
    }
    return true;
}

ApplicationImage ReadApplication(ContainerHandle c, DataRecordPlaces* places) {
    ApplicationImage image;
    {
        Object app(CONTAINEROBJECTOPEN(c, kObjectAppData, nullptr));
        if (!app) Fail("the application data is missing");
        std::size_t icon_at = 0;
        image.data = DecodeAppData(Need(app.get(), kDataAppData, "application data"), &icon_at);
        CheckIcon(app.get(), icon_at);
    }
    if (Object global{CONTAINEROBJECTOPEN(c, kObjectGlobalModule, "Global")}) {
        try {
            image.global_source = DecodeSource(Need(global.get(), kDataGlobalSource, "source"));
        } catch (const ImageError& e) {
            Fail(std::string("global module: ") + e.what());
        }
    }
    char name[64] = {};
    for (ContainerObjectHandle cursor = nullptr; (cursor = CONTAINERENUMSCREENS(c, cursor, name));) {
        ScreenImage screen;
        screen.name = name;
        const std::string what = "screen " + screen.name;
        Object o(CONTAINEROBJECTOPEN(c, kObjectScreen, name));
        if (!o) Fail(what + ": it cannot be opened");
        std::vector<std::size_t> offsets;
        try {
            CheckContainerName("screen", screen.name);
            DecodeScreenHeader(Need(o.get(), kDataScreenHeader, "header"), screen);
            screen.source = DecodeSource(Need(o.get(), kDataScreenSource, "source"));
            screen.objects = DecodeObjects(Need(o.get(), kDataScreenObjects, "objects"), &offsets);
        } catch (const ImageError& e) {
            QLFREE(cursor);
            Fail(what + ": " + e.what());
        }
        image.screens.push_back(std::move(screen));
        if (places) places->screens.push_back(std::move(offsets));
    }
    for (CMObject at = nullptr; (at = CONTAINERENUMOBJECTS(c, at, kObjectConnection, name));) {
        const std::string what = std::string("connection ") + name;
        Object o(CONTAINEROBJECTOPEN(c, kObjectConnection, name));
        if (!o) Fail(what + ": it cannot be opened");
        try {
            image.connections.push_back(
                DecodeConnection(name, Need(o.get(), kDataConnection, "definition")));
        } catch (const ImageError& e) {
            Fail(what + ": " + e.what());
        }
    }
    CheckImage(image);
    return image;
}

bool WriteApplication(ContainerHandle c, const ApplicationImage& image) {
    CheckImage(image);
    {
        Object app(CONTAINEROBJECTNEW(c, kObjectAppData, nullptr));
        if (!app) return false;
        Value v(CONTAINERDATANEW(app.get(), kDataAppData, 0));
        if (!v) return false;
        if (!WriteBytes(v.get(), EncodeAppData(image.data))) return false;
        Picture none{};
        QLINITPICTURE(&none);
        const bool stored = QLSTOREPICTURE(v.get(), &none);
        QLDELETEPICTURE(&none);
        if (!stored) return false;
    }
    if (!image.global_source.empty()) {
        Object g(CONTAINEROBJECTNEW(c, kObjectGlobalModule, "Global"));
        if (!g || !WriteValue(g.get(), kDataGlobalSource, EncodeSource(image.global_source))) return false;
    }
    for (const auto& s : image.screens) {
        Object o(CONTAINEROBJECTNEW(c, kObjectScreen, s.name.c_str()));
        if (!o || !WriteValue(o.get(), kDataScreenHeader, EncodeScreenHeader(s)) ||
            !WriteValue(o.get(), kDataScreenSource, EncodeSource(s.source)) ||
            !WriteValue(o.get(), kDataScreenObjects, EncodeObjects(s.objects)))
            return false;
    }
    for (const auto& k : image.connections) {
        Object o(CONTAINEROBJECTNEW(c, kObjectConnection, k.name.c_str()));
        if (!o || !WriteValue(o.get(), kDataConnection, EncodeConnection(k))) return false;
    }
    return true;
}

}  // namespace merok::qrlappl
