// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "state/settings.h"

namespace dunivo::test {
namespace {

// Remembers the whole address of every write, not only the key.
class AddressedSettings : public MemorySettings {
public:
    std::vector<std::string> addressedWrites;  // "application/section/key=value"
    // Notes the full address of each value in the order given, then hands the save on to the base
    // class. Without that call nothing would be stored, and loading back from this store would
    // give defaults.
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override {
        for (const auto& [key, value] : values)
            addressedWrites.push_back(application + "/" + section + "/" + key + "=" + value);
        MemorySettings::SaveSettings(application, section, values);
    }
};

// The three fields start with values that are not the defaults, so the test fails if loading
// merely leaves them alone when a key is missing.
TEST(Settings, FirstRunWithAnEmptyStoreLoadsTheDefaultsAndWritesNothing) {
    Harness h;
    h.game.Pong = 1;
    h.game.Speed = 99;
    h.game.AutoNext = 1;
    h.game.Form_Load();
    EXPECT_EQ(h.game.Pong, 0);
    EXPECT_EQ(h.game.Speed, 10);
    EXPECT_EQ(h.game.AutoNext, 0);
    EXPECT_EQ(h.game.tmTimer.Interval, 10);
    EXPECT_EQ(h.settings.reads,
              (std::vector<std::string>{"Dunivo/Settings/Pong", "Dunivo/Settings/Speed", "Dunivo/Settings/Next"}));
    EXPECT_TRUE(h.settings.writes.empty());
}

// One key stored as `text`, the other two as valid values that are not their defaults,
// so a text that spoils its neighbours shows too.
TEST(Settings, EachStoredTextLoadsAsItsValueOrAsTheKeysDefault) {
    struct Case {
        const char* key;
        const char* text;
        int want;
    };
    // Pong and Next accept 0 and 1, Speed accepts 1 to 150. Anything else falls back to the key's
    // default, 0 or 10, and is not clamped: 151 gives 10, not 150. Blanks around the number and a
    // single plus sign are accepted.
    const std::vector<Case> cases = {
        {"Pong", "1", 1},      {"Pong", "0", 0},     {"Speed", "1", 1},
        {"Speed", "150", 150}, {"Next", "1", 1},     {"Next", "0", 0},
        {"Speed", " 7", 7},    {"Speed", "\t7 ", 7}, {"Speed", "0", 10},
        {"Speed", "151", 10},  {"Speed", "255", 10}, {"Pong", "2", 0},
        {"Next", "2", 0},      {"Pong", "", 0},      {"Speed", "", 10},
        {"Next", "", 0},       {"Pong", "abc", 0},   {"Speed", "abc", 10},
        {"Next", "abc", 0},    {"Pong", "-1", 0},    {"Speed", "-1", 10},
        {"Next", "-1", 0},     {"Pong", "256", 0},   {"Speed", "256", 10},
        {"Next", "256", 0},    {"Speed", "263", 10},  // would wrap round to 7
        {"Speed", "+7", 7},    {"Speed", "++7", 10}, {"Pong", "7x", 0},
        {"Speed", "7x", 10},   {"Next", "7x", 0},    {"Speed", "99999999999999999999", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
        MemorySettings store;
        store.values = {{"Settings/Pong", "1"}, {"Settings/Speed", "77"}, {"Settings/Next", "1"}};
        // Replaces one of the three valid texts just stored; the other two keys must still load as
        // 1 or 77.
        store.values["Settings/" + std::string(c.key)] = c.text;
        GameStuff g;
        LoadSettings(store, g);
        const std::string key = c.key;
        EXPECT_EQ(g.Pong, key == "Pong" ? c.want : 1);
        EXPECT_EQ(g.Speed, key == "Speed" ? c.want : 77);
        EXPECT_EQ(g.AutoNext, key == "Next" ? c.want : 1);
        // A rejected text stays in the store as it is: loading doesn't write the default back.
        EXPECT_TRUE(store.writes.empty());
    }
}

// The byte itself, at both ends of its range: through LoadSettings no key takes 0 and
// 255 both, so an end one off would not show there.
TEST(Settings, AStoredTextIsAByteFromZeroTo255) {
    struct Case {
        const char* text;
        std::optional<std::uint8_t> want;
    };
    // The optional keeps a valid 0 apart from a text that is no byte. 255 is the last value
    // accepted, 256 gives nothing, and a leading zero is still read as decimal.
    for (const Case& c : {Case{"0", 0}, Case{"255", 255}, Case{"256", std::nullopt}, Case{" 0255\t", 255}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSettingByte(c.text), c.want);
    }
}

TEST(Settings, SaveWritesTheThreeAtOnceInOrderAsDecimalTextThatLoadsBack) {
    struct Case {
        std::uint8_t pong, speed, next;
    };
    // Speeds 1 and 150 are the ends of the range that loading accepts; a value outside it would
    // come back as 10 and fail the round trip.
    for (const Case c : {Case{0, 1, 0}, Case{1, 150, 1}, Case{1, 10, 0}}) {
        AddressedSettings store;
        GameStuff saved;
        saved.Pong = c.pong;
        saved.Speed = c.speed;
        saved.AutoNext = c.next;
        SaveSettings(store, saved);
        EXPECT_EQ(store.saves, 1) << "the three go to the store in one save";
        // std::to_string takes the bytes as integers, so 10 becomes "10" and not the character
        // with that code. Comparing whole vectors checks the order as well.
        EXPECT_EQ(store.addressedWrites, (std::vector<std::string>{
                                             "Dunivo/Settings/Pong=" + std::to_string(c.pong),
                                             "Dunivo/Settings/Speed=" + std::to_string(c.speed),
                                             "Dunivo/Settings/Next=" + std::to_string(c.next),
                                         }));

        GameStuff loaded;
        LoadSettings(store, loaded);
        EXPECT_EQ(loaded.Pong, c.pong);
        EXPECT_EQ(loaded.Speed, c.speed);
        EXPECT_EQ(loaded.AutoNext, c.next);
    }
}

}  // namespace
}  // namespace dunivo::test
