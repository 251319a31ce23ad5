// The argument blocks of events: a value of its own for each argument, filled from the
// script's arguments and copied back into those passed by reference.
#include <cstring>
#include <new>

#include "merok/value_slot.h"
#include "platform/outside/qrllang/lang_state.h"
#include "platform/outside/qrllang/qrllang.h"

namespace {

// ZSI value slot types that hold numbers.
enum : std::uint8_t { kEmpty = 0, kInteger = 2, kLong = 3, kSingle = 4, kDouble = 5 };
constexpr std::uint16_t kNoMemory = 5007;

// An empty slot (type 0) counts as a number; a string slot (type 8) does not.
bool IsNumber(const ZSIVALUESLOT& slot) {
    const std::uint8_t t = slot.bytes[10];
    return t == kEmpty || t == kInteger || t == kLong || t == kSingle || t == kDouble;
}

// False when there is no description, no type table or no type word for i, so such an argument
// counts as passed by reference and is copied back.
bool ByValue(const LangEventDescription* d, std::uint16_t i) {
    return d && d->types && i < d->count && (d->types[i] & kLangArgByValue);
}

}  // namespace

extern "C" {

std::uint16_t LangEventArgsBuild(void*, std::uint16_t count, const LangEventDescription*,
                                 const ZSIVALUESLOT* arguments, std::int16_t** block) {
    if (!block) return kNoMemory;
    // Every entry is nulled first, so that the release after a failed allocation deletes only
    // values made so far.
    for (std::uint16_t i = 0; i <= count; ++i) block[i] = nullptr;
    for (std::uint16_t i = 0; i <= count; ++i) {
        block[i] = new (std::nothrow) std::int16_t(0);
        if (!block[i]) {
            LangEventArgsRelease(count, block);
            return kNoMemory;
        }
        // Entry 0 is the result and stays 0, which shifts the arguments by one: with count 2,
        // arguments[0] goes to block[1] and arguments[1] to block[2].
        if (i > 0 && arguments) *block[i] = merok::SlotInteger16(arguments[i - 1]);
    }
    return 0;
}

std::uint16_t LangEventArgsCheck(const LangEventDescription* description, std::uint16_t count,
                                 const ZSIVALUESLOT* arguments, std::uint16_t, std::uint16_t) {
    // Without a description, only a call with no arguments fits.
    const std::uint16_t wanted = description ? description->count : 0;
    if (count != wanted || (count && !arguments)) return 1;
    for (std::uint16_t i = 0; i < count; ++i)
        if (!IsNumber(arguments[i])) return 1;
    return 0;
}

void LangEventArgsCopyBack(void*, const LangEventDescription* description, std::uint16_t count,
                           ZSIVALUESLOT* arguments, std::uint16_t, std::uint16_t,
                           std::int16_t** block) {
    if (!arguments || !block) return;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (ByValue(description, i) || !block[i + 1]) continue;
        ZSIVALUESLOT& slot = arguments[i];
        // Byte 11 is carried over the clearing, while the type byte becomes Integer whatever it
        // was: a slot that held a Double comes back as an Integer.
        const std::uint8_t flags = slot.bytes[11];
        slot = ZSIVALUESLOT{};
        std::memcpy(slot.bytes, block[i + 1], sizeof(std::int16_t));
        slot.bytes[10] = kInteger;
        slot.bytes[11] = flags;
    }
}

void LangEventArgsRelease(std::uint16_t count, std::int16_t** block) {
    if (!block) return;
    for (std::uint16_t i = 0; i <= count; ++i) {
        delete block[i];
        block[i] = nullptr;
    }
}

void LangEventArgsDefaults(void*, const LangEventDescription* description, std::int16_t** block) {
    if (!block || !description) return;
    // Starts at 1, so the result in entry 0 keeps its value; the block needs description->count +
    // 1 entries.
    for (std::uint16_t i = 1; i <= description->count; ++i)
        if (block[i]) *block[i] = 0;
}
}
