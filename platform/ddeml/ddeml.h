// Stand-in for DDEML: global data handles of a DDE conversation, made from bytes, read and
// freed, and conversations between the instances of this process. No other program is
// reached.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint32_t HDDEDATA;  // 0: none
typedef std::uint32_t HSZ;

// A data handle holding size bytes from source (null: zeroed) placed at offset, for the item
// and clipboard format. 0 when no memory is left.
HDDEDATA DdeCreateDataHandle(std::uint32_t instance, const void* source, std::uint32_t size,
                             std::uint32_t offset, HSZ item, std::uint16_t format,
                             std::uint16_t command);
// The handle's bytes, writable until DdeUnaccessData; *size (may be null) their count.
std::uint8_t* DdeAccessData(HDDEDATA data, std::uint32_t* size);
int DdeUnaccessData(HDDEDATA data);
// Copies up to max bytes from offset into destination (null: answers the size).
std::uint32_t DdeGetData(HDDEDATA data, void* destination, std::uint32_t max, std::uint32_t offset);
int DdeFreeDataHandle(HDDEDATA data);
// The clipboard format the handle was made for (0 for an unknown handle).
std::uint16_t DdeDataFormat(HDDEDATA data);

// Conversations (conversations.cpp), inside the process only: a service is registered by an
// instance with DdeNameService; DdeConnect finds the instance whose callback accepts the topic
// (XTYP_CONNECT: hsz1 the topic, hsz2 the service); a transaction calls the server's
// callback at once (hsz1 the topic, hsz2 the item; a poke or execute with a data handle of
// the bytes given). String handles compare case-blind and live as long as the process.
typedef std::uint32_t HCONV;  // 0: none
typedef HDDEDATA (*PFNCALLBACK)(std::uint16_t type, std::uint16_t format, HCONV conversation,
                                HSZ hsz1, HSZ hsz2, HDDEDATA data, std::uint32_t data1,
                                std::uint32_t data2);
enum : std::uint16_t {
    XTYP_CONNECT = 0x1062,
    XTYP_EXECUTE = 0x4050,
    XTYP_POKE = 0x4090,
    XTYP_REQUEST = 0x20B0,
};
enum : std::uint16_t { DNS_REGISTER = 1, DNS_UNREGISTER = 2 };
enum : std::uint16_t { DMLERR_NO_ERROR = 0, DMLERR_INVALIDPARAMETER = 0x4006 };
// A server's answer that accepts a poke or an execute.
inline constexpr HDDEDATA DDE_FACK = 0x8000;

std::uint16_t DdeInitialize(std::uint32_t* instance, PFNCALLBACK callback, std::uint32_t command,
                            std::uint32_t);
int DdeUninitialize(std::uint32_t instance);
HSZ DdeCreateStringHandle(std::uint32_t instance, const char* text, int code_page);
// Copies the string (at most max - 1 bytes and the NUL); null buffer: answers its length.
std::uint32_t DdeQueryString(std::uint32_t instance, HSZ hsz, char* buffer, std::uint32_t max,
                             int code_page);
int DdeFreeStringHandle(std::uint32_t instance, HSZ hsz);
HDDEDATA DdeNameService(std::uint32_t instance, HSZ service, HSZ, std::uint16_t command);
HCONV DdeConnect(std::uint32_t instance, HSZ service, HSZ topic, const void* context);
int DdeDisconnect(HCONV conversation);
// A request answers the server's data handle (the caller frees it), 0 when refused; a poke or
// an execute answers 1 when the server accepted it (DDE_FACK), else 0.
HDDEDATA DdeClientTransaction(const void* data, std::uint32_t size, HCONV conversation, HSZ item,
                              std::uint16_t format, std::uint16_t type, std::uint32_t timeout,
                              std::uint32_t* result);
}
