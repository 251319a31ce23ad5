// The DDE settings of screen objects, as scripts read and write them.
#include "platform/outside/linkole/linkole.h"

namespace {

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

void LinkOleSetDdeText(ScreenObjectRecord* object, std::uint16_t what, const char* value) {
    if (std::string* text = object ? Text(object, what) : nullptr) *text = value ? value : "";
}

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
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    switch (what) {
        case kDdeMode: d.mode = low; break;
        case kDdeTimeOut: d.time_out = value; break;
        case kDdeDataType: d.data_type = value; break;
        case kDdeStatus: d.status = low; break;
        case kDdeServerEnable: d.server_enable = low; break;
        case kDdeServerActive: d.server_active = low; break;
        default: break;
    }
}
}
