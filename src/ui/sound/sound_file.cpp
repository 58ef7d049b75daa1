// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace dunivo::ui {

namespace {

// Turns a WAV file into a sample spec and the bytes of its whole frames. ReadSoundFile loads the
// file into memory, checks its twelve-byte header, then walks the chunks until it meets the
// samples. The format chunk has to come before them, because its frame size decides where they are
// cut. Le, which reads little-endian numbers, and Is, which compares four-byte tags, check no
// bounds, so the caller makes sure the bytes are there first.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool Is(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    for (std::size_t i = 0; i < 4; ++i)
        if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
    return true;
}

constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kFloat = 3;
constexpr std::uint32_t kExtensible = 0xfffe;

// A pair not listed, such as 64-bit float, gives the invalid format, which the spec check in
// ReadSoundFile then turns down.
pa_sample_format_t Format(std::uint32_t tag, std::uint32_t bits) {
    if (tag == kPcm && bits == 8) return PA_SAMPLE_U8;
    if (tag == kPcm && bits == 16) return PA_SAMPLE_S16LE;
    if (tag == kPcm && bits == 24) return PA_SAMPLE_S24LE;
    if (tag == kPcm && bits == 32) return PA_SAMPLE_S32LE;
    if (tag == kFloat && bits == 32) return PA_SAMPLE_FLOAT32LE;
    return PA_SAMPLE_INVALID;
}

}  // namespace

std::optional<SoundClip> ReadSoundFile(const std::string& path, std::string& fault) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fault = "there is no such file";
        return std::nullopt;
    }
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (b.empty()) {
        fault = "the file is empty";
        return std::nullopt;
    }
    // Set ahead of the checks, so that the bare returns below carry this reason; success clears
    // it.
    fault = "it is not a WAV file";
    if (b.size() < 12 || !Is(b, 0, "RIFF") || !Is(b, 8, "WAVE")) return std::nullopt;

    std::optional<SoundClip> clip;
    std::size_t align = 0;
    // Eight bytes must remain for a chunk's tag and length. The step uses the declared length, so
    // a chunk cut short ends the walk.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::size_t length = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A file cut short keeps what it has.
        const std::size_t held = std::min(length, b.size() - body);
        if (Is(b, at, "fmt ")) {
            if (held < 16) return std::nullopt;
            std::uint32_t tag = Le(b, body, 2);
            // The extensible header names the real format in the first bytes of its subformat.
            if (tag == kExtensible && held >= 26) tag = Le(b, body + 24, 2);
            clip.emplace();
            clip->shape.format = Format(tag, Le(b, body + 14, 2));
            // Capped before narrowing: 258 channels would otherwise wrap to 2 and pass for stereo.
            clip->shape.channels = static_cast<std::uint8_t>(std::min<std::uint32_t>(Le(b, body + 2, 2), 255));
            clip->shape.rate = Le(b, body + 4, 4);
            align = Le(b, body + 12, 2);
            // The file's own frame size must agree with the format: 16-bit stereo needs 4. This
            // also keeps zero out of the division below.
            if (!pa_sample_spec_valid(&clip->shape) || pa_frame_size(&clip->shape) != align) {
                fault = "its sample format is not supported";
                return std::nullopt;
            }
        } else if (Is(b, at, "data")) {
            if (!clip) return std::nullopt;
            // Drops a partial last frame: 1003 bytes held at 4 a frame leave 1000.
            const std::size_t whole = held - held % align;
            if (whole == 0) break;
            const auto from = b.begin() + static_cast<std::ptrdiff_t>(body);
            clip->bytes.assign(from, from + static_cast<std::ptrdiff_t>(whole));
            fault.clear();
            return clip;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    fault = "it holds no sound";
    return std::nullopt;
}

}  // namespace dunivo::ui
