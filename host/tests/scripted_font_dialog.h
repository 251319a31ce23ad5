// A scripted common font dialog for the host's font dialogs: it lists faces, styles and sizes
// in its combo boxes, runs the hook's WM_INITDIALOG, records what the hook did, and ends as the
// script says (OK with a chosen font, or cancelled) unless the hook ended it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/messages.h"
#include "qrlhost/font_dialog.h"

namespace merok::host::testing {

// Installs itself through SetFontDialog for exactly its own lifetime. The destructor clears the
// installed dialog without checking that it is still this object, so keep one instance alive at a
// time.
class ScriptedFontDialog : public FontDialog {
public:
    ScriptedFontDialog() { SetFontDialog(this); }
    ~ScriptedFontDialog() override { SetFontDialog(nullptr); }

    // The script.
    bool answer_ok = false;
    gdi::LOGFONT chosen;
    // Whole points; ChooseFont multiplies by ten for iPointSize, so 12 is reported as 120.
    int chosen_points = 0;

    // What happened.
    int runs = 0;
    // A shallow copy taken before the hook runs. Its lpLogFont still points at the caller's font,
    // which is why the font itself is copied into seen_font.
    CHOOSEFONT seen;
    gdi::LOGFONT seen_font;
    // Collects hide requests only; showing a control again does not take it out.
    std::set<int> hidden_controls;
    bool dialog_hidden = false;
    bool arrow_cursor = false;
    // -1 means the hook never called EndDialog. Zero ends the dialog as cancelled and a positive
    // result ends it as OK.
    int ended_with = -1;
    std::map<int, std::vector<std::string>> combos{
        {kFontFaceList, {"Arial", "Courier New", "Times New Roman"}},
        {kFontStyleList, {"Regular", "Italic", "Bold", "Bold Italic"}},
        {kFontSizeList, {"8", "9", "10", "11", "12", "14"}},
    };
    // Zero-based indexes into the lists above: 0 is "Arial", 2 is "Bold" and 4 is "12". They are
    // not reset between runs.
    std::map<int, int> selections{{kFontFaceList, 0}, {kFontStyleList, 2}, {kFontSizeList, 4}};

    kernel::BOOL ChooseFont(CHOOSEFONT* record) override {
        ++runs;
        seen = *record;
        if (record->lpLogFont) seen_font = *record->lpLogFont;
        ended_with = -1;
        // The hook needs both the flag and the pointer. It receives the record as lparam, and its
        // return value is not used.
        if ((record->Flags & CF_ENABLEHOOK) && record->lpfnHook)
            record->lpfnHook(user::HWND{}, user::WM_INITDIALOG, 0,
                             reinterpret_cast<kernel::LPARAM>(record));
        // A hook that ended the dialog takes precedence over the script, and the chosen font and
        // size are then not written to the record.
        if (ended_with >= 0) return ended_with != 0;
        if (!answer_ok) return kernel::kFalse;
        if (record->lpLogFont) *record->lpLogFont = chosen;
        record->iPointSize = chosen_points * 10;
        return kernel::kTrue;
    }
    void ShowControl(user::HWND, int control, bool show) override {
        if (!show) hidden_controls.insert(control);
    }
    void ShowDialog(user::HWND, bool show) override { dialog_hidden = !show; }
    kernel::LRESULT SendItemMessage(user::HWND, int control, kernel::UINT message,
                                    kernel::WPARAM wparam, kernel::LPARAM lparam) override {
        // An unknown control gets an empty list here, so CB_GETCOUNT answers 0 for it.
        auto& items = combos[control];
        switch (message) {
            case user::CB_ADDSTRING:
                items.push_back(reinterpret_cast<const char*>(lparam));
                return static_cast<kernel::LRESULT>(items.size() - 1);
            case user::CB_SETCURSEL:
                selections[control] = static_cast<int>(wparam);
                return 0;
            case user::CB_GETCURSEL:
                return selections[control];
            case user::CB_GETCOUNT:
                return static_cast<kernel::LRESULT>(items.size());
            case user::CB_GETLBTEXTLEN:
                // at() throws on an index outside the list, so a bad index stops the test instead
                // of returning an error code.
                return static_cast<kernel::LRESULT>(items.at(wparam).size());
            case user::CB_GETLBTEXT:
                // copy() adds no terminator, so the next line writes it. The buffer must hold the
                // length plus one: "Arial" fills 6 bytes and returns 5.
                items.at(wparam).copy(reinterpret_cast<char*>(lparam), std::string::npos);
                reinterpret_cast<char*>(lparam)[items.at(wparam).size()] = 0;
                return static_cast<kernel::LRESULT>(items.at(wparam).size());
            default:
                return 0;
        }
    }
    void EndDialog(user::HWND, int result) override { ended_with = result; }
    void SetArrowCursor() override { arrow_cursor = true; }
};

}  // namespace merok::host::testing
