// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of what a peer sends, fed bytes by libFuzzer (scripts/fuzz.sh): each line as a
// message, the whole as a record. A crash, a sanitizer's report or a round trip that does
// not hold stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = dunivo::net::RoundTripFault({reinterpret_cast<const char*>(data), size});
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
