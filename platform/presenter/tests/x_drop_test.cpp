// Files dropped on the desktop by another X client through XDND, and the paths taken from a
// text/uri-list.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/presenter/presenter.h"
#include "platform/presenter/tests/presenter_fixture.h"
#include "platform/presenter/x_drop.h"
#include "platform/user/drop.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "testkit/message_log.h"

namespace merok::presenter::testing {
namespace {

using namespace merok::user;
using testkit::MessageLog;
using Paths = std::vector<std::string>;

// Checks the URI-list parser by itself, then a whole drag exchange between two X clients.
// DragSource plays the foreign program: it sends enter, position and drop messages to the
// presenter's window, and Serve answers the selection request and stores the replies. Both sides
// run on one thread, so the test calls Serve inside each PumpUntil condition; otherwise the
// presenter would wait for a list that nobody sends. DroppedOn then reads the outcome from the
// message log, where the WM_DROPFILES handle stays usable until the test finishes it.
TEST(XdndUriList, OnlyLocalFileUrisGiveTheirDecodedPaths) {
    EXPECT_EQ(FilePathsFromUriList("file:///tmp/a%20b.jor\r\n"
                                   "# a comment\r\n"
                                   "http://example.com/x.jor\r\n"
                                   "file://localhost/tmp/c.jor\r\n"
                                   "file://elsewhere/tmp/d.jor\r\n"
                                   "file://Box/tmp/e.jor\r\n"
                                   "FILE:/tmp/f%C3%A9.jor\n"
                                   "file:///tmp/bad%2.jor\r\n"
                                   "file:///tmp/nul%00.jor\r\n"
                                   "file:///tmp/g.jor?x#y\r\n"
                                   "file://\r\n"
                                   "\r\n"
                                   "file:///tmp/last.jor",
                                   "box"),
              (Paths{"/tmp/a b.jor", "/tmp/c.jor", "/tmp/e.jor", "/tmp/f\xC3\xA9.jor", "/tmp/g.jor",
                     "/tmp/last.jor"}));
    EXPECT_TRUE(FilePathsFromUriList("").empty());
}

// Another client dragging files: its own window owns the XdndSelection and answers the
// conversion with the list it drags; the target's answers are kept as they come.
class DragSource {
public:
    // The atom lookup is passed in, so the source uses the same atoms as the test that drives it.
    DragSource(xcb_connection_t* c, std::function<xcb_atom_t(const char*)> atom) : c_(c), atom_(std::move(atom)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        // The window is never mapped: it only gives the source an identity for messages, the
        // selection and XdndTypeList. An input-only window must have depth 0, which is the value
        // of XCB_COPY_FROM_PARENT.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // Ownership must be in place before a drop, since the X server sends the target's
        // conversion request to the owner of XdndSelection.
        xcb_set_selection_owner(c_, window_, atom_("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    // Destroying the window also gives up the selection it owns.
    ~DragSource() {
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }
    void Enter(xcb_window_t target, const std::vector<xcb_atom_t>& types) {
        // The protocol version, 5, travels in the top byte of this word; bit 0 says that the types
        // are in XdndTypeList.
        std::uint32_t flags = 5u << 24;
        if (types.size() > 3) {
            flags |= 1;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom_("XdndTypeList"), XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(types.size()), types.data());
        }
        std::uint32_t d[5] = {window_, flags, 0, 0, 0};
        // Up to three types go in words 2 to 4. With four or more these words stay 0, so a target
        // that ignores the flag finds no type here.
        for (std::size_t i = 0; i < types.size() && i < 3 && types.size() <= 3; ++i) d[2 + i] = types[i];
        Send(target, "XdndEnter", d);
    }
    // At a point of the target window.
    void Position(xcb_window_t target, int x, int y) {
        // XDND positions are root coordinates, so the point is translated from the target window
        // first.
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, target, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
            nullptr);
        ASSERT_TRUE(r);
        // x takes the high 16 bits and y the low 16. The cast of y to 16 bits keeps the sign bits
        // of a negative y out of x's half.
        std::uint32_t d[5] = {window_, 0, (static_cast<std::uint32_t>(r->dst_x) << 16) | static_cast<std::uint16_t>(r->dst_y),
                              XCB_CURRENT_TIME, atom_("XdndActionCopy")};
        std::free(r);
        // Clearing the old answer first means that a value in Status() after this call came in
        // later, which is what the waits in the test rely on.
        status_.reset();
        Send(target, "XdndPosition", d);
    }
    void Drop(xcb_window_t target) {
        std::uint32_t d[5] = {window_, 0, XCB_CURRENT_TIME, 0, 0};
        finished_.reset();
        Send(target, "XdndDrop", d);
    }
    // Takes what has come: conversion requests are answered with the list.
    void Serve(const std::string& list) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            // The X server sets the top bit on events made with SendEvent, as the target's replies
            // are; the mask removes it so that the types compare equal.
            const std::uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST) {
                auto* q = reinterpret_cast<xcb_selection_request_event_t*>(ev);
                ++requests_;
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.time = q->time;
                n.requestor = q->requestor;
                n.selection = q->selection;
                n.target = q->target;
                // A notice without a property means the conversion was refused; it stays that way
                // for any target but the URI list.
                n.property = XCB_ATOM_NONE;
                if (q->target == atom_("text/uri-list")) {
                    // The property is written before the notice goes out, because the requestor
                    // reads it as soon as it is notified.
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, q->requestor, q->property, q->target, 8,
                                        static_cast<std::uint32_t>(list.size()), list.data());
                    n.property = q->property;
                }
                xcb_send_event(c_, 0, q->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
            } else if (type == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
                // The five words are copied out because the event is freed at the end of the loop
                // body.
                std::vector<std::uint32_t> d(m->data.data32, m->data.data32 + 5);
                if (m->type == atom_("XdndStatus")) status_ = d;
                if (m->type == atom_("XdndFinished")) finished_ = d;
            }
            std::free(ev);
        }
        xcb_flush(c_);
    }
    const std::optional<std::vector<std::uint32_t>>& Status() const { return status_; }
    const std::optional<std::vector<std::uint32_t>>& Finished() const { return finished_; }
    int Requests() const { return requests_; }

private:
    void Send(xcb_window_t target, const char* type, const std::uint32_t (&d)[5]) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = target;
        ev.type = atom_(type);
        std::memcpy(ev.data.data32, d, sizeof d);
        // With an empty event mask the server delivers the event to the client that created the
        // target window, whatever events that client selected.
        xcb_send_event(c_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }
    xcb_connection_t* c_;
    std::function<xcb_atom_t(const char*)> atom_;
    xcb_window_t root_ = 0, window_ = 0;
    std::optional<std::vector<std::uint32_t>> status_, finished_;
    int requests_ = 0;
};

