// The system's sounds, as far as scripts play them: there is no audio device here, so a sound
// is "played" by checking that the named file is a RIFF WAVE file; each request is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::user {

// sndPlaySound flags.
inline constexpr UINT SND_SYNC = 0x0000;
inline constexpr UINT SND_ASYNC = 0x0001;

// TRUE when the file could be played (a readable RIFF WAVE file), else FALSE.
BOOL sndPlaySound(const char* name, UINT flags);
// The names asked for, in order.
std::vector<std::string>& PlayedSounds();

}  // namespace merok::user
