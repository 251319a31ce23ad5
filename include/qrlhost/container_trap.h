// The container library's error target installed for a scope: a failure inside the container
// functions marks it raised (the function answers its failure value), and the previous target
// comes back on every path.
#pragma once

#include "platform/containerhandlers/bento_handlers.h"
#include "qrlhost/container.h"

namespace merok::host {

class ContainerTrap {
public:
    explicit ContainerTrap(const char* step) : previous_(CONTAINERSETERRJMP(&target_)) { target_.step = step; }
    ~ContainerTrap() { CONTAINERSETERRJMP(previous_); }
    ContainerTrap(const ContainerTrap&) = delete;
    ContainerTrap& operator=(const ContainerTrap&) = delete;
    bool Raised() const { return target_.raised != 0; }
    const char* Message() const { return target_.message; }

private:
    BentoErrTarget target_{};
    BentoErrTarget* previous_;
};

}  // namespace merok::host
