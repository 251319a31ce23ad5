// The exports over the INF model and the library's flags.
#include <string>

#include "install/mcomstf/chapters.h"
#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/inf_reader.h"
#include "install/mcomstf/library.h"
#include "mcomstf.h"
#include "platform/kernel/ansi.h"
#include "platform/setup/setup_toolkit.h"

namespace mc = merok::mcomstf;
namespace setup = merok::setup;

namespace {

mc::InfSection* Section(const char* name) {
    return name ? mc::Lib().model.FindSection(name) : nullptr;
}

// Makes symbol the list of one text per entry of the section (entries whose text is empty
// left out when skip_empty); answers the last FADDLISTITEM answer, 1 when none was needed.
template <class TextOf>
int16_t ListOfSection(const char* symbol, const char* section_name, bool skip_empty,
                      TextOf text_of) {
    if (!symbol || !*symbol || !setup::FREMOVESYMBOL(symbol)) return 0;
    mc::InfSection* section = Section(section_name);
    if (!section) return 0;
    int16_t answer = 1;
    for (mc::FileDescriptionEntry* e = section->first_entry; e && answer; e = e->next_in_section) {
        std::string text = text_of(*e);
        if (skip_empty && text.empty()) continue;
        answer = setup::FADDLISTITEM(symbol, text.c_str());
    }
    return answer;
}

}  // namespace

extern "C" {

int16_t FOPENINF(const char* inf_path, const char*) {
    try {
        FFREEINF();
        mc::Library& lib = mc::Lib();
        lib.model.defaults = mc::InfDefaults{};
        lib.restart_count = 0;
        if (mc::ReadInf(inf_path, lib.model, lib.scratch)) return 1;
    } catch (...) {
        // Out of memory while making the model: no message, no model.
    }
    FFREEINF();
    return 0;
}

int16_t FFREEINF(void) {
    mc::Library& lib = mc::Lib();
    // The copy list and the walk point into the model.
    lib.copy_list = mc::CopyList{};
    mc::ForgetChapterWalk();
    lib.model.Release();
    if (lib.ci_heap) {
        // The service the library was loaded with may have ended since: the heap is freed
        // through the task's service as it is now, never through a gone one.
        if (ServiceObject* mem = ZASSERVICEGETPTR(merok::zas::kMem))
            ZASMMHEAPDESTROY(mem, lib.ci_heap);
        lib.ci_heap = nullptr;
    }
    return 1;
}

int16_t CBGETINFSECTIONKEYFIELD(const char* section_name, const char* key, int16_t field,
                                char* buffer, int16_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    mc::InfSection* section = Section(section_name);
    if (!section || !key || !buffer || size < 1) return 0;
    for (mc::FileDescriptionEntry* e = section->first_entry; e; e = e->next_in_section) {
        if (e->key.empty() || !merok::kernel::AnsiEqualNoCase(e->key, key)) continue;
        std::string text = mc::FieldText(*e, field);
        if (text.size() > static_cast<std::size_t>(size - 1)) text.resize(size - 1);
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return static_cast<int16_t>(text.size());
    }
    return 0;
}

int32_t LCBGETINFSECTIONSIZE(const char* section_name) {
    mc::InfSection* section = Section(section_name);
    uint32_t sum = 0;
    for (mc::FileDescriptionEntry* e = section ? section->first_entry : nullptr; e;
         e = e->next_in_section)
        sum += e->size;
    return static_cast<int32_t>(sum);
}

int16_t FSETSYMBOLTOLISTOFINFKEYS(const char* symbol, const char* section) {
    try {
        return ListOfSection(symbol, section, true,
                             [](const mc::FileDescriptionEntry& e) { return e.key; });
    } catch (...) {
        return 0;
    }
}

int16_t FMAKELISTINFSECTIONFIELD(const char* symbol, const char* section, int16_t field) {
    try {
        return ListOfSection(symbol, section, false, [&](const mc::FileDescriptionEntry& e) {
            std::string text = mc::FieldText(e, field);
            if (text.size() >= mc::kScratchSize) text.resize(mc::kScratchSize - 1);
            return text;
        });
    } catch (...) {
        return 0;
    }
}

int16_t FSETSILENT(int16_t flag) {
    mc::Lib().silent = flag != 0;
    return setup::FSETSILENT(flag);
}

int16_t FSETBEEPING(int16_t flag) {
    mc::Lib().beeping = flag != 0;
    return setup::FSETBEEPING(flag);
}

}  // extern "C"
