// DDE conversations inside the process: string handles, services registered by instances,
// conversations made with a service that accepts the topic, and transactions handed to the
// server's callback at once. No other program is reached.
#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ddeml/ddeml.h"

namespace {

// An instance without a callback can only be a client, since DdeConnect passes it over.
struct Instance {
    PFNCALLBACK callback = nullptr;
    std::vector<HSZ> services;
};

// client and server are instance numbers and may be the same, because DdeConnect does not leave
// out the caller.
struct Conversation {
    std::uint32_t client = 0;
    std::uint32_t server = 0;
    HSZ service = 0;
    HSZ topic = 0;
};

struct State {
    // Recursive because DdeConnect runs the server's callback with the lock held, and that
    // callback may call functions here, such as DdeQueryString, on the same thread.
    std::recursive_mutex lock;
    std::map<std::uint32_t, Instance> instances;
    std::vector<std::string> strings;  // HSZ n is strings[n - 1]
    std::map<HCONV, Conversation> conversations;
    std::uint32_t next_instance = 1;
    HCONV next_conversation = 1;
};

State& state() {
    static State s;
    return s;
}

// The caller must hold the lock and keep it while using the result: a new string can make the
// vector move its elements. Handle 0 is no string.
const std::string* StringOf(HSZ hsz) {
    auto& s = state();
    return hsz && hsz <= s.strings.size() ? &s.strings[hsz - 1] : nullptr;
}

}  // namespace

extern "C" {

std::uint16_t DdeInitialize(std::uint32_t* instance, PFNCALLBACK callback, std::uint32_t,
                            std::uint32_t) {
    if (!instance) return DMLERR_INVALIDPARAMETER;
    auto& s = state();
    std::lock_guard g(s.lock);
    *instance = s.next_instance++;
    s.instances[*instance].callback = callback;
    return DMLERR_NO_ERROR;
}

int DdeUninitialize(std::uint32_t instance) {
    auto& s = state();
    std::lock_guard g(s.lock);
    // Conversations go with either of their ends, so a remaining one always names a registered
    // server.
    for (auto it = s.conversations.begin(); it != s.conversations.end();)
        it = it->second.client == instance || it->second.server == instance
                 ? s.conversations.erase(it)
                 : std::next(it);
    return s.instances.erase(instance) ? 1 : 0;
}

// Text that differs only in case gets the same handle, and the first spelling is kept: after
// "System", "SYSTEM" gives the same number and reads back as "System".
HSZ DdeCreateStringHandle(std::uint32_t, const char* text, int) {
    if (!text) return 0;
    auto& s = state();
    std::lock_guard g(s.lock);
    for (std::size_t i = 0; i < s.strings.size(); ++i)
        if (strcasecmp(s.strings[i].c_str(), text) == 0) return static_cast<HSZ>(i + 1);
    s.strings.emplace_back(text);
    return static_cast<HSZ>(s.strings.size());
}

// The result leaves out the NUL. Without a buffer it is the full length; otherwise the text is cut
// to fit, so "hello" with max 4 gives "hel" and 3.
std::uint32_t DdeQueryString(std::uint32_t, HSZ hsz, char* buffer, std::uint32_t max, int) {
    std::lock_guard g(state().lock);
    const std::string* text = StringOf(hsz);
    if (!text) return 0;
    if (!buffer) return static_cast<std::uint32_t>(text->size());
    if (max == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text->size(), max - 1);
    text->copy(buffer, n);
    buffer[n] = 0;
    return static_cast<std::uint32_t>(n);
}

int DdeFreeStringHandle(std::uint32_t, HSZ hsz) {
    std::lock_guard g(state().lock);
    return StringOf(hsz) ? 1 : 0;  // string handles live as long as the process
}

HDDEDATA DdeNameService(std::uint32_t instance, HSZ service, HSZ, std::uint16_t command) {
    auto& s = state();
    std::lock_guard g(s.lock);
    auto it = s.instances.find(instance);
    if (it == s.instances.end() || !StringOf(service)) return 0;
    auto& list = it->second.services;
    // Removing first keeps a service listed once however often it is registered. Any command other
    // than DNS_REGISTER stops here and so takes the name off.
    list.erase(std::remove(list.begin(), list.end(), service), list.end());
    if (command == DNS_REGISTER) list.push_back(service);
    return 1;
}

HCONV DdeConnect(std::uint32_t instance, HSZ service, HSZ topic, const void*) {
    auto& s = state();
    std::lock_guard g(s.lock);
    if (!s.instances.count(instance)) return 0;
    // Servers are asked in the order of their instance numbers, and the first one that accepts
    // gets the conversation.
    for (auto& [server, record] : s.instances) {
        const auto& list = record.services;
        if (!record.callback || std::find(list.begin(), list.end(), service) == list.end())
            continue;
        // The conversation does not exist until the server accepts, so the callback gets 0 in its
        // place.
        if (!record.callback(XTYP_CONNECT, 0, 0, topic, service, 0, 0, 0)) continue;
        const HCONV conversation = s.next_conversation++;
        s.conversations[conversation] = {instance, server, service, topic};
        return conversation;
    }
    return 0;
}

int DdeDisconnect(HCONV conversation) {
    std::lock_guard g(state().lock);
    return state().conversations.erase(conversation) ? 1 : 0;
}

HDDEDATA DdeClientTransaction(const void* data, std::uint32_t size, HCONV conversation, HSZ item,
                              std::uint16_t format, std::uint16_t type, std::uint32_t,
                              std::uint32_t* result) {
    auto& s = state();
    std::unique_lock g(s.lock);
    if (result) *result = 0;
    auto it = s.conversations.find(conversation);
    if (it == s.conversations.end()) return 0;
    // A copy, since the callback may disconnect and remove the record while the lock is released.
    const Conversation c = it->second;
    PFNCALLBACK server = s.instances[c.server].callback;
    if (!server) return 0;
    // Only poke and execute carry data to the server. The handle is freed right after the
    // callback, so the server must copy what it wants to keep.
    HDDEDATA given = 0;
    if (type == XTYP_POKE || type == XTYP_EXECUTE)
        given = DdeCreateDataHandle(c.client, data, size, 0, item, format, 0);
    // The callback runs without the lock, so other threads are not held up by a long transaction.
    g.unlock();
    const HDDEDATA answer = server(type, format, conversation, c.topic, item, given, 0, 0);
    if (given) DdeFreeDataHandle(given);
    // The server's data handle goes to the caller as it is and is not freed here; result stays 0
    // for a request.
    if (type == XTYP_REQUEST) return answer;
    if (result) *result = static_cast<std::uint32_t>(answer);
    // Success means exactly DDE_FACK; for any other answer the caller finds the server's value in
    // result.
    return answer == DDE_FACK ? 1 : 0;
}
}