// The files of the last WM_DROPFILES a window took (its handle is not finished by the logging
// procedure), and that handle.
Paths DroppedOn(HWND hwnd, HDROP* handle) {
    // The search runs from the newest entry back, so an earlier drop on the same window does not
    // hide a later one.
    for (auto it = MessageLog::Current().Entries().rbegin(); it != MessageLog::Current().Entries().rend(); ++it) {
        if (it->hwnd != hwnd || it->message != WM_DROPFILES) continue;
        const HDROP drop{static_cast<std::uint32_t>(it->wParam)};
        *handle = drop;
        Paths paths;
        for (UINT i = 0; i < DragQueryFile(drop, kDragQueryCount, nullptr, 0); ++i) {
            char name[256];
            DragQueryFile(drop, i, name, sizeof name);
            paths.emplace_back(name);
        }
        return paths;
    }
    // With no matching message *handle is left unwritten, so callers use it only after a non-empty
    // result.
    return {};
}

TEST_F(PresenterTest, FilesDraggedFromAnotherClientAreDroppedOnAWindowThatTakesThem) {
    testkit::RegisterLoggingClass("DropHere");
    const HWND takes = CreateWindow("DropHere", "takes", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, HWND{}, HMENU{},
                                    1, nullptr);
    const HWND refuses = CreateWindow("DropHere", "refuses", WS_POPUP | WS_VISIBLE, 300, 10, 200, 150, HWND{},
                                      HMENU{}, 1, nullptr);
    ASSERT_TRUE(takes && refuses);
    // Both windows share class and style; this call is the only difference between them, so it
    // alone decides which one accepts.
    DragAcceptFiles(takes, kTrue);
    Pump();
    // Messages from creating the windows are cleared, so the log holds only what the drags cause.
    MessageLog::Current().Clear();
    const xcb_window_t target = WindowId();
    DragSource source(probe_, [this](const char* name) { return ProbeAtom(name); });
    const std::string list = "file:///tmp/one.jor\r\nhttp://example.com/x\r\nfile:///tmp/two%20words.jor\r\n";
    const auto serve = [&] { source.Serve(list); };
    const xcb_atom_t uris = ProbeAtom("text/uri-list"), copy = ProbeAtom("XdndActionCopy");

    source.Enter(target, {ProbeAtom("text/plain"), uris});
    source.Position(target, 350, 50);  // over the window that takes no files
    // The comma expression serves the source first and then tests for the answer, each time the
    // condition is evaluated.
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Status().has_value(); }));
    EXPECT_EQ((*source.Status())[0], target);
    // Bit 0 of word 1 is the accept flag. The point (350, 50) lies inside the second window, which
    // spans x 300 to 500 and y 10 to 160.
    EXPECT_EQ((*source.Status())[1] & 1, 0u);
    source.Position(target, 60, 60);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Status().has_value(); }));
    EXPECT_EQ((*source.Status())[1] & 1, 1u);
    EXPECT_EQ((*source.Status())[4], copy);
    source.Drop(target);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Finished().has_value(); }));
    // XdndFinished carries success in bit 0 of word 1 and the performed action in word 2.
    EXPECT_EQ((*source.Finished())[1] & 1, 1u);
    EXPECT_EQ((*source.Finished())[2], copy);
    HDROP drop;
    // This wait also fills in drop, which the checks below depend on.
    ASSERT_TRUE(PumpUntil([&] { return !DroppedOn(takes, &drop).empty(); }));
    EXPECT_EQ(DroppedOn(takes, &drop), (Paths{"/tmp/one.jor", "/tmp/two words.jor"}));
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    // The drop point is relative to the window: 60 - 10 = 50 on both axes.
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 50);
    // Finishing the handle here is what lets the live handle count at the end be zero.
    DragFinish(drop);

    // Types listed on the source's window; the last position is refused, so is the drop: the
    // list is never asked for.
    source.Enter(target, {ProbeAtom("text/plain"), ProbeAtom("UTF8_STRING"), ProbeAtom("STRING"), uris});
    source.Position(target, 60, 60);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Status().has_value(); }));
    // Acceptance proves that the target read XdndTypeList, because the URI list is the fourth type
    // and the message itself carried none.
    EXPECT_EQ((*source.Status())[1] & 1, 1u);
    source.Position(target, 350, 50);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Status().has_value(); }));
    EXPECT_EQ((*source.Status())[1] & 1, 0u);
    source.Drop(target);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Finished().has_value(); }));
    EXPECT_EQ((*source.Finished())[1] & 1, 0u);
    // The one request is from the first drop; the refused one ended without a conversion.
    EXPECT_EQ(source.Requests(), 1);

    // Without a URI list on offer nothing is accepted.
    source.Enter(target, {ProbeAtom("text/plain")});
    // The same point was accepted before, so the refusal can come only from the offered types, and
    // the earlier drag's offer must not carry over.
    source.Position(target, 60, 60);
    ASSERT_TRUE(PumpUntil([&] { return serve(), source.Status().has_value(); }));
    EXPECT_EQ((*source.Status())[1] & 1, 0u);
    int drops = 0;
    for (const auto& m : MessageLog::Current().Entries()) drops += m.message == WM_DROPFILES;
    // Only the first of the three drags may have delivered files.
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 0u);
    DestroyWindow(takes);
    DestroyWindow(refuses);
}

}  // namespace
}  // namespace merok::presenter::testing
