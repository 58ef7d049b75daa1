// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <vector>

#include "qt_services.h"

namespace dunivo::test {
namespace {

// Left unseeded, every game would get the landscape of the generator's default seed.
TEST(QtRandom, DrawsFromASeedOfItsOwn) {
    ui::QtRandom random;
    QRandomGenerator unseeded;
    std::vector<float> drawn, fromTheDefault;
    for (int i = 0; i < 4; ++i) {
        drawn.push_back(random.Rnd());
        fromTheDefault.push_back(static_cast<float>(unseeded.bounded(1u << 24)) / static_cast<float>(1u << 24));
    }
    EXPECT_NE(drawn, fromTheDefault);
}

}  // namespace
}  // namespace dunivo::test
