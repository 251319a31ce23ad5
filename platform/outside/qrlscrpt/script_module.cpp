// The recording stand-in of the script event module's calls.
#include <string>

#include "platform/outside/qrlscrpt/qrlscrpt.h"

namespace merok::outside {
std::vector<std::string>& ScrptCalls() {
    static std::vector<std::string> calls;
    return calls;
}
}  // namespace merok::outside

extern "C" {

void ScrptFireEvent(ScreenObjectRecord* sender, std::uint16_t event) {
    merok::outside::ScrptCalls().push_back("event " + std::to_string(sender ? sender->key : 0) +
                                           " " + std::to_string(event));
}

}  // extern "C"
