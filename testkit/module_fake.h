// A fake in place of an outside module for the life of the object: calls bound by the
// module's name and ordinal after it is made reach the fake's exports (see SwapModule).
#pragma once

#include <string>

#include "platform/kernel/module_loader.h"

namespace merok::testkit {

class ModuleFake {
public:
    explicit ModuleFake(const kernel::ModuleDefinition& def) : name_(def.name) {
        kernel::SwapModule(def.name, &def);
    }
    ~ModuleFake() { kernel::SwapModule(name_.c_str(), nullptr); }
    ModuleFake(const ModuleFake&) = delete;
    ModuleFake& operator=(const ModuleFake&) = delete;

private:
    std::string name_;
};

}  // namespace merok::testkit
