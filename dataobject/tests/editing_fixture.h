// A running data object with its window, scroll bars and entry field on a screen window of
// the headless desktop, a result of rows loaded, and MerokScript handlers for its events
// compiled into a session of the screen.
#pragma once

#include <string>
#include <vector>

#include "dataobject/editing.h"
#include "dataobject/tests/grid_fixture.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/ql_controls.h"
#include "testkit/message_log.h"
#include "testkit/recording_host.h"
#include "zsi.h"

namespace merok::grid::testing {

class EditingTest : public GridTest {
protected:
    static constexpr std::uint16_t kInstance = 1;

    void SetUp() override {
        GridTest::SetUp();
        ASSERT_EQ(QRLGRIDLIBMAIN(1), 1);
        QLDATAOBJREGISTER(kInstance);
        QLREGISTER_QL_SCROLLBAR(user::HINSTANCE{kInstance});
        QLREGISTER_QL_DBEDIT(user::HINSTANCE{kInstance});
        testkit::RegisterLoggingClass("GridScreen");
        const user::HWND w = user::CreateWindow("GridScreen", "screen", user::WS_POPUP | user::WS_VISIBLE,
                                                20, 20, 440, 320, user::HWND{}, user::HMENU{},
                                                kInstance, nullptr);
        ASSERT_TRUE(w);
        screen_.window = w.value;
        screen_.instance = kInstance;
        object_.type = kObjectDataObject;
        object_.visible = object_.enabled = 1;
    }
    void TearDown() override {
        GridTest::TearDown();
        screen_.script_session = 0;
        if (session_) ZSICLOSE(session_);
        ScrnForgetObject(&object_);
        user::DestroyWindow(user::HWND{screen_.window});
    }

    // A data object of the columns in the mode and view, its window made and placed, rows
    // result rows loaded.
    DataObjectState* MakeGrid(std::int16_t mode, std::int32_t rows,
                              std::vector<const char*> columns = {"name", "city"},
                              std::uint16_t view = kViewTable) {
        screen_.mode = mode;
        object_.rect = {10, 10, 370, 250};  // the form view places new fields by its width
        DataObjectState* s = Make(view);
        s->screen_object = &object_;
        std::vector<std::pair<const char*, const char*>> fields;
        for (const char* c : columns) {
            Add(c);
            fields.push_back({c, "TEXT"});
        }
        s->status_bar_visible = 0;
        QLCREATEWINDOW_QL_DATAOBJ("", 0, &screen_, &object_);
        user::MoveWindow(Window(), 10, 10, 360, 240, 1);
        if (mode == kScreenRun) DBMODE(&object_, 1);
        if (rows > 0) {
            EXPECT_EQ(ApplyResultMatrix(&object_, ResultMatrix(fields, rows),
                                        static_cast<std::int16_t>(columns.size())),
                      0);
            ReinitializeGraphics(s);
        }
        return s;
    }
    // Switches the result's edit state on and gives the object the focus (the entry field over
    // the current cell).
    void Edit() {
        ASSERT_EQ(DBSETISINEDITSTATE(State(), kSelectResult, 1), 0);
        DBSETFOCUS(&object_);
        desktop_.Pump();
    }
    // Compiles the screen's script; handlers name the events they answer.
    void Script(const std::string& source, std::vector<ScriptEventEntry> handlers) {
        ASSERT_EQ(ZSIOPEN("Grid tests", "", host_.proc(), &session_), 0);
        host_.attach(session_);
        for (const auto& h : handlers) names_.push_back(h.procedure);
        ZSIMODULE module = Compile(source, 0);
        const std::string wrappers = outside::ScriptArgumentWrappers(session_, module, names_);
        if (!wrappers.empty()) module = Compile(source + "\n" + wrappers, ZSI_COMPILE_REPLACE);
        ASSERT_NE(module, 0u);
        ASSERT_EQ(ZSIRUN(session_, module, 0, 0, nullptr), ZSI_S_OK);
        screen_.script_session = session_;
        screen_.script_module = module;
        object_.events = std::move(handlers);
    }
    ZSIMODULE Compile(const std::string& source, std::uint16_t flags) {
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE module = 0;
        CompileErrors().clear();
        EXPECT_EQ(ZSICOMPILE(session_, "GridScreen", reinterpret_cast<uintptr_t>(&stream), nullptr,
                             ZSI_READ_STREAM, &CompileError, flags, &module),
                  ZSI_S_OK)
            << CompileErrors();
        return module;
    }
    static std::string& CompileErrors() {
        static std::string errors;
        return errors;
    }
    static std::uint16_t CompileError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id,
                                      std::uint16_t line, const char* text, const char*) {
        CompileErrors() += "line " + std::to_string(line) + ": " + (text ? text : "") + " (" +
                           std::to_string(id) + ")\n";
        return 0;
    }
    // The event firings of the object, by id.
    std::vector<std::uint16_t> Fired() {
        std::vector<std::uint16_t> out;
        const std::string prefix = "event " + std::to_string(object_.key) + " ";
        for (const std::string& line : outside::ScrptCalls())
            if (line.rfind(prefix, 0) == 0) out.push_back(static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size()))));
        return out;
    }

    DataObjectState* State() { return object_.data_state; }
    DataDescription& Result() { return object_.data_state->result; }
    user::HWND Window() const { return user::HWND{object_.data_state->window}; }
    user::HWND Field() const { return user::HWND{object_.data_state->entry_field}; }
    std::string FieldText() const {
        char text[256] = "";
        user::GetWindowText(Field(), text, sizeof text);
        return text;
    }
    // A key of the entry field as its window procedure hands it over, with the modifiers held.
    std::int16_t Press(std::uint16_t message, std::uint16_t key, std::vector<user::UINT> held = {}) {
        for (user::UINT k : held) desktop_.KeyDown(k);
        desktop_.Pump();
        const std::int16_t answer = DBPROCESSCHAR(State(), State()->entry_field, message, key);
        for (user::UINT k : held) desktop_.KeyUp(k);
        desktop_.Pump();
        return answer;
    }
    // The column order of the current column, 0 for none.
    std::uint16_t CurrentOrder() {
        const DataColumn* c = State()->current->current_column;
        return c ? c->order : 0;
    }
    std::string Cell(std::int32_t row, std::int32_t column) {
        std::string text;
        MatrixText(Result().cell_matrix, row + 5, column, text);
        return text;
    }

    testkit::RecordingHost host_;
    ZSISESSION session_ = 0;
    std::vector<std::string> names_;
};

}  // namespace merok::grid::testing
