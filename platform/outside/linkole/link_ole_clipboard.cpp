// The DDE and OLE module's side of the designer's clipboard: list contents as text, and the
// recorded link and OLE calls with the answers tests set.
#include <map>
#include <string>

#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"

namespace {

// Built on first use, so it is ready even if another file's static initialiser asks for it.
std::map<std::string, std::uint16_t>& Answers() {
    static std::map<std::string, std::uint16_t> answers;
    return answers;
}

// Logs the call with its detail, then looks the answer up by the call's name alone: one answer
// serves every object or window. An unset call answers 0.
std::uint16_t Answer(const char* call, const std::string& detail) {
    merok::outside::LinkOleCalls().push_back(std::string(call) + " " + detail);
    auto it = Answers().find(call);
    return it == Answers().end() ? 0 : it->second;
}

std::string Name(const ScreenObjectRecord* o) {
    return o ? o->name : "0";
}

// Reads the object without a null check; both callers test it first.
bool IsCombo(const ScreenObjectRecord* o) {
    return o->type == kObjectComboBox;
}

}  // namespace

namespace merok::outside {
void LinkOleSetAnswer(const std::string& call, std::uint16_t answer) {
    Answers()[call] = answer;
}
void LinkOleResetAnswers() {
    Answers().clear();
}
// Tells an answer set to 0 from one never set, which Answer can't. When nothing is set, the
// caller's variable is left alone.
bool LinkOleAnswer(const std::string& call, std::uint16_t* answer) {
    auto it = Answers().find(call);
    if (it == Answers().end()) return false;
    *answer = it->second;
    return true;
}
}  // namespace merok::outside

extern "C" {

// Joins the items of a list or combo box with CR LF, and none follows the last. No object or no
// window gives null; an empty list gives an empty string. The result is a new string that is not
// kept here.
char* LinkOleGetContentsText(ScreenObjectRecord* object) {
    if (!object || !object->window) return nullptr;
    namespace user = merok::user;
    user::HWND hwnd{object->window};
    const bool combo = IsCombo(object);
    auto count = user::SendMessage(hwnd, combo ? user::CB_GETCOUNT : user::LB_GETCOUNT, 0, 0);
    std::string text;
    for (decltype(count) i = 0; i < count; ++i) {
        auto len = user::SendMessage(hwnd, combo ? user::CB_GETLBTEXTLEN : user::LB_GETTEXTLEN,
                                     static_cast<user::WPARAM>(i), 0);
        // A negative length is the control's error answer, and the item is passed over.
        if (len < 0) continue;
        // The extra byte takes the NUL that the control writes; the resize below drops it again.
        std::string item(static_cast<std::size_t>(len) + 1, '\0');
        user::SendMessage(hwnd, combo ? user::CB_GETLBTEXT : user::LB_GETTEXT,
                          static_cast<user::WPARAM>(i),
                          reinterpret_cast<user::LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(len));
        if (i) text += "\r\n";
        text += item;
    }
    char* s = UtilStringNew(0);
    // A non-zero answer from the assignment counts as failure, and the string is released.
    if (s && UtilStringAssign(&s, text.c_str()) != 0) UtilStringFree(&s);
    return s;
}

// Splits the text at line ends and adds each line as an item after those already in the list.
void LinkOleSetContentsText(ScreenObjectRecord* object, const char* text) {
    if (!object || !object->window || !text) return;
    namespace user = merok::user;
    user::HWND hwnd{object->window};
    std::string all = text;
    std::size_t at = 0;
    while (at <= all.size()) {
        std::size_t end = all.find_first_of("\r\n", at);
        std::string item = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An empty line between others is still an item, but an empty rest is not. "a\r\n\r\nb"
        // adds a, an empty item and b; "" adds nothing.
        if (!item.empty() || end != std::string::npos)
            user::SendMessage(hwnd, IsCombo(object) ? user::CB_ADDSTRING : user::LB_ADDSTRING, 0,
                              reinterpret_cast<user::LPARAM>(item.c_str()));
        if (end == std::string::npos) break;
        // CR LF is stepped over as one line end, and a lone CR or LF counts as one too. A line end
        // that closes the text adds no further item.
        at = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
        if (at == all.size()) break;
    }
}

// From here on the calls do no clipboard or link work: they record themselves and give the preset
// answer. Windows are logged by number, objects by name.
std::uint16_t LinkOleCopyObject(std::uint32_t window) {
    return Answer("LinkOleCopyObject", std::to_string(window));
}
std::uint16_t LinkOleOffersLink(ScreenObjectRecord* object) {
    return Answer("LinkOleOffersLink", Name(object));
}
std::uint16_t LinkOleCanTakeLink(ScreenObjectRecord* object) {
    return Answer("LinkOleCanTakeLink", Name(object));
}
// Has no result, so a preset answer has no effect here; only the log entry matters.
void LinkOleStartLink(ScreenObjectRecord* object) {
    Answer("LinkOleStartLink", Name(object));
}
std::uint16_t LinkOleHasLinks(ScreenObjectRecord* object) {
    return Answer("LinkOleHasLinks", Name(object));
}
void LinkOleNotifyLinks(ScreenObjectRecord* object) {
    Answer("LinkOleNotifyLinks", Name(object));
}
std::uint16_t LinkOlePasteObject(std::uint32_t window) {
    return Answer("LinkOlePasteObject", std::to_string(window));
}
std::uint16_t LinkOlePasteLinkObject(std::uint32_t window) {
    return Answer("LinkOlePasteLinkObject", std::to_string(window));
}
std::uint16_t LinkOleCanPaste(std::uint32_t window) {
    return Answer("LinkOleCanPaste", std::to_string(window));
}
std::uint16_t LinkOleCanPasteLink(std::uint32_t window) {
    return Answer("LinkOleCanPasteLink", std::to_string(window));
}
// Logs both names as "application|topic", with a null one left empty. The screen does not appear
// in the log.
std::uint16_t LinkOleRefusesLink(ScreenRecord*, const char* application, const char* topic) {
    return Answer("LinkOleRefusesLink",
                  std::string(application ? application : "") + "|" + (topic ? topic : ""));
}

}  // extern "C"
