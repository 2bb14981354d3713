// Where the notifications end: a sound file played and the "vibration", which here is the
// windows' attention request. Tests put a recording device in its place.
#pragma once

#include <cstdint>
#include <string>

namespace quillo::ui {

class SignalDevice {
  public:
    virtual ~SignalDevice() = default;
    // Starts playing the file and returns at once; a sound still playing stops. Failures (no
    // sound server, no such file) are silent.
    virtual void PlayFile(const std::string& path) = 0;
    // Asks for the user's attention for duration_ms, then stops by itself.
    virtual void Vibrate(int32_t duration_ms) = 0;
};

}  // namespace quillo::ui
