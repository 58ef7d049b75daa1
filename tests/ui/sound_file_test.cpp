// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "sound_waves.h"

namespace dunivo::test {
namespace {

// One row of the table: the bytes of a file and what reading it must give. The fault is compared
// for each row, the channels and bytes only for a file that is read, so refused rows leave those
// two at 0.
struct Case {
    const char* what;
    QByteArray file;
    pa_sample_format_t format;  // PA_SAMPLE_INVALID where the file is refused
    int channels;
    // Size of the sound alone, counted after a partial last frame is dropped, so it can be less
    // than what the file holds.
    std::size_t bytes;
    // An empty text for a file that is read: success must leave no fault behind.
    const char* fault;
};

// Each row goes through a real file on disk, as the reader takes a path and not bytes. The missing
// file is tried after the loop, since the loop writes a file for each row.
TEST(SoundFile, ReadsThePcmTheServerTakesAndSaysWhyItRefusesTheRest) {
    // Four bytes make whole frames in each accepted layout that uses them: two of 16-bit mono, one
    // of 16-bit stereo or of 32-bit mono.
    const QByteArray four(4, '\x11');
    // The real format stands in the subformat, whose first two bytes are the tag 1, plain PCM. The
    // 14 bytes after it need their length given, because the literal starts with a zero byte and
    // would otherwise end there.
    const QByteArray extensible = Format(0xfffe, 2, 48000, 16) + Le(22, 2) + Le(16, 2) + Le(3, 4) + Le(1, 2) +
                                  QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    // Sizes follow from the frame: the file cut short announces 400 bytes but has 10, and at 2
    // channels of 2 bytes a frame is 4, so 8 remain. With the same frame, the 3 bytes of "abc" are
    // no sound at all. Tag 2 is tried at 16, 24 and 32 bits as well, widths that plain PCM may
    // have, so that the refusal must come from the tag and not from the width.
    const Case cases[] = {
        {"16-bit mono", Riff(Chunk("fmt ", Format(1, 1, 22050, 16)) + Chunk("data", four)), PA_SAMPLE_S16LE, 1, 4, ""},
        {"8-bit stereo", Riff(Chunk("fmt ", Format(1, 2, 8000, 8)) + Chunk("data", four)), PA_SAMPLE_U8, 2, 4, ""},
        {"float", Riff(Chunk("fmt ", Format(3, 1, 44100, 32)) + Chunk("data", four)), PA_SAMPLE_FLOAT32LE, 1, 4, ""},
        {"extensible header", Riff(Chunk("fmt ", extensible) + Chunk("data", four)), PA_SAMPLE_S16LE, 2, 4, ""},
        {"extensible header cut after its subformat's tag",
         Riff(Chunk("fmt ", extensible.left(26)) + Chunk("data", four)), PA_SAMPLE_S16LE, 2, 4, ""},
        {"a long plain format chunk",
         Riff(Chunk("fmt ", Format(1, 1, 8000, 16) + QByteArray(10, '\0')) + Chunk("data", four)), PA_SAMPLE_S16LE, 1,
         4, ""},
        {"odd chunk before the data is padded",
         Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("LIST", "abc") + '\0' + Chunk("data", four)), PA_SAMPLE_U8,
         1, 4, ""},
        {"cut short keeps whole frames",
         Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + "data" + Le(400, 4) + QByteArray(10, '\x11')), PA_SAMPLE_S16LE, 2,
         8, ""},
        {"24-bit", Riff(Chunk("fmt ", Format(1, 1, 8000, 24)) + Chunk("data", QByteArray(6, '\x11'))), PA_SAMPLE_S24LE,
         1, 6, ""},
        {"32-bit", Riff(Chunk("fmt ", Format(1, 1, 8000, 32)) + Chunk("data", four)), PA_SAMPLE_S32LE, 1, 4, ""},
        {"empty", {}, PA_SAMPLE_INVALID, 0, 0, "the file is empty"},
        {"a header and nothing more", Riff({}), PA_SAMPLE_INVALID, 0, 0, "it holds no sound"},
        {"not RIFF", "X" + Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", four)).mid(1), PA_SAMPLE_INVALID,
         0, 0, "it is not a WAV file"},
        {"not WAVE", Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", four)).replace(8, 4, "AVI "),
         PA_SAMPLE_INVALID, 0, 0, "it is not a WAV file"},
        {"text", "Not a sound, only words renamed to look like one.\n", PA_SAMPLE_INVALID, 0, 0,
         "it is not a WAV file"},
        {"data before its format", Riff(Chunk("data", four) + Chunk("fmt ", Format(1, 1, 8000, 8))), PA_SAMPLE_INVALID,
         0, 0, "it is not a WAV file"},
        {"compressed", Riff(Chunk("fmt ", Format(2, 1, 8000, 4)) + Chunk("data", four)), PA_SAMPLE_INVALID, 0, 0,
         "its sample format is not supported"},
        {"compressed, 16 bits a sample", Riff(Chunk("fmt ", Format(2, 1, 8000, 16)) + Chunk("data", four)),
         PA_SAMPLE_INVALID, 0, 0, "its sample format is not supported"},
        {"compressed, 24 bits a sample", Riff(Chunk("fmt ", Format(2, 1, 8000, 24)) + Chunk("data", four)),
         PA_SAMPLE_INVALID, 0, 0, "its sample format is not supported"},
        {"compressed, 32 bits a sample", Riff(Chunk("fmt ", Format(2, 1, 8000, 32)) + Chunk("data", four)),
         PA_SAMPLE_INVALID, 0, 0, "its sample format is not supported"},
        {"12-bit", Riff(Chunk("fmt ", Format(1, 1, 8000, 12)) + Chunk("data", four)), PA_SAMPLE_INVALID, 0, 0,
         "its sample format is not supported"},
        {"no channels", Riff(Chunk("fmt ", Format(1, 0, 8000, 16)) + Chunk("data", four)), PA_SAMPLE_INVALID, 0, 0,
         "its sample format is not supported"},
        {"no data chunk", Riff(Chunk("fmt ", Format(1, 1, 8000, 16))), PA_SAMPLE_INVALID, 0, 0, "it holds no sound"},
        {"the file ends inside a chunk header", Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + "data" + Le(4, 2)),
         PA_SAMPLE_INVALID, 0, 0, "it holds no sound"},
        {"less than a frame", Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + Chunk("data", "abc")), PA_SAMPLE_INVALID, 0,
         0, "it holds no sound"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        // One name serves all rows, so only the content can make the outcome differ.
        const QString path = folder.filePath("sound.wav");
        ASSERT_TRUE(WriteFile(path, c.file));
        // New for each row, so a refusal's text cannot carry over into the next row's comparison.
        std::string fault;
        const std::optional<ui::SoundClip> clip = ui::ReadSoundFile(path.toStdString(), fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        // Fatal, unlike the checks around it: the lines below dereference the clip, which must not
        // happen when a file that should be read was refused.
        ASSERT_EQ(clip.has_value(), c.format != PA_SAMPLE_INVALID) << c.what;
        if (!clip) continue;
        EXPECT_EQ(clip->shape.format, c.format) << c.what;
        EXPECT_EQ(clip->shape.channels, c.channels) << c.what;
        // Together with the count below, this proves that each byte is sound: a header or padding
        // byte taken in by mistake would change one or the other.
        EXPECT_EQ(clip->bytes.size(), c.bytes) << c.what;
        // Every file above holds bytes of 0x11 as its sound.
        EXPECT_EQ(std::count(clip->bytes.begin(), clip->bytes.end(), 0x11), static_cast<long>(c.bytes)) << c.what;
    }
    // The folder exists but nothing was written under this name, so the reader must tell an absent
    // file from an empty one, which has a fault of its own in the table.
    std::string fault;
    EXPECT_FALSE(ui::ReadSoundFile(folder.filePath("missing.wav").toStdString(), fault));
    EXPECT_EQ(fault, "there is no such file");
}

}  // namespace
}  // namespace dunivo::test
