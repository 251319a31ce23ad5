// A fake host class: a ClassControlProc that records each code it receives with the object's
// key, and plays the host: it hands out keys for codes 41 and 43, destroys on 42 and answers
// properties and methods from rules the test sets. Header only; one fake is current at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zsi_adt.h"

namespace merok::testkit {

class RecordingClass {
public:
    struct Call {
        std::uint16_t code;
        std::uint32_t key;  // the context's key when the code arrived
        std::uintptr_t block;
        bool operator==(const Call&) const = default;
    };

    RecordingClass() { current() = this; }
    ~RecordingClass() {
        if (current() == this) current() = nullptr;
    }
    RecordingClass(const RecordingClass&) = delete;
    RecordingClass& operator=(const RecordingClass&) = delete;

    static ZSICLASSCONTROLPROC proc() { return &Dispatch; }

    std::vector<Call> calls;
    std::uint32_t createdClassValue = 0;  // class value of the last create call
    std::uint16_t createdArguments = 0;   // constructor arguments of the last create call
    std::uint32_t nextKey = 100;  // key given by 41 (then counted up); 0: the host makes nothing
    std::uint16_t destroyAnswer = 0;                              // answer to 42
    std::function<std::uint32_t(const std::string& name)> named;  // key for 43 (default 0)
    // Codes 47, 48, 49: may change the context (a changed key shows as error 161).
    std::function<std::uint16_t(std::uint16_t code, ZSIOBJECTCONTEXT& ctx, std::uintptr_t block)>
        member;
    std::function<std::string(std::uintptr_t name)> nameText;  // text of the name handed to 43

    std::vector<std::uint16_t> codes() const {
        std::vector<std::uint16_t> out;
        for (const Call& c : calls) out.push_back(c.code);
        return out;
    }
    void clear() { calls.clear(); }

private:
    static RecordingClass*& current() {
        static RecordingClass* c = nullptr;
        return c;
    }
    static std::uint16_t Dispatch(ZSISESSION, std::uint16_t code, std::uintptr_t context,
                                  std::uintptr_t block) {
        RecordingClass* self = current();
        auto& ctx = *reinterpret_cast<ZSIOBJECTCONTEXT*>(context);
        if (!self) return 0;
        self->calls.push_back({code, ctx.key, block});
        switch (code) {
            case ZSI_ADT_CREATE:
                // The block lives only during the call: keep what tests look at.
                if (block) {
                    self->createdClassValue =
                        reinterpret_cast<ZSIADTCREATEBLOCK*>(block)->class_value;
                    self->createdArguments = reinterpret_cast<ZSIADTCREATEBLOCK*>(block)->count;
                }
                ctx.key = self->nextKey;
                if (self->nextKey) ++self->nextKey;
                return 0;
            case ZSI_ADT_DESTROY:
                return self->destroyAnswer;
            case ZSI_ADT_BIND:
                ctx.key = self->named && self->nameText ? self->named(self->nameText(block)) : 0;
                return 0;
            case ZSI_ADT_GETPROPERTY:
            case ZSI_ADT_SETPROPERTY:
            case ZSI_ADT_CALLMETHOD:
                return self->member ? self->member(code, ctx, block) : 0;
            default:
                return 0;
        }
    }
};

}  // namespace merok::testkit
