// Stand-in for the outside DDE and OLE module LINKOLE, as far as the host services call it:
// the OLE object behind an OLE control window (made, painted, offered the window's messages,
// closed). The stand-in records each call (LinkOleCalls) and answers the message offer with a
// value the caller sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"

extern "C" {

// Creates, or reloads, the OLE object the window shows for the object's type.
void LinkOleCreateWindowObject(std::uint32_t window, ScreenObjectRecord* object,
                               std::uint16_t type);
void LinkOleCloseWindowObject(std::uint32_t window);
void LinkOlePaintWindowObject(std::uint32_t window, std::uint32_t dc);
// Offers a message of the current OLE window; nonzero: the module took it.
std::int16_t LinkOleWindowMessage(std::uint32_t window, std::uint32_t message, std::uint32_t wParam,
                                  std::intptr_t lParam);

// What the designer's clipboard uses. The contents of a list box or combo box as one text
// (items separated by CR LF; a new string variable, UtilStringFree frees it) and set from one;
// the rest records the call and answers what the test set (LinkOleSetAnswer, default 0).
char* LinkOleGetContentsText(ScreenObjectRecord* object);
void LinkOleSetContentsText(ScreenObjectRecord* object, const char* text);
std::uint16_t LinkOleCopyObject(std::uint32_t window);
std::uint16_t LinkOleOffersLink(ScreenObjectRecord* object);
std::uint16_t LinkOleCanTakeLink(ScreenObjectRecord* object);
void LinkOleStartLink(ScreenObjectRecord* object);
std::uint16_t LinkOleHasLinks(ScreenObjectRecord* object);
void LinkOleNotifyLinks(ScreenObjectRecord* object);
std::uint16_t LinkOlePasteObject(std::uint32_t window);
std::uint16_t LinkOlePasteLinkObject(std::uint32_t window);
std::uint16_t LinkOleCanPaste(std::uint32_t window);
std::uint16_t LinkOleCanPasteLink(std::uint32_t window);
// 1 when the screen refuses a link to the given application and topic (a link to itself).
std::uint16_t LinkOleRefusesLink(ScreenRecord* screen, const char* application, const char* topic);

// The OLE objects and charts the object classes drive, by the object's window. No OLE server
// or chart engine is here: the calls are recorded; the Boolean ones answer true unless a test
// set another answer; a chart keeps its titles (axis 0 the chart's, 1 x, 2 y), type and column
// usages.
void LinkOleOpenWindowObject(std::uint32_t window, std::uint16_t type);
std::uint16_t LinkOleExecuteVerb(std::uint32_t window, std::int16_t verb);
std::uint16_t LinkOleInsertObject(std::uint32_t window, const char* class_name);
std::uint16_t LinkOleMakeLink(std::uint32_t window, const char* class_name, const char* topic,
                              const char* item, std::int16_t mode, std::int16_t format);
std::uint16_t LinkOleIsLinked(std::uint32_t window);
// 0, or -1 when the update failed.
std::int16_t LinkOleUpdateObject(std::uint32_t window);
void LinkOleSetMode(std::uint32_t window, std::int16_t mode);
std::uint16_t LinkOleDrawChart(std::uint32_t window);
std::uint16_t LinkOleEditChart(std::uint32_t window);
std::uint16_t LinkOlePrintChart(std::uint32_t window);
std::uint16_t LinkOleSetChartSource(std::uint32_t window, const char* source);
std::uint16_t LinkOleSetChartTitle(std::uint32_t window, std::int16_t axis, const char* title);
// Valid until the chart's next change.
const char* LinkOleGetChartTitle(std::uint32_t window, std::int16_t axis);
std::uint16_t LinkOleSetChartType(std::uint32_t window, std::int16_t type);
std::int16_t LinkOleGetChartType(std::uint32_t window);
// 0, or -1 when refused.
std::int16_t LinkOleSetColumnUsage(std::uint32_t window, std::int16_t column, std::int16_t usage);
std::int16_t LinkOleGetColumnUsage(std::uint32_t window, std::int16_t column);
void LinkOleForgetChart(std::uint32_t window);

// The object's DDE settings (link_ole_dde.cpp), by what: the texts server, topic and item;
// the numbers mode, time-out, data type, status, server enabled and server active (mode,
// status and the server flags keep the value's low byte).
enum : std::uint16_t {
    kDdeServer = 0,
    kDdeTopic = 1,
    kDdeItem = 2,
    kDdeMode = 3,
    kDdeTimeOut = 4,
    kDdeDataType = 5,
    kDdeStatus = 6,
    kDdeServerEnable = 7,
    kDdeServerActive = 8,
};
// The text, valid while the object keeps it; the empty text for a number or no object.
const char* LinkOleGetDdeText(ScreenObjectRecord* object, std::uint16_t what);
void LinkOleSetDdeText(ScreenObjectRecord* object, std::uint16_t what, const char* text);
std::int16_t LinkOleGetDdeValue(ScreenObjectRecord* object, std::uint16_t what);
void LinkOleSetDdeValue(ScreenObjectRecord* object, std::uint16_t what, std::int16_t value);
// DDE conversations over the DDEML stand-in. An object whose settings enable serving answers
// for its screen (the topic) under its application's name, else its screen's (the service),
// by its name (the item): a request gets its text, a poke sets it, an execute is recorded
// ("dde-execute <topic> <command>"). LinkOleDdeServe registers or drops the object after its
// server flag changed.
void LinkOleDdeServe(ScreenObjectRecord* object);
// The client side, with the server, topic and item of the object's settings: 0, or -1 when
// no server took it (the status is then 1, else 0). A request sets the object's text from the
// data; UseData sets it again from the last data received (-1 for none).
std::int16_t LinkOleDdeRequest(ScreenObjectRecord* object);
std::int16_t LinkOleDdeExecute(ScreenObjectRecord* object, const char* command);
std::int16_t LinkOleDdePoke(ScreenObjectRecord* object);
std::int16_t LinkOleDdeUseData(ScreenObjectRecord* object);
// Takes the link "server|topic!item" into the settings: 1, or 0 for a text of another form.
std::uint16_t LinkOleSetLinkData(ScreenObjectRecord* object, const char* link);

// The module's start (before and after the manager window exists) and its end (the objects
// ended, then the class registrations revoked) with the program.
void LinkOleInit();
void LinkOleStart();
void LinkOleTerm();
void LinkOleRevoke();
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer the message offer gives.
std::vector<std::string>& LinkOleCalls();
void LinkOleSetMessageAnswer(std::int16_t answer);
// The answer of one of the clipboard calls, by its name ("LinkOleCanTakeLink"); 0 unless set.
void LinkOleSetAnswer(const std::string& call, std::uint16_t answer);
void LinkOleResetAnswers();
// The answer a test set for the call; false (answer untouched) when none was set.
bool LinkOleAnswer(const std::string& call, std::uint16_t* answer);
}  // namespace merok::outside
