// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace dunivo::net {
namespace {

class Fnv1a {
public:
    // Each value as its bytes from the lowest, whatever the machine's own order.
    template <typename Integer>
    void Add(Integer value) {
        const auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
        for (std::size_t i = 0; i < sizeof(Integer); ++i) Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // Its length first, so that two texts cannot trade characters.
    void Add(std::string_view text) {
        Add(static_cast<std::uint32_t>(text.size()));
        for (char c : text) Byte(static_cast<std::uint8_t>(c));
    }
    std::uint64_t Value() const { return hash_; }

private:
    void Byte(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001b3u; }

    std::uint64_t hash_ = 0xcbf29ce484222325u;
};

}  // namespace

std::uint64_t FieldDigest(const Game& game) {
    Fnv1a hash;
    const Surface& field = game.pctField;
    hash.Add(field.Width());
    hash.Add(field.Height());
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x) hash.Add(field.PixelAt(x, y));
    hash.Add(std::string_view(game.lblRedScore.Caption));
    hash.Add(std::string_view(game.lblBlueScore.Caption));
    for (const AimData& aim : {game.RedAim, game.BlueAim}) {
        hash.Add(aim.Angle);
        hash.Add(aim.Power);
    }
    hash.Add(game.IsRedTurn);
    return hash.Value();
}

}  // namespace dunivo::net
