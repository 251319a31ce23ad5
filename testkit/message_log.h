// A recording window procedure for tests of message sequences: windows of a class registered
// with LoggingProc write each message they receive to the log, then answer as a handler set for
// the window says, or as the default window procedure does.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::testkit {

using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

struct LoggedMessage {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Answers a message in place of the default procedure; an empty answer passes it on.
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class MessageLog {
public:
    static MessageLog& Current();

    void Record(const LoggedMessage& m) { entries_.push_back(m); }
    void Clear() { entries_.clear(); }
    const std::vector<LoggedMessage>& Entries() const { return entries_; }

    // Names a window in the text of the log.
    void Name(HWND hwnd, std::string name) { names_[hwnd.value] = std::move(name); }
    // The log as "name MESSAGE" lines, without the messages in `ignore`; the log is emptied.
    std::vector<std::string> Take(const std::set<UINT>& ignore = NoiseMessages());
    // Messages that come with every mouse move or paint and rarely matter to a sequence.
    static const std::set<UINT>& NoiseMessages();

    void SetHandler(MessageHandler handler) { handler_ = std::move(handler); }
    const MessageHandler& Handler() const { return handler_; }
    void Reset();

private:
    std::vector<LoggedMessage> entries_;
    std::map<std::uint32_t, std::string> names_;
    MessageHandler handler_;
};

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The name of a message number ("WM_CREATE"), or its number in hex.
std::string MessageName(UINT message);

// Registers a class whose windows log their messages (instance 1); answers its atom.
user::ATOM RegisterLoggingClass(const char* name, UINT style = 0, int window_extra = 0);

}  // namespace merok::testkit
