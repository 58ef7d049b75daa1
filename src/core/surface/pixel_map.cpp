// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/pixel_map.h"

#include <cstdlib>

namespace dunivo {

// Turns rows of key characters into row-by-row pixels through the palette, taking the width from
// the first row and aborting on a row of another length or an unknown key.
PixelMap DecodePixelMap(std::initializer_list<std::string_view> rows, std::initializer_list<PaletteEntry> palette) {
    PixelMap map;
    map.height = static_cast<int>(rows.size());
    map.width = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
    map.argb.reserve(static_cast<std::size_t>(map.width * map.height));
    for (std::string_view row : rows) {
        if (static_cast<int>(row.size()) != map.width) std::abort();
        for (char key : row) {
            const PaletteEntry* found = nullptr;
            // The search runs to the end, so the last entry wins for a duplicate key.
            for (const PaletteEntry& entry : palette)
                if (entry.key == key) found = &entry;
            if (found == nullptr) std::abort();
            map.argb.push_back(found->argb);
        }
    }
    return map;
}

}  // namespace dunivo
