// The PDF driver's output: each document one PDF file, written through cairo. A page is
// recorded in device pixels while it is drawn and placed on a PDF page of the device's size
// (72 points an inch) when it ends: text as text in the face the page used (so it can be
// selected and extracted), regions of one colour as rectangles, other pixels as images at the
// device resolution. A module of its own, loaded by the first PDF job (page_output.h).
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi/page_output.h"
#include "platform/gdi/real_font.h"
#include "platform/gdi/spooler.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"

namespace merok::gdi {

namespace dos = kernel::dos;

namespace {

// Device pixels become points through this: 2550 pixels at 300 dpi are 2550 * 72 / 300 = 612
// points, or 8.5 inches.
constexpr double kPointsPerInch = 72.0;

// The faces cairo draws text with, one per font file, kept for the process.
class FaceCache {
public:
    // Built on the first call; the language makes that first construction happen once even when
    // threads race for it.
    static FaceCache& Instance() {
        static FaceCache cache;
        return cache;
    }
    // Both pointers stay null for a file that could not be loaded.
    struct Face {
        FT_Face ft = nullptr;
        cairo_font_face_t* cairo = nullptr;
    };
    // Answers a pointer into the map, which stays good after the lock is released: map nodes do
    // not move when others are added, and nothing here erases one. The lock is held during loading
    // too, so two threads asking for one file load it once.
    const Face* Get(const std::string& file) {
        std::lock_guard g(lock_);
        auto it = faces_.find(file);
        // An entry without a cairo face is a remembered failure, so a bad file is not opened again
        // for each string drawn.
        if (it != faces_.end()) return it->second.cairo ? &it->second : nullptr;
        Face& f = faces_[file];
        if (!library_ && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        if (!library_ || FT_New_Face(library_, file.c_str(), 0, &f.ft) != 0) {
            f.ft = nullptr;
            return nullptr;
        }
        // The cairo face goes on using the FreeType face, which must therefore live as long;
        // neither is freed here.
        f.cairo = cairo_ft_font_face_create_for_ft_face(f.ft, 0);
        return &f;
    }

private:
    std::mutex lock_;
    FT_Library library_ = nullptr;
    std::map<std::string, Face> faces_;
};

// Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while cairo wants
// fractions: 0xFF8000 becomes 1.0, 0.502 and 0.
void SetColor(cairo_t* cr, Pixel p) {
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0,
                         (p & 0xFF) / 255.0);
}

// Weights of 30, 59 and 11 add up to 100, and the 50 rounds to nearest. Pure red gives (255 * 30 +
// 50) / 100 = 77, so 0x4D4D4D; white stays 255.
Pixel Grey(Pixel p) {
    const unsigned v =
        (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11 + 50) / 100;
    return (v << 16) | (v << 8) | v;
}

// Only adds rectangles to the current path; the caller then fills or clips with it. Right and
// bottom are exclusive, so the differences are the sizes. An empty region leaves the path empty,
// and clipping to that hides everything.
void AddRegion(cairo_t* cr, const RegionData& region) {
    for (const Band& b : region.Bands())
        for (const Span& s : b.spans)
            cairo_rectangle(cr, s.left, b.top, s.right - s.left, b.bottom - b.top);
}

// An image surface whose rows fill sets (transparent or black to begin with); null when cairo
// cannot make one.
template <class F>
cairo_surface_t* MakeImage(cairo_format_t format, int width, int height, F&& fill) {
    cairo_surface_t* image = cairo_image_surface_create(format, width, height);
    // On failure cairo answers a surface in an error state rather than null, so the status has to
    // be asked, and that surface is still released.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // The stride counts bytes, so the row address is worked out on the byte pointer before the
    // cast to 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) fill(reinterpret_cast<std::uint32_t*>(data + y * stride), y);
    // Cairo must be told that the pixels were changed behind its back, just as it had to be
    // flushed before they were touched.
    cairo_surface_mark_dirty(image);
    return image;
}

// Arcs run counterclockwise on the page when to is above from; the page's y grows downward,
// so cairo, whose angles turn the other way, draws them negative.
void AddPath(cairo_t* cr, const SinkPath& path) {
    cairo_new_path(cr);
    for (const SinkPath::Op& op : path.ops) {
        switch (op.kind) {
            case SinkPath::Op::kMove:
                cairo_move_to(cr, op.x, op.y);
                break;
            case SinkPath::Op::kLine:
                cairo_line_to(cr, op.x, op.y);
                break;
            case SinkPath::Op::kArc: {
                // Scaling by a zero radius would make the matrix singular and put the context in
                // an error state that stops all later drawing, so a flat arc becomes a line to its
                // centre.
                if (op.rx <= 0 || op.ry <= 0) {
                    cairo_line_to(cr, op.x, op.y);
                    break;
                }
                // The ellipse is a unit circle drawn under a scaled matrix. Cairo transforms
                // points as they are added, so restoring the matrix keeps the shape, while a later
                // stroke has an even width instead of a stretched one.
                cairo_matrix_t saved;
                cairo_get_matrix(cr, &saved);
                cairo_translate(cr, op.x, op.y);
                cairo_scale(cr, op.rx, op.ry);
                // From 0 to a quarter turn, the arc starts at (1, 0) and ends at (0, -1), which is
                // above the centre because y grows downward.
                if (op.to >= op.from)
                    cairo_arc_negative(cr, 0, 0, 1, -op.from, -op.to);
                else
                    cairo_arc(cr, 0, 0, 1, -op.from, -op.to);
                cairo_set_matrix(cr, &saved);
                break;
            }
            case SinkPath::Op::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

// Calls run Open, then StartPage, drawing through the sink and EndPage for each page, then EndDoc
// or Abort. Cairo holds the object's address for its write callback, so the object must stay in
// place while the surface lives.
class PdfOutput : public PageOutput, public PageSink {
public:
    PdfOutput(OutputFiles files, const PageSetup& setup, const std::string& title)
        : files_(std::move(files)), setup_(setup), title_(title) {}

    // The surface goes before the handle is closed: destroying an unfinished one still writes the
    // end of the file through Write.
    ~PdfOutput() override {
        DropPage();
        if (surface_) cairo_surface_destroy(surface_);
        if (open_) dos::Close(handle_);
    }

    int Open() {
        // One file serves the whole document, hence the fixed 0 where the PNG output passes a page
        // number.
        const int r = files_.Create(0, handle_);
        if (r < 0) return r;
        open_ = true;
        surface_ = cairo_pdf_surface_create_for_stream(
            &PdfOutput::Write, this, setup_.width * kPointsPerInch / setup_.dpi_x,
            setup_.height * kPointsPerInch / setup_.dpi_y);
        // The file is left open on this path; the factory at the end calls Abort, which closes it.
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return SP_ERROR;
        if (!title_.empty())
            cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE,
                                           kernel::AnsiToUtf8(title_).c_str());
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Jor");
        return 1;
    }

    // Null outside a page, and the drawing methods test the same pointer.
    PageSink* Sink() override { return page_cr_ ? this : nullptr; }

    int StartPage() override {
        DropPage();
        // Bounded by the page: cairo places an unbounded recording on a PDF page as nothing.
        const cairo_rectangle_t extents{0, 0, static_cast<double>(setup_.width),
                                        static_cast<double>(setup_.height)};
        page_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        page_cr_ = cairo_create(page_);
        // A context made on a failed surface is itself in error, so this one check covers both
        // calls.
        return cairo_status(page_cr_) == CAIRO_STATUS_SUCCESS ? 1 : SP_OUTOFMEMORY;
    }

    // The raster is ignored, since the page's content has already arrived through the sink. The
    // recording is replayed as vectors and text onto the PDF surface.
    int EndPage(const Raster&) override {
        if (!page_cr_) return SP_ERROR;
        cairo_t* cr = cairo_create(surface_);
        // The scale must precede the source, which is fixed to the matrix in force when it is set:
        // pixel 300 at 300 dpi then lands at 72 points.
        cairo_scale(cr, kPointsPerInch / setup_.dpi_x, kPointsPerInch / setup_.dpi_y);
        cairo_set_source_surface(cr, page_, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
        // Cairo errors stick to the context, so one reading before it is destroyed covers all the
        // calls above.
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        DropPage();
        // The stored code tells a full disk from other failures, which cairo's own status cannot.
        if (write_error_) return write_error_;
        return status == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
    }

    // Clearing the pointers lets this run at any time, with or without a page, and makes the sink
    // unavailable.
    void DropPage() override {
        if (page_cr_) cairo_destroy(page_cr_);
        if (page_) cairo_surface_destroy(page_);
        page_cr_ = nullptr;
        page_ = nullptr;
    }

    int EndDoc() override {
        DropPage();
        // Finishing writes what cairo still holds, so it comes before both the status check and
        // the close.
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        const bool closed = dos::Close(handle_) == dos::kOk;
        open_ = false;
        if (write_error_) return write_error_;
        return status == CAIRO_STATUS_SUCCESS && closed ? 1 : SP_ERROR;
    }

    // Also serves a failed Open, when there may be no surface or handle. Finishing may still
    // write, so the handle is closed after it, and the files are removed last.
    void Abort() override {
        DropPage();
        if (surface_) cairo_surface_finish(surface_);
        if (open_) dos::Close(handle_);
        open_ = false;
        files_.RemoveAll();
    }

    // The sink, in page pixels.
    void FillRegion(const RegionData& region, Pixel color) override {
        if (!page_cr_ || region.Empty()) return;
        SetColor(page_cr_, Ink(color));
        AddRegion(page_cr_, region);
        cairo_fill(page_cr_);
    }

    // Builds one image over the region's bounding box. Pixels outside the region keep alpha 0, so
    // what was drawn beneath them still shows.
    void PaintPixels(const RegionData& region, const Raster& page) override {
        if (!page_cr_ || region.Empty()) return;
        const RECT box = region.Bounds();
        const int w = box.right - box.left, h = box.bottom - box.top;
        cairo_surface_t* image =
            MakeImage(CAIRO_FORMAT_ARGB32, w, h, [&](std::uint32_t* row, int y) {
                // From image row to page row; columns are shifted likewise, so with box.left 10
                // page column 12 goes to row[2].
                y += box.top;
                const Band* b = region.BandAt(y);
                if (!b || y < 0 || y >= page.Height()) return;
                for (const Span& s : b->spans)
                    for (int x = std::max(s.left, 0); x < std::min(s.right, page.Width()); ++x)
                        row[x - box.left] = 0xFF000000u | Ink(page.At(x, y));
            });
        if (!image) return;
        cairo_set_source_surface(page_cr_, image, box.left, box.top);
        cairo_pattern_set_filter(cairo_get_source(page_cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(page_cr_);
        // Drops only this reference; the context's source keeps its own.
        cairo_surface_destroy(image);
    }

    void Figure(const SinkFigure& f) override {
        if (!page_cr_) return;
        // A clip can only shrink, so without the save and restore later drawing would stay
        // confined to this figure.
        cairo_save(page_cr_);
        AddRegion(page_cr_, f.clip);
        cairo_clip(page_cr_);
        if (f.fill) {
            AddPath(page_cr_, f.fill_path);
            cairo_set_fill_rule(page_cr_,
                                f.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            SetColor(page_cr_, Ink(f.fill_color));
            cairo_fill(page_cr_);
        }
        // Stroked after the fill, so the outline covers the fill's edge.
        if (f.stroke) {
            AddPath(page_cr_, f.stroke_path);
            cairo_set_line_width(page_cr_, f.width);
            cairo_set_line_join(page_cr_, f.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
            cairo_set_line_cap(page_cr_, f.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            SetColor(page_cr_, Ink(f.stroke_color));
            cairo_stroke(page_cr_);
        }
        cairo_restore(page_cr_);
    }

    void Image(const SinkImage& im) override {
        if (!page_cr_ || im.width <= 0 || im.height <= 0 || !im.pixels) return;
        // RGB24 ignores the top byte, so no alpha has to be set as in PaintPixels.
        cairo_surface_t* image =
            MakeImage(CAIRO_FORMAT_RGB24, im.width, im.height, [&](std::uint32_t* row, int y) {
                const std::size_t at =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width);
                for (int x = 0; x < im.width; ++x)
                    row[x] = Ink((*im.pixels)[at + static_cast<std::size_t>(x)]);
            });
        if (!image) return;
        cairo_save(page_cr_);
        AddRegion(page_cr_, im.clip);
        cairo_clip(page_cr_);
        // Moves first, then scales: a 100-pixel-wide image sent to columns 50 to 250 is scaled by
        // 2, and its column 10 lands at 50 + 20 = 70.
        cairo_translate(page_cr_, im.dest.left, im.dest.top);
        cairo_scale(page_cr_, static_cast<double>(im.dest.right - im.dest.left) / im.width,
                    static_cast<double>(im.dest.bottom - im.dest.top) / im.height);
        cairo_set_source_surface(page_cr_, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(page_cr_), CAIRO_FILTER_NEAREST);
        cairo_rectangle(page_cr_, 0, 0, im.width, im.height);
        cairo_fill(page_cr_);
        cairo_restore(page_cr_);
        cairo_surface_destroy(image);
    }

    // Each byte of the text becomes one glyph at its own pen position and one cluster, so pen_x
    // needs an entry for every byte. Nothing is drawn when the face cannot be loaded.
    void Text(const SinkText& t) override {
        if (!page_cr_ || t.text.empty()) return;
        const FaceCache::Face* face = FaceCache::Instance().Get(t.font_file);
        if (!face) return;
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        std::string utf8;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const char32_t c = AnsiToUnicode(static_cast<std::uint8_t>(t.text[i]));
            const std::size_t before = utf8.size();
            // Converted one byte at a time to learn its UTF-8 length: a character taking two bytes
            // gives the cluster {2, 1}.
            utf8 += kernel::AnsiToUtf8(t.text.substr(i, 1));
            // A character the face lacks gets index 0, the face's missing glyph.
            glyphs.push_back({FT_Get_Char_Index(face->ft, c), static_cast<double>(t.pen_x[i]),
                              static_cast<double>(t.baseline)});
            clusters.push_back({static_cast<int>(utf8.size() - before), 1});
        }
        cairo_save(page_cr_);
        AddRegion(page_cr_, t.clip);
        cairo_clip(page_cr_);
        cairo_set_font_face(page_cr_, face->cairo);
        cairo_matrix_t m;
        // Separate scales let the text be wider or narrower than the face's natural shape.
        cairo_matrix_init_scale(&m, t.ppem_x, t.ppem_y);
        cairo_set_font_matrix(page_cr_, &m);
        SetColor(page_cr_, Ink(t.color));
        // Passing the text with the glyphs is what keeps it extractable. The clusters must add up
        // to exactly all the bytes and all the glyphs, or cairo refuses the call.
        cairo_show_text_glyphs(page_cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                               static_cast<int>(glyphs.size()), clusters.data(),
                               static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
        cairo_restore(page_cr_);
    }

private:
    // Cairo's callback for file data. A write that reports success but stores fewer bytes counts
    // as a full disk.
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfOutput*>(closure);
        std::size_t done = 0;
        const std::uint16_t r = dos::Write(self->handle_, data, length, done);
        if (r == dos::kOk && done == length) return CAIRO_STATUS_SUCCESS;
        self->write_error_ = r == dos::kDiskFull || r == dos::kOk ? SP_OUTOFDISK : SP_ERROR;
        return CAIRO_STATUS_WRITE_ERROR;
    }

    // Every colour the sink methods draw passes through here, so a monochrome setup cannot let
    // colour into the page.
    Pixel Ink(Pixel p) const { return setup_.color ? p : Grey(p); }

    OutputFiles files_;
    PageSetup setup_;
    std::string title_;
    std::uint16_t handle_ = 0;
    // True while handle_ still has to be closed, which keeps it from being closed twice.
    bool open_ = false;
    // 0 until a write fails; never reset, so later page and document ends report the failure too.
    int write_error_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_surface_t* page_ = nullptr;
    cairo_t* page_cr_ = nullptr;
};

}  // namespace

}  // namespace merok::gdi

// C linkage gives a plain name to look up in the loaded module, and no exception leaves it. The
// files are moved out of the caller's object; the output returned belongs to the caller. On null,
// result holds the error code.
extern "C" merok::gdi::PageOutput* MerokMakePdfOutput(merok::gdi::OutputFiles* files,
                                                      const merok::gdi::PageSetup* setup,
                                                      const char* title, int* result) {
    using merok::gdi::PdfOutput;
    try {
        auto output = std::make_unique<PdfOutput>(std::move(*files), *setup, title ? title : "");
        *result = output->Open();
        if (*result < 0) {
            // The destructor would only close the file; Abort also removes what was created.
            output->Abort();
            return nullptr;
        }
        return output.release();
    } catch (...) {
        *result = merok::gdi::SP_ERROR;
        return nullptr;
    }
}
