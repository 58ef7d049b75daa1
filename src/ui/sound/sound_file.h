// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/sample.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dunivo::ui {

// A sound's frames as the audio server takes them.
struct SoundClip {
    pa_sample_spec shape{};  // sample format, channels and rate
    std::vector<std::uint8_t> bytes;
};

// Reads a WAV file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float. On failure
// `fault` says why in words a player can act on.
std::optional<SoundClip> ReadSoundFile(const std::string& path, std::string& fault);

}  // namespace dunivo::ui
