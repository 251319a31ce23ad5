// The screen pushed to the desktop's window: what changed since the last push, in bands of
// rows, through a shared segment that mirrors the window when the server offers one.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/presenter/x_presenter.h"
#include "platform/user/window_surface.h"

namespace merok::presenter {

using namespace merok::user;

namespace {

constexpr int kBandRows = 16;

}  // namespace

bool XPresenter::StartSharedMemory() {
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(conn_, xcb_shm_query_version(conn_), nullptr);
    if (!version) return false;
    std::free(version);
    std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    shm_id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm_id_ < 0) return false;
    void* data = shmat(shm_id_, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        shmctl(shm_id_, IPC_RMID, nullptr);
        shm_id_ = -1;
        return false;
    }
    shm_data_ = static_cast<std::uint8_t*>(data);
    xcb_shm_seg_t seg = xcb_generate_id(conn_);
    // A server on another machine cannot attach: pushes then go as ordinary requests.
    xcb_generic_error_t* error = xcb_request_check(
        conn_, xcb_shm_attach_checked(conn_, seg, static_cast<std::uint32_t>(shm_id_), 0));
    // Marked for removal now, so the segment goes with the last detach whatever happens.
    shmctl(shm_id_, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(shm_data_);
        shm_data_ = nullptr;
        shm_id_ = -1;
        return false;
    }
    shm_seg_ = seg;
    return true;
}

void XPresenter::StopSharedMemory() {
    if (shm_seg_) xcb_shm_detach(conn_, shm_seg_);
    Sync();
    if (shm_data_) shmdt(shm_data_);
    shm_seg_ = 0;
    shm_data_ = nullptr;
    shm_id_ = -1;
}

// A round trip: the server has done every request before it, so it has read the segment.
void XPresenter::Sync() {
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

void XPresenter::Push(const RECT& area) {
    RECT r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, shown_.Width()),
           std::min(area.bottom, shown_.Height())};
    if (r.left >= r.right || r.top >= r.bottom) return;
    const int w = r.right - r.left;
    if (shm_seg_) {
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(shm_data_ + (static_cast<std::size_t>(y) * width_ + r.left) * 4,
                        shown_.Row(y) + r.left, static_cast<std::size_t>(w) * 4);
        xcb_shm_put_image(conn_, window_, gc_, static_cast<std::uint16_t>(width_),
                          static_cast<std::uint16_t>(height_), static_cast<std::uint16_t>(r.left),
                          static_cast<std::uint16_t>(r.top), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(r.bottom - r.top),
                          static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top), 24,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shm_seg_, 0);
        return;
    }
    // Ordinary requests, as many rows each as the request length allows.
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
    const int rows_per = std::max<int>(1, static_cast<int>((max_request_bytes_ - 64) / row_bytes));
    std::vector<std::uint8_t> buffer;
    for (int y = r.top; y < r.bottom; y += rows_per) {
        int rows = std::min(rows_per, r.bottom - y);
        buffer.resize(row_bytes * static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            std::memcpy(buffer.data() + row_bytes * static_cast<std::size_t>(i),
                        shown_.Row(y + i) + r.left, row_bytes);
        xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(y), 0, 24,
                      static_cast<std::uint32_t>(buffer.size()), buffer.data());
    }
}

void XPresenter::Present() {
    if (broken_) return;
    gdi::Raster screen = ComposeScreen();
    if (screen.Width() != width_ || screen.Height() != height_) {
        // The screen was given another size: the window keeps its own, the rest stays black.
        gdi::Raster fitted(width_, height_);
        for (int y = 0; y < std::min(height_, screen.Height()); ++y)
            std::memcpy(fitted.Row(y), screen.Row(y),
                        static_cast<std::size_t>(std::min(width_, screen.Width())) * 4);
        screen = std::move(fitted);
    }
    std::vector<RECT> damaged;
    for (int top = 0; top < height_; top += kBandRows) {
        int bottom = std::min(height_, top + kBandRows);
        int left = width_, right = 0;
        for (int y = top; y < bottom; ++y) {
            const gdi::Pixel* now = screen.Row(y);
            if (shown_valid_) {
                const gdi::Pixel* was = shown_.Row(y);
                if (std::memcmp(now, was, static_cast<std::size_t>(width_) * 4) == 0) continue;
                int l = 0, r = width_;
                while (now[l] == was[l]) ++l;
                while (now[r - 1] == was[r - 1]) --r;
                left = std::min(left, l);
                right = std::max(right, r);
            } else {
                left = 0;
                right = width_;
            }
        }
        if (left < right) damaged.push_back(RECT{left, top, right, bottom});
    }
    shown_ = std::move(screen);
    shown_valid_ = true;
    if (damaged.empty()) return;
    for (const RECT& r : damaged) Push(r);
    // The segment is written again only after the server has read it.
    if (shm_seg_) Sync();
    xcb_flush(conn_);
}

}  // namespace merok::presenter
