/*
 * Keeps a thread's error handlers as a singly linked list whose records lie in the value stack,
 * with t.cs.handlers holding the stack offset of the front one and 0 ending the chain. Reading
 * copies a record out, so a changed link counts only once it is written back. New records go to
 * the front, and a search takes the first match from there.
 */
#include "script/runtime/interpreter/error_handlers.h"

#include <cstring>

#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {
namespace {
// The packed bytes of a record: next at 0, handler at 2, number at 6, kind at 8. ReadHandler and
// WriteHandler must keep to the same offsets.
constexpr std::size_t kRecordSize = 10;

std::uint8_t* At(ScriptThread& t, std::uint16_t at) {
    if (at < kSlotBytes || at + kRecordSize > kValueStackSize) RaiseUntrappable(kErrInternal);
    return StackBytes(t) + at;
}
}  // namespace

HandlerRecord ReadHandler(ScriptThread& t, std::uint16_t at) {
    const std::uint8_t* p = At(t, at);
    HandlerRecord r;
    std::memcpy(&r.next, p, 2);
    std::memcpy(&r.handler, p + 2, 4);
    std::memcpy(&r.number, p + 6, 2);
    std::memcpy(&r.kind, p + 8, 2);
    return r;
}

void WriteHandler(ScriptThread& t, std::uint16_t at, const HandlerRecord& r) {
    std::uint8_t* p = At(t, at);
    std::memcpy(p, &r.next, 2);
    std::memcpy(p + 2, &r.handler, 4);
    std::memcpy(p + 6, &r.number, 2);
    std::memcpy(p + 8, &r.kind, 2);
}

namespace {
// Takes the first record that `match` accepts out of the chain; false when none.
template <class Match>
bool Unlink(ScriptThread& t, Match match) {
    std::uint16_t prev = 0;
    // The guard ends the walk after 4096 records should the links form a ring.
    for (std::uint16_t at = t.cs.handlers, guard = 0; at && guard < 4096; ++guard) {
        HandlerRecord r = ReadHandler(t, at);
        if (match(at, r)) {
            if (prev) {
                HandlerRecord p = ReadHandler(t, prev);
                p.next = r.next;
                WriteHandler(t, prev, p);
            } else {
                t.cs.handlers = r.next;
            }
            return true;
        }
        prev = at;
        at = r.next;
    }
    return false;
}
}  // namespace

void RemoveHandlers(ScriptThread& t, std::uint16_t number) {
    if (number == 0)
        t.cs.handlers = 0;
    else
        Unlink(t, [&](std::uint16_t, const HandlerRecord& r) { return r.number == number; });
}

void AddHandler(ScriptThread& t, std::uint16_t at, std::uint16_t number, HandlerKind kind,
                CodeAddr handler) {
    // The same statement run again reuses its slot: take the old record out first.
    Unlink(t, [&](std::uint16_t a, const HandlerRecord&) { return a == at; });
    // Number 0 empties the chain here, so a catch-all record ends up last: adding 11 after it
    // gives 11, then 0, and adding 0 again leaves one record.
    RemoveHandlers(t, number);
    WriteHandler(t, at, HandlerRecord{t.cs.handlers, handler, number, kind});
    t.cs.handlers = at;
}

std::uint16_t FindHandler(ScriptThread& t, std::uint16_t chain, std::uint16_t number) {
    for (int guard = 0; chain && guard < 4096; ++guard) {
        HandlerRecord r = ReadHandler(t, chain);
        if (r.number == 0 || r.number == number) return chain;
        chain = r.next;
    }
    return 0;
}

}  // namespace merok::script
