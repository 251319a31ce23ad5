// The DDE settings of screen objects, as scripts read and write them, and their DDE
// conversations over the DDEML stand-in.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ddeml/ddeml.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"

namespace {

// Keeps the DDE settings of screen objects and runs both ends of their conversations. A client
// call opens a Conversation from the object's own server, topic and item, makes one transaction
// and leaves the outcome in the settings through Done. On the serving side LinkOleDdeServe puts an
// object's key into the shared Dde state, and the DDEML callback Serve finds the object again by
// topic, item and service through Served. Both sides use one DDEML instance, which dde() opens at
// first use. Serving objects are held by key and not by pointer, so a lookup has to turn the key
// back into a record.
void Record(std::string line) {
    merok::outside::LinkOleCalls().push_back(std::move(line));
}

// The getter and the setter share this mapping, so a text selector is added in one place. A number
// selector such as kDdeMode gives null, which both callers test before they use the result.
std::string* Text(ScreenObjectRecord* o, std::uint16_t what) {
    DdeSettings& d = o->dde_settings;
    switch (what) {
        case kDdeServer: return &d.server;
        case kDdeTopic: return &d.topic;
        case kDdeItem: return &d.item;
        default: return nullptr;
    }
}

}  // namespace

extern "C" {

const char* LinkOleGetDdeText(ScreenObjectRecord* object, std::uint16_t what) {
    const std::string* text = object ? Text(object, what) : nullptr;
    return text ? text->c_str() : "";
}

// A null value clears the text; a selector that names no text leaves the settings as they are.
void LinkOleSetDdeText(ScreenObjectRecord* object, std::uint16_t what, const char* value) {
    if (std::string* text = object ? Text(object, what) : nullptr) *text = value ? value : "";
}

// The answer 0 is ambiguous: it stands for a missing object, a text selector and a stored zero
// alike.
std::int16_t LinkOleGetDdeValue(ScreenObjectRecord* object, std::uint16_t what) {
    if (!object) return 0;
    const DdeSettings& d = object->dde_settings;
    switch (what) {
        case kDdeMode: return d.mode;
        case kDdeTimeOut: return d.time_out;
        case kDdeDataType: return d.data_type;
        case kDdeStatus: return d.status;
        case kDdeServerEnable: return d.server_enable;
        case kDdeServerActive: return d.server_active;
        default: return 0;
    }
}

void LinkOleSetDdeValue(ScreenObjectRecord* object, std::uint16_t what, std::int16_t value) {
    if (!object) return;
    DdeSettings& d = object->dde_settings;
    // The byte-sized settings drop the high byte: 257 is kept as 1, and 256 as 0, so 256 given for
    // kDdeServerEnable turns serving off.
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    switch (what) {
        case kDdeMode: d.mode = low; break;
        case kDdeTimeOut: d.time_out = value; break;
        case kDdeDataType: d.data_type = value; break;
        case kDdeStatus: d.status = low; break;
        // Clearing the flag takes effect at once, because Served tests it on every lookup; setting
        // it serves nothing until LinkOleDdeServe adds the object's key.
        case kDdeServerEnable: d.server_enable = low; break;
        case kDdeServerActive: d.server_active = low; break;
        default: break;
    }
}
}

