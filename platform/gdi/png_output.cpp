// The PNG drivers' output: each page one PNG file of the page raster, at the device
// resolution; a monochrome device mode gives grey pages.
#include <cstdint>

#include "platform/gdi/page_output.h"
#include "platform/gdi/png.h"
#include "platform/kernel/dos_file.h"

namespace merok::gdi {

namespace dos = kernel::dos;

namespace {

// Works on a copy, leaving the page as it was. The 50 rounds to nearest: pure green gives (255 *
// 59 + 50) / 100 = 150.
Raster Grey(const Raster& page) {
    Raster grey(page.Width(), page.Height());
    for (int y = 0; y < page.Height(); ++y) {
        const Pixel* from = page.Row(y);
        Pixel* to = grey.Row(y);
        for (int x = 0; x < page.Width(); ++x) {
            const Pixel p = from[x];
            const unsigned v =
                (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11 + 50) / 100;
            to[x] = (v << 16) | (v << 8) | v;
        }
    }
    return grey;
}

// All the work happens in EndPage, which receives the finished raster and writes a complete file.
// No state is open between pages, so starting, dropping and ending have nothing to do.
class PngOutput : public PageOutput {
public:
    PngOutput(OutputFiles files, const PageSetup& setup)
        : files_(std::move(files)), color_(setup.color) {}

    int StartPage() override { return 1; }
    void DropPage() override {}

    int EndPage(const Raster& page) override {
        const std::vector<std::uint8_t> bytes = color_ ? EncodePng(page) : EncodePng(Grey(page));
        if (bytes.empty()) return SP_ERROR;  // zlib could not be loaded
        std::uint16_t handle = 0;
        // Raised before use, so the first page is number 1; the number is used up even if creating
        // the file fails.
        const int r = files_.Create(++page_, handle);
        if (r < 0) return r;
        std::size_t done = 0;
        const std::uint16_t written = dos::Write(handle, bytes.data(), bytes.size(), done);
        // Closed whatever the write answered, and a failed close fails the page.
        const std::uint16_t closed = dos::Close(handle);
        // Only a reported full disk answers SP_OUTOFDISK; a short write or a failed close alone
        // gives SP_ERROR.
        if (written != dos::kOk || done != bytes.size() || closed != dos::kOk)
            return written == dos::kDiskFull ? SP_OUTOFDISK : SP_ERROR;
        return 1;
    }

    int EndDoc() override { return 1; }
    void Abort() override { files_.RemoveAll(); }

private:
    OutputFiles files_;
    bool color_;
    int page_ = 0;
};

}  // namespace

std::unique_ptr<PageOutput> MakePngOutput(OutputFiles files, const PageSetup& setup) {
    return std::make_unique<PngOutput>(std::move(files), setup);
}

}  // namespace merok::gdi
