// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>

namespace dunivo::test {

inline QByteArray Le(std::uint32_t v, int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
}

inline QByteArray Chunk(const char* id, const QByteArray& body) { return id + Le(body.size(), 4) + body; }

// A "fmt " chunk's body: format tag, channels, rate and bits, the rest worked out from them.
inline QByteArray Format(int tag, int channels, int rate, int bits) {
    const int align = channels * bits / 8;
    return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
}

inline QByteArray Riff(const QByteArray& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// 16-bit mono at 22,050 Hz: a 440 Hz tone of `seconds` at `level` (0 is silence).
inline QByteArray ToneWave(double seconds, int level) {
    constexpr int kRate = 22050;
    QByteArray frames;
    const int count = static_cast<int>(seconds * kRate);
    for (int i = 0; i < count; ++i)
        frames += Le(static_cast<std::uint16_t>(static_cast<std::int16_t>(
                         std::lround(level * std::sin(2 * 3.14159265358979 * 440 * i / kRate)))),
                     2);
    return Riff(Chunk("fmt ", Format(1, 1, kRate, 16)) + Chunk("data", frames));
}

inline bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace dunivo::test