// --- Conversations: objects that serve DDE answer for their screen (the topic) under their
// application's name (the service), by their name (the item); the client methods of an
// object reach the server, topic and item of its settings.
namespace {

constexpr std::uint16_t kText = 1;  // CF_TEXT

struct Dde {
    std::uint32_t instance = 0;
    // In order of registration, which decides between two objects that both match: Served answers
    // the first.
    std::vector<std::uint32_t> served;                   // keys of the serving objects
    std::map<std::uint32_t, std::string> received;        // the last data by client key
};
// Declared ahead because the two need each other: Serve works on this state, and dde() hands the
// address of Serve to DdeInitialize.
Dde& dde();

// An application with an empty name counts as none, so the service falls back to the screen's
// name, and to the empty text for an object without a screen.
std::string ServiceOf(const ScreenObjectRecord* o) {
    const ScreenRecord* s = o->screen;
    if (s && s->application && !s->application->name.empty()) return s->application->name;
    return s ? s->name : std::string();
}

// The buffer starts zeroed, so a handle for which nothing is written reads as the empty text. With
// the terminator, 255 characters fit.
std::string StringOf(HSZ hsz) {
    char text[256] = {};
    DdeQueryString(dde().instance, hsz, text, sizeof text, 0);
    return text;
}

// DDE names match without regard to case, so "ORDERS" reaches the topic "Orders".
bool Same(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The serving object of the topic's screen with the item's name (any of the topic for none),
// under the service when one is given.
ScreenObjectRecord* Served(const std::string& topic, const std::string* item,
                           const std::string* service = nullptr) {
    for (std::uint32_t key : dde().served) {
        ScreenObjectRecord* o = ScrnObjectFromKey(key);
        // A key whose object is gone is passed over, not removed from the list.
        if (!o || !o->dde_settings.server_enable || !o->screen || !Same(o->screen->name, topic))
            continue;
        // The service is checked when a conversation is connected; the later transactions come
        // with topic and item and pass no service.
        if (service && !Same(ServiceOf(o), *service)) continue;
        if (!item || Same(o->name, *item)) return o;
    }
    return nullptr;
}

// DDEML calls this for each server transaction. The meaning of the second string depends on the
// type: the service for a connect, the item for a request or a poke.
HDDEDATA Serve(std::uint16_t type, std::uint16_t, HCONV, HSZ topic, HSZ second, HDDEDATA data,
               std::uint32_t, std::uint32_t) {
    const std::string t = StringOf(topic), s = StringOf(second);
    switch (type) {
        case XTYP_CONNECT:
            return Served(t, nullptr, &s) ? 1 : 0;
        case XTYP_REQUEST: {
            ScreenObjectRecord* o = Served(t, &s);
            if (!o) return 0;
            o->dde_settings.server_active = 1;
            const char* text = DrawGetObjectText(o);
            const std::string value = text ? text : "";
            // The size counts the terminator, so the text "OK" goes out as 3 bytes.
            return DdeCreateDataHandle(dde().instance, value.c_str(),
                                       static_cast<std::uint32_t>(value.size() + 1), 0, second, kText, 0);
        }
        case XTYP_POKE: {
            ScreenObjectRecord* o = Served(t, &s);
            if (!o) return 0;
            std::uint32_t size = 0;
            const std::uint8_t* bytes = DdeAccessData(data, &size);
            // Copied before DdeUnaccessData, after which the pointer must not be used. The length
            // is bounded by the data's size, so a text without a terminator ends there; bytes
            // "ab", 0, "x" with size 4 give "ab". A null pointer gives the empty text.
            const std::string value(reinterpret_cast<const char*>(bytes), bytes ? strnlen(reinterpret_cast<const char*>(bytes), size) : 0);
            DdeUnaccessData(data);
            DrawSetObjectText(o, value.c_str());
            return DDE_FACK;
        }
        case XTYP_EXECUTE: {
            // An execute names no item, so one enabled object anywhere on the topic's screen is
            // enough to accept it.
            if (!Served(t, nullptr)) return 0;
            std::uint32_t size = 0;
            const std::uint8_t* bytes = DdeAccessData(data, &size);
            const std::string command(reinterpret_cast<const char*>(bytes), bytes ? strnlen(reinterpret_cast<const char*>(bytes), size) : 0);
            DdeUnaccessData(data);
            Record("dde-execute " + t + " " + command);
            return DDE_FACK;
        }
        default:
            return 0;
    }
}

Dde& dde() {
    static Dde d;
    // The instance doubles as the sign that DDEML is set up: while it is 0, the next call tries
    // again.
    if (!d.instance) DdeInitialize(&d.instance, &Serve, 0, 0);
    return d;
}

// A conversation with the server and topic of the object's settings, ended with the scope.
struct Conversation {
    explicit Conversation(const ScreenObjectRecord* o) {
        const DdeSettings& d = o->dde_settings;
        item = DdeCreateStringHandle(dde().instance, d.item.c_str(), 0);
        // The handle stays 0 when no server accepts the service and topic, so the client calls
        // test it before a transaction.
        handle = DdeConnect(dde().instance, DdeCreateStringHandle(dde().instance, d.server.c_str(), 0),
                            DdeCreateStringHandle(dde().instance, d.topic.c_str(), 0), nullptr);
    }
    ~Conversation() {
        if (handle) DdeDisconnect(handle);
    }
    HCONV handle = 0;
    HSZ item = 0;
};

// The status the object's settings keep after a client call: 0 done, 1 refused.
std::int16_t Done(ScreenObjectRecord* o, bool done) {
    // Two codes for one outcome: success stores status 0 and answers 0, a refusal stores status 1
    // and answers -1.
    o->dde_settings.status = done ? 0 : 1;
    return done ? 0 : -1;
}

}  // namespace

extern "C" {

void LinkOleDdeServe(ScreenObjectRecord* object) {
    if (!object) return;
    const std::uint32_t key = ScrnObjectKey(object);
    auto& served = dde().served;
    // Removing the key first keeps it in the list once at most, however often this is called, and
    // is also how a disabled object leaves it. An object registered again moves to the end of the
    // search order.
    served.erase(std::remove(served.begin(), served.end(), key), served.end());
    if (!object->dde_settings.server_enable) return;
    served.push_back(key);
    DdeNameService(dde().instance, DdeCreateStringHandle(dde().instance, ServiceOf(object).c_str(), 0),
                   0, DNS_REGISTER);
}

std::int16_t LinkOleDdeRequest(ScreenObjectRecord* object) {
    if (!object) return -1;
    Conversation c(object);
    const HDDEDATA data = c.handle ? DdeClientTransaction(nullptr, 0, c.handle, c.item, kText,
                                                         XTYP_REQUEST, object->dde_settings.time_out,
                                                         nullptr)
                                   : 0;
    if (!data) return Done(object, false);
    std::uint32_t size = 0;
    const std::uint8_t* bytes = DdeAccessData(data, &size);
    std::string value(reinterpret_cast<const char*>(bytes), bytes ? strnlen(reinterpret_cast<const char*>(bytes), size) : 0);
    DdeUnaccessData(data);
    // The data of a finished request belongs to the client, which has to free it; the value was
    // copied out above.
    DdeFreeDataHandle(data);
    // Kept under the client's own key, replacing the earlier data, so that LinkOleDdeUseData can
    // put it back after the object's text has changed.
    dde().received[ScrnObjectKey(object)] = value;
    DrawSetObjectText(object, value.c_str());
    return Done(object, true);
}

std::int16_t LinkOleDdeExecute(ScreenObjectRecord* object, const char* command) {
    // Without an object or a command nothing is tried, and the status keeps its earlier value.
    if (!object || !command) return -1;
    Conversation c(object);
    const auto size = static_cast<std::uint32_t>(std::strlen(command) + 1);
    return Done(object, c.handle && DdeClientTransaction(command, size, c.handle, 0, kText,
                                                         XTYP_EXECUTE, 0, nullptr));
}

// Sends the client object's own text to the server's item, the opposite direction of a request.
std::int16_t LinkOleDdePoke(ScreenObjectRecord* object) {
    if (!object) return -1;
    Conversation c(object);
    const char* text = DrawGetObjectText(object);
    const std::string value = text ? text : "";
    return Done(object, c.handle && DdeClientTransaction(value.c_str(),
                                                         static_cast<std::uint32_t>(value.size() + 1),
                                                         c.handle, c.item, kText, XTYP_POKE, 0, nullptr));
}

// Works without a conversation and leaves the status alone.
std::int16_t LinkOleDdeUseData(ScreenObjectRecord* object) {
    if (!object) return -1;
    auto it = dde().received.find(ScrnObjectKey(object));
    if (it == dde().received.end()) return -1;
    DrawSetObjectText(object, it->second.c_str());
    return 0;
}

std::uint16_t LinkOleSetLinkData(ScreenObjectRecord* object, const char* link) {
    if (!object || !link) return 0;
    const std::string text = link;
    const std::size_t bar = text.find('|'), bang = text.find('!');
    // The server must not be empty, while topic and item may be. The first bang has to follow the
    // first bar, so "a!b|c!d" is refused. A refused link leaves the settings untouched.
    if (bar == std::string::npos || bang == std::string::npos || bang < bar || bar == 0) return 0;
    DdeSettings& d = object->dde_settings;
    d.server = text.substr(0, bar);
    // For "Calc|Sheet!A1" bar is 4 and bang is 10: the server is the first 4 characters, the topic
    // the 5 from position 5, and the item the rest from 11.
    d.topic = text.substr(bar + 1, bang - bar - 1);
    d.item = text.substr(bang + 1);
    return 1;
}
}
