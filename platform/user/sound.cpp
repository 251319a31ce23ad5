// sndPlaySound without an audio device: the file is checked and the request recorded.
#include "platform/user/sound.h"

#include <cstring>
#include <fstream>

namespace merok::user {

std::vector<std::string>& PlayedSounds() {
    static std::vector<std::string> played;
    return played;
}

BOOL sndPlaySound(const char* name, UINT) {
    if (!name) return 0;
    PlayedSounds().emplace_back(name);
    std::ifstream in(name, std::ios::binary);
    char header[12] = {};
    if (!in.read(header, sizeof header)) return 0;
    return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
}

}  // namespace merok::user
