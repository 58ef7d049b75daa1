// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "game.h"
#include "harness.h"

namespace dunivo::test {
namespace {

constexpr int W = Game::kFieldWidth;
constexpr int H = Game::kFieldHeight;

// Marks the pixels a reference drawing leaves alone.
constexpr Colour kUntouched = RGB(1, 2, 3);

std::string Hex(Colour c) {
    std::ostringstream out;
    out << std::hex << c;
    return out.str();
}

std::string At(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// The tank as drawn by hand, independent of the game's own sprite tables.
PixelMap TankSprite(Colour side) {
    const char* rows[] = {"aaaaabbbbbbaaaaa", "abbbbbbbbbbbbbba", "bbbbbbbbbbbbbbbb",
                          "bbbbbbbbbbbbbbbb", "bbccbccbbccbccbb", "aaccaccaaccaccaa"};
    PixelMap map{16, 6, {}};
    for (const char* row : rows)
        for (const char* c = row; *c != '\0'; ++c)
            map.argb.push_back(Opaque(*c == 'a' ? kSkyCyan : *c == 'b' ? side : kBlack));
    return map;
}

int PixelLeft(const SpritePicture& tank) { return CInt(tank.Left()); }
int PixelTop(const SpritePicture& tank) { return CInt(tank.Top()); }

// Both tanks as TankFresh should leave them, red first: the sprite at the tank's place,
// then a 2-pixel barrel 10 pixels long from the tank's centre. Everything else is kUntouched.
Surface ExpectedTanks(const Game& game) {
    Surface s(W, H);
    s.SetBackColor(kUntouched);
    s.DrawWidth = 2;
    auto draw = [&s](const SpritePicture& tank, Colour side, int angle) {
        s.BitBlt(PixelLeft(tank), PixelTop(tank), 16, 6, TankSprite(side));
        const double cx = tank.Left() + 8;
        const double cy = tank.Top() + 3;
        s.ForeColor = side;
        s.Line(cx, cy, cx + 10 * Game::SinDeg(angle), cy - 10 * Game::CosDeg(angle));
    };
    draw(game.TankRed, kPureRed, game.RedAim.Angle);
    draw(game.TankBlue, kPureBlue, game.BlueAim.Angle);
    return s;
}

// The first pixel where the field does not show what `expected` draws, or "".
std::string Mismatch(const Surface& field, const Surface& expected) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Colour want = expected.PixelAt(x, y);
            if (want != kUntouched && field.PixelAt(x, y) != want)
                return At(x, y) + " is " + Hex(field.PixelAt(x, y)) + ", want " + Hex(want);
        }
    return "";
}

std::string Difference(const Surface& a, const Surface& b) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (a.PixelAt(x, y) != b.PixelAt(x, y))
                return At(x, y) + " is " + Hex(a.PixelAt(x, y)) + ", want " + Hex(b.PixelAt(x, y));
    return "";
}

int TopOfGround(const Surface& field, int x) {
    int y = 0;
    while (y < H && field.PixelAt(x, y) != kGroundGreen) ++y;
    return y;
}

bool InsideTankArea(const SpritePicture& tank, int x, int y) {
    // The notch's columns, from above the barrel's reach down to the tracks.
    const int left = PixelLeft(tank);
    const int top = PixelTop(tank);
    return x >= left - 5 && x <= left + 21 && y >= top - 12 && y <= top + 5;
}

// The ground is closed when the fill from the bottom-left corner stayed under the terrain:
// a leak would have reached the sky's top row, and a gap would leave sky in the bottom row.
std::string ClosedGroundFault(const Surface& field) {
    for (int x = 0; x < W; ++x) {
        if (field.PixelAt(x, 0) != kSkyCyan) return "top row not sky at " + At(x, 0);
        if (field.PixelAt(x, H - 1) != kGroundGreen) return "bottom row not ground at " + At(x, H - 1);
    }
    return "";
}

// Where the tanks stand apart, every column reads sky, then ground to the bottom: nothing
// but sky above the ground (the tanks and their barrels aside) and no sky under it.
std::string ColumnFault(const Game& game) {
    const Surface& field = game.pctField;
    for (int x = 0; x < W; ++x) {
        const int top = TopOfGround(field, x);
        for (int y = top; y < H; ++y)
            if (field.PixelAt(x, y) != kGroundGreen)
                return At(x, y) + " under the ground is " + Hex(field.PixelAt(x, y));
        for (int y = 0; y < top; ++y)
            if (field.PixelAt(x, y) != kSkyCyan && !InsideTankArea(game.TankRed, x, y) &&
                !InsideTankArea(game.TankBlue, x, y))
                return At(x, y) + " in the sky is " + Hex(field.PixelAt(x, y));
    }
    return "";
}

// The tank stands in its notch: the row under its tracks is sky from 5 pixels left of the
// tank to 5 right of it (the other tank's pixels aside), and ground lies under some of it.
std::string NotchFault(const Game& game, const SpritePicture& tank, const Surface& tanks) {
    const Surface& field = game.pctField;
    const int left = PixelLeft(tank);
    const int below = PixelTop(tank) + 6;
    for (int x = left - 5; x <= left + 20 && x < W; ++x)
        if (tanks.PixelAt(x, below) == kUntouched && field.PixelAt(x, below) != kSkyCyan)
            return "under the tracks " + At(x, below) + " is " + Hex(field.PixelAt(x, below));
    for (int x = left; x < left + 16; ++x)
        if (field.PixelAt(x, below + 1) == kGroundGreen) return "";
    return "no ground under the tank at row " + std::to_string(below + 1);
}

bool InsideNotch(const SpritePicture& tank, int x, int y) {
    const int left = PixelLeft(tank);
    const int top = PixelTop(tank);
    return x >= left - 5 && x <= left + 21 && y >= top - 300 && y <= top + 5;
}

// Around freshly set-up tanks nothing but their drawing breaks the sky of the notches,
// up to 300 pixels above each tank, whatever terrain ran through them.
std::string TankAreaFault(const Game& game, const Surface& tanks) {
    const Surface& field = game.pctField;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((InsideNotch(game.TankRed, x, y) || InsideNotch(game.TankBlue, x, y)) &&
                tanks.PixelAt(x, y) == kUntouched && field.PixelAt(x, y) != kSkyCyan)
                return "beside the tanks " + At(x, y) + " is " + Hex(field.PixelAt(x, y));
    return "";
}

std::string SetupFault(const Game& game) {
    const Surface tanks = ExpectedTanks(game);
    std::string fault = ClosedGroundFault(game.pctField);
    if (fault.empty()) fault = Mismatch(game.pctField, tanks);
    if (fault.empty()) fault = TankAreaFault(game, tanks);
    if (fault.empty()) fault = NotchFault(game, game.TankRed, tanks);
    if (fault.empty()) fault = NotchFault(game, game.TankBlue, tanks);
    return fault;
}

TEST(SetupGame, ClosesTheGroundAndSeatsBothTanksInTheirNotchesForManySeeds) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Harness h(seed);
        h.game.Form_Load();
        ASSERT_EQ(SetupFault(h.game), "") << "seed " << seed;
        ASSERT_EQ(ColumnFault(h.game), "") << "seed " << seed;
        ASSERT_GE(h.game.TankRed.Left(), 15);
        ASSERT_LT(h.game.TankRed.Left(), 305);
        ASSERT_GT(h.game.TankBlue.Left(), W - 315);
        ASSERT_LE(h.game.TankBlue.Left(), W - 15);
    }
}

// A shell that last crossed a near-cyan pixel leaves the erasing fill suspended, so the
// barrels drawn as the bars are set stay; the notches around them must still be cleared
// to sky, and nothing but the tanks' own colours may break it.
TEST(SetupGame, ClearsTheNotchesWithSkyWhileTheErasingFillIsSuspended) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Harness h(seed);
        h.game.NoFill = kTrue;
        h.game.Form_Load();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Colour c = h.game.pctField.PixelAt(x, y);
                if (!InsideNotch(h.game.TankRed, x, y) && !InsideNotch(h.game.TankBlue, x, y)) continue;
                ASSERT_TRUE(c == kSkyCyan || c == kPureRed || c == kPureBlue || c == kBlack)
                    << "seed " << seed << ": " << At(x, y) << " is " << Hex(c);
            }
    }
}

TEST(SetupGame, PlacesTheTanksFromTheFirstFourDrawsAfterReseeding) {
    Harness h;
    h.random.script = {0.25f, 0.5f, 0.75f, 0.125f};
    h.game.Form_Load();
    EXPECT_DOUBLE_EQ(h.game.TankRed.Left(), 15 + 290 * 0.25);
    EXPECT_DOUBLE_EQ(h.game.TankBlue.Left(), W - 300 * 0.5 - 15);
    EXPECT_DOUBLE_EQ(h.game.TankRed.Top(), H - 190 * 0.75 - 40);
    EXPECT_DOUBLE_EQ(h.game.TankBlue.Top(), H - 190 * 0.125 - 40);
    // The clock reads 34 minutes and 34 seconds, so ReseedRandom adds nothing to the
    // one re-seeding of its own.
    EXPECT_EQ(h.random.reseeds, 1);
    EXPECT_EQ(h.game.pctField.DrawWidth, 2);
}

// Notes how many numbers had been drawn at each re-seeding.
class ReseedLog : public SeededRandom {
public:
    std::vector<int> drawsAtReseed;
    void Randomize() override {
        drawsAtReseed.push_back(draws);
        SeededRandom::Randomize();
    }
};

TEST(SetupGame, ReseedsAsTheTimeOfDaySaysAndOnceMoreFromTheClockBeforeItDraws) {
    struct Case {
        TimeOfDay time;
        int reseeds;
    };
    for (const Case c : {Case{{12, 34, 34}, 1}, Case{{12, 10, 50}, 41}}) {
        Harness h;
        ReseedLog random;
        Game g{Services{h.clock, random, h.sound, h.settings, h.pump, h.messages, h.dialogs, h.program}};
        h.clock.timeOfDay = c.time;
        g.Form_Load();
        EXPECT_EQ(random.drawsAtReseed, std::vector<int>(c.reseeds, 0)) << c.time.minute << ":" << c.time.second;
    }
}

// The first three terrain steps, scripted. `clamped` says the candidate lay more than 25
// pixels from the previous point and a step of 15 towards it is expected instead.
struct Steps {
    const char* name;
    float redTopDraw;
    double offset1;
    bool clamped1;
    double offset2;
    bool clamped2;
};

class TerrainSteps : public ::testing::TestWithParam<Steps> {};

TEST_P(TerrainSteps, StartAtRedsTopEdgeAndTurnLargeJumpsIntoStepsOf15) {
    const Steps& c = GetParam();
    // Red far to the right, so that the first steps meet no tank.
    const float redLeftDraw = 0.99999f;
    const double y0 = H - 190 * static_cast<double>(c.redTopDraw) - 40;
    auto drawFor = [](double candidate) { return static_cast<float>((H - 30 - candidate) / 200); };
    auto point = [](double from, double candidate, float draw, bool clamped) {
        const double exact = H - 200 * static_cast<double>(draw) - 30;
        EXPECT_NEAR(exact, candidate, 1e-3);
        return clamped ? from + (candidate > from ? 15 : -15) : exact;
    };
    const float d1 = drawFor(y0 + c.offset1);
    const double y1 = point(y0, y0 + c.offset1, d1, c.clamped1);
    const float d2 = drawFor(y1 + c.offset2);
    const double y2 = point(y1, y1 + c.offset2, d2, c.clamped2);
    const float d3 = drawFor(y2);  // level
    const double y3 = H - 200 * static_cast<double>(d3) - 30;

    Harness h;
    h.random.script = {redLeftDraw, 0.5f, c.redTopDraw, 0.5f, 0.5f, d1, 0.5f, d2, 0.5f, d3};
    h.game.Form_Load();
    ASSERT_DOUBLE_EQ(h.game.TankRed.Top(), y0);

    // The same three segments drawn alone; the fourth starts at x = 31.5 and reaches back
    // to column 24 with its round end.
    Surface ref(W, H);
    ref.SetBackColor(kSkyCyan);
    ref.ForeColor = kGroundGreen;
    ref.DrawWidth = 15;
    ref.Line(10.5, y1, 0, y0);
    ref.Line(21, y2, 10.5, y1);
    ref.Line(31.5, y3, 21, y2);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(TopOfGround(h.game.pctField, x), TopOfGround(ref, x)) << "column " << x;
    EXPECT_EQ(SetupFault(h.game), "");
    EXPECT_EQ(ColumnFault(h.game), "");
}

// Red's top at 277.75 makes a jump of exactly 25 come out exact from a single-precision draw.
// clang-format off
INSTANTIATE_TEST_SUITE_P(, TerrainSteps, ::testing::Values(
    Steps{.name = "DownTwentyThenForty",                    .redTopDraw = 0.5f,     .offset1 = 20,  .clamped1 = false, .offset2 = 40,    .clamped2 = true},
    Steps{.name = "UpTwentyThenForty",                      .redTopDraw = 0.5f,     .offset1 = -20, .clamped1 = false, .offset2 = -40,   .clamped2 = true},
    Steps{.name = "FromTheLowestTankUpForty",               .redTopDraw = 0.0f,     .offset1 = -40, .clamped1 = true,  .offset2 = 10,    .clamped2 = false},
    Steps{.name = "FromTheHighestTankDownForty",            .redTopDraw = 0.99999f, .offset1 = 40,  .clamped1 = true,  .offset2 = 20,    .clamped2 = false},
    Steps{.name = "DownTwentyFiveThenUpTwentyFiveAndAHalf", .redTopDraw = 0.375f,   .offset1 = 25,  .clamped1 = false, .offset2 = -25.5, .clamped2 = true},
    Steps{.name = "UpTwentyFiveThenDownTwentyFiveAndAHalf", .redTopDraw = 0.375f,   .offset1 = -25, .clamped1 = false, .offset2 = 25.5,  .clamped2 = true}),
    CaseName());
// clang-format on

TEST(SetupGame, TheTerrainDetoursToEachTanksFootAndLeavesTenPixelsLower) {
    // Red at the far left and blue near the middle; the terrain stays level between them.
    auto drawFor = [](double candidate) { return static_cast<float>((H - 30 - candidate) / 200); };
    auto height = [](float draw) { return H - 200 * static_cast<double>(draw) - 30; };
    Harness h;
    h.random.script = {0.0f, 0.99999f, 0.5f, 0.2f};
    const double redTop = H - 190 * 0.5 - 40;
    const double redFoot = redTop + 6;
    const double blueLeft = W - 300 * static_cast<double>(0.99999f) - 15;
    const double blueFoot = H - 190 * static_cast<double>(0.2f) - 40 + 6;

    // The first step already comes within 35 pixels of red at 15: its height is not used.
    h.random.script.insert(h.random.script.end(), {0.5f, 0.0f});
    // Then level steps of 10.5 from 46 until one passes 319 - 35.
    const float level = drawFor(redFoot + 10);
    int levelSteps = 0;
    double x = 46;
    while (x + 10.5 + 35 <= blueLeft) {
        h.random.script.insert(h.random.script.end(), {0.5f, level});
        x += 10.5;
        ++levelSteps;
    }
    h.random.script.insert(h.random.script.end(), {0.5f, 0.0f});
    const float afterBlue = drawFor(blueFoot + 10);
    h.random.script.insert(h.random.script.end(), {0.5f, afterBlue});
    h.game.Form_Load();
    ASSERT_EQ(PixelLeft(h.game.TankRed), 15);
    ASSERT_EQ(PixelLeft(h.game.TankBlue), 319);

    Surface ref(W, H);
    ref.SetBackColor(kSkyCyan);
    ref.ForeColor = kGroundGreen;
    ref.DrawWidth = 15;
    ref.Line(0, redTop, 15 - 13, redFoot);
    ref.Line(15 + 16 + 15, redFoot + 10, 15, redFoot);
    double y = redFoot + 10;
    x = 46;
    for (int i = 0; i < levelSteps; ++i) {
        ref.Line(x + 10.5, height(level), x, y);
        x += 10.5;
        y = height(level);
    }
    ref.Line(x, y, blueLeft - 13, blueFoot);
    ref.Line(blueLeft + 16 + 15, blueFoot + 10, blueLeft, blueFoot);
    ref.Line(blueLeft + 31 + 10.5, height(afterBlue), blueLeft + 31, blueFoot + 10);

    // Outside the notches, up to where the first unscripted segment reaches back.
    const int lastColumn = CInt(blueLeft + 31 + 10.5 - 8);
    for (int col = 0; col <= lastColumn; ++col) {
        if ((col >= 10 && col <= 36) || (col >= 314 && col <= 340)) continue;
        EXPECT_EQ(TopOfGround(h.game.pctField, col), TopOfGround(ref, col)) << "column " << col;
    }
    EXPECT_EQ(SetupFault(h.game), "");
}

struct Approach {
    const char* name;
    float firstStepDraw;
    bool turnsAtOnce;
};

class TerrainTurn : public ::testing::TestWithParam<Approach> {};

// Red stands at 45.5859375: a first step of 10 + 0.5859375 ends exactly 35 short of it and
// is an ordinary step; a longer one already turns to red's foot.
TEST_P(TerrainTurn, TowardsATankOnceTheStepEndsWithin35PixelsOfIt) {
    const Approach& c = GetParam();
    Harness h;
    const float redLeftDraw = 27.0f / 256;
    const double redTop = H - 190 * 0.5 - 40;
    const double redFoot = redTop + 6;
    const double x1 = 10 + static_cast<double>(c.firstStepDraw);
    // The first candidate lies far above, so a normal step climbs 15.
    h.random.script = {redLeftDraw, 0.0f, 0.5f, 0.5f, c.firstStepDraw, 0.99f, 0.5f, 0.5f};
    h.game.Form_Load();
    ASSERT_EQ(h.game.TankRed.Left(), 45.5859375);

    Surface ref(W, H);
    ref.SetBackColor(kSkyCyan);
    ref.ForeColor = kGroundGreen;
    ref.DrawWidth = 15;
    const double approachX = h.game.TankRed.Left() - 13;
    if (c.turnsAtOnce) {
        ref.Line(0, redTop, approachX, redFoot);
    } else {
        ref.Line(x1, redTop - 15, 0, redTop);
        ref.Line(x1, redTop - 15, approachX, redFoot);
    }
    // Left of where the segment after red reaches back with its round end.
    for (int x = 0; x <= 35; ++x) EXPECT_EQ(TopOfGround(h.game.pctField, x), TopOfGround(ref, x)) << "column " << x;
    EXPECT_EQ(SetupFault(h.game), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TerrainTurn, ::testing::Values(
    Approach{.name = "StepEndsExactly35Short", .firstStepDraw = 0.5859375f, .turnsAtOnce = false},
    Approach{.name = "StepEndsWithin35",       .firstStepDraw = 0.75f,      .turnsAtOnce = true}),
    CaseName());
// clang-format on

struct Edge {
    const char* name;
    float blueLeftDraw;
    float stepDraw;
    double beyond;  // how far the step after blue ends past the right edge
};

class TerrainEdge : public ::testing::TestWithParam<Edge> {};

// Blue's place puts the step after it on the right edge or just past it. A point on the
// edge is not beyond it, so one more segment follows, a climb whose stroke shows in the last
// columns; a point past the edge ends the terrain, and the same climb is never drawn.
TEST_P(TerrainEdge, EndsWithTheFirstPointBeyondTheRightEdge) {
    const Edge& c = GetParam();
    auto drawFor = [](double candidate) { return static_cast<float>((H - 30 - candidate) / 200); };
    auto height = [](float draw) { return H - 200 * static_cast<double>(draw) - 30; };
    Harness h;
    const double blueLeft = W - 300 * static_cast<double>(c.blueLeftDraw) - 15;
    const double blueFoot = H - 190 * 0.5 - 40 + 6;
    const double afterBlue = blueLeft + 31;
    const double lastX = afterBlue + 10 + static_cast<double>(c.stepDraw);
    ASSERT_EQ(lastX, W + c.beyond);
    // Red at 15 is met at once; then level steps of 10.5 until blue is near.
    h.random.script = {0.0f, c.blueLeftDraw, 0.5f, 0.5f, 0.5f, 0.0f};
    double x = 46;
    while (x + 10.5 + 35 <= blueLeft) {
        h.random.script.insert(h.random.script.end(), {0.5f, drawFor(H - 190 * 0.5 - 40 + 16)});
        x += 10.5;
    }
    const float level = drawFor(blueFoot + 10);
    const float climb = drawFor(blueFoot + 10 - 40);
    h.random.script.insert(h.random.script.end(), {0.5f, 0.0f, c.stepDraw, level, 0.5f, climb});
    h.game.Form_Load();

    Surface ref(W, H);
    ref.SetBackColor(kSkyCyan);
    ref.ForeColor = kGroundGreen;
    ref.DrawWidth = 15;
    ref.Line(afterBlue, blueFoot + 10, blueLeft, blueFoot);
    ref.Line(lastX, height(level), afterBlue, blueFoot + 10);
    if (c.beyond == 0) ref.Line(lastX + 10.5, height(level) - 15, lastX, height(level));
    // Right of blue's notch.
    for (int col = CInt(blueLeft + 21) + 1; col < W; ++col)
        EXPECT_EQ(TopOfGround(h.game.pctField, col), TopOfGround(ref, col)) << "column " << col;
    EXPECT_EQ(SetupFault(h.game), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TerrainEdge, ::testing::Values(
    Edge{.name = "OnTheEdgeGoesOn",  .blueLeftDraw = 23.0f / 256, .stepDraw = 61.0f / 64, .beyond = 0},
    Edge{.name = "PastTheEdgeStops", .blueLeftDraw = 22.0f / 256, .stepDraw = 0.5f,       .beyond = 0.71875}),
    CaseName());
// clang-format on

TEST(SetupGame, TheNextGameStartsFromFreshAimsWhateverTheLastOneLeft) {
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    // Blue to play with the bars where red's fresh aim puts them too, so setting them
    // again changes nothing; red's aim and the computer's memory are the last game's.
    g.RedAim = {50, 700};
    g.BlueAim = {30, 400};
    g.SetupTurn(kFalse);
    g.FirstAim = kFalse;
    ASSERT_EQ(g.scrAngle.Value(), 30);
    ASSERT_EQ(g.scrPower.Value(), 400);

    g.SetupGame();
    EXPECT_EQ(g.RedAim, (AimData{30, 400}));
    EXPECT_EQ(g.BlueAim, (AimData{-30, 400}));
    EXPECT_EQ(g.scrAngle.Value(), 30);
    EXPECT_EQ(g.scrPower.Value(), 400);
    EXPECT_EQ(g.IsRedTurn, kTrue);
    EXPECT_EQ(g.lblStat.Caption, "Hraje červený tank");
    EXPECT_EQ(g.lblStat.ForeColor, kPureRed);
    EXPECT_EQ(g.FirstAim, kTrue);
    EXPECT_EQ(SetupFault(g), "");
    EXPECT_EQ(ColumnFault(g), "");
}

struct Close {
    const char* name;
    float redTopDraw;
    float blueTopDraw;
};

class CloseTanks : public ::testing::TestWithParam<Close> {};

// When blue stands just after red, the line to blue's foot runs back to the left, so at very
// different heights the ground may overhang a little sky; it stays closed all the same.
TEST_P(CloseTanks, StillGiveAClosedGroundAndBothTanks) {
    const Close& c = GetParam();
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        Harness h(seed);
        // The largest red Left and the smallest blue Left: 305 and 319.
        h.random.script = {0.99999f, 0.99999f, c.redTopDraw, c.blueTopDraw};
        h.game.Form_Load();
        ASSERT_EQ(PixelLeft(h.game.TankRed), 305);
        ASSERT_EQ(PixelLeft(h.game.TankBlue), 319);
        ASSERT_EQ(SetupFault(h.game), "") << "seed " << seed;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, CloseTanks, ::testing::Values(
    Close{.name = "SameHeightOverlapping", .redTopDraw = 0.5f,     .blueTopDraw = 0.5f},
    Close{.name = "RedHighBlueLow",        .redTopDraw = 0.99999f, .blueTopDraw = 0.0f},
    Close{.name = "RedLowBlueHigh",        .redTopDraw = 0.0f,     .blueTopDraw = 0.99999f},
    Close{.name = "BlueAFewPixelsLower",   .redTopDraw = 0.5f,     .blueTopDraw = 0.47f}),
    CaseName());
// clang-format on

class TankDrawing : public ::testing::Test {
protected:
    void SetUp() override { h.game.Form_Load(); }
    Harness h;
    Surface& field = h.game.pctField;
};

TEST_F(TankDrawing, TankFreshShowsBothSpritesWithTheirBarrels) {
    EXPECT_EQ(SetupFault(h.game), "");
    // A wreck leaves sky where Flash would start, so nothing is filled; the intact tank
    // is copied over it all the same.
    field.BitBlt(PixelLeft(h.game.TankRed), PixelTop(h.game.TankRed), 16, 6, h.game.RDead.Image());
    ASSERT_EQ(field.PixelAt(PixelLeft(h.game.TankRed) + 2, PixelTop(h.game.TankRed) + 2), kSkyCyan);
    h.game.TankFresh();
    EXPECT_EQ(SetupFault(h.game), "");
}

struct Refill {
    const char* name;
    Flag redTurn;
    AimData stored;
    AimData shown;
};

class TankFreshBars : public ::testing::TestWithParam<Refill> {};

// The power goes into its bar only after the angle: a changed angle stores the bars into
// the record first, so the record's power is replaced by the bar's.
TEST_P(TankFreshBars, TakeTheSidesAimAngleFirst) {
    const Refill& c = GetParam();
    Harness h;
    h.game.Form_Load();
    h.game.IsRedTurn = c.redTurn;
    (c.redTurn == kTrue ? h.game.RedAim : h.game.BlueAim) = c.stored;
    h.game.TankFresh();
    EXPECT_EQ(h.game.scrAngle.Value(), c.shown.Angle);
    EXPECT_EQ(h.game.scrPower.Value(), c.shown.Power);
    EXPECT_EQ(c.redTurn == kTrue ? h.game.RedAim : h.game.BlueAim, c.shown);
    EXPECT_EQ(h.game.lblPow.Caption, std::to_string(c.shown.Power));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TankFreshBars, ::testing::Values(
    Refill{.name = "RedSameAngle",             .redTurn = kTrue,  .stored = {30, 700},  .shown = {30, 700}},
    Refill{.name = "RedNewAngle",              .redTurn = kTrue,  .stored = {-45, 700}, .shown = {-45, 400}},
    Refill{.name = "BlueSameAngle",            .redTurn = kFalse, .stored = {30, 90},   .shown = {30, 90}},
    Refill{.name = "BlueNewAngle",             .redTurn = kFalse, .stored = {0, 90},    .shown = {0, 400}},
    Refill{.name = "OtherFlagSameAngleIsBlue", .redTurn = 1,      .stored = {30, 90},   .shown = {30, 90}},
    Refill{.name = "OtherFlagNewAngleIsBlue",  .redTurn = 1,      .stored = {0, 90},    .shown = {0, 400}}),
    CaseName());
// clang-format on

struct Turn {
    const char* name;
    int oldRed, oldBlue, newRed, newBlue;
};

class BarrelTurn : public ::testing::TestWithParam<Turn> {};

TEST_P(BarrelTurn, LeavesNoTraceOfTheOldBarrel) {
    const Turn& c = GetParam();
    Harness turned;
    turned.game.Form_Load();
    turned.game.RedAim = {static_cast<std::int16_t>(c.oldRed), 400};
    turned.game.BlueAim = {static_cast<std::int16_t>(c.oldBlue), 400};
    turned.game.TankFresh();

    // The same landscape with only the new barrels ever drawn at those angles.
    Harness fresh;
    fresh.game.Form_Load();
    fresh.game.RedAim = {static_cast<std::int16_t>(c.newRed), 400};
    fresh.game.BlueAim = {static_cast<std::int16_t>(c.newBlue), 400};
    fresh.game.TankFresh();
    ASSERT_NE(Difference(turned.game.pctField, fresh.game.pctField), "");

    turned.game.RedAim = fresh.game.RedAim;
    turned.game.BlueAim = fresh.game.BlueAim;
    turned.game.TankFresh();
    EXPECT_EQ(Difference(turned.game.pctField, fresh.game.pctField), "");
    EXPECT_EQ(SetupFault(turned.game), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, BarrelTurn, ::testing::Values(
    Turn{.name = "UpToLevel",    .oldRed = 30,  .oldBlue = -30, .newRed = -90, .newBlue = 90},
    Turn{.name = "LevelToUp",    .oldRed = 90,  .oldBlue = -90, .newRed = 0,   .newBlue = 0},
    Turn{.name = "AcrossTheTop", .oldRed = -90, .oldBlue = 90,  .newRed = 45,  .newBlue = -45}),
    CaseName());
// clang-format on

TEST_F(TankDrawing, WithNoFillTheOldBarrelStays) {
    std::vector<std::pair<int, int>> oldBarrel;
    const int left = PixelLeft(h.game.TankRed);
    const int top = PixelTop(h.game.TankRed);
    for (int y = top - 12; y < top; ++y)
        for (int x = left - 5; x <= left + 21; ++x)
            if (field.PixelAt(x, y) == kPureRed) oldBarrel.emplace_back(x, y);
    ASSERT_FALSE(oldBarrel.empty());

    h.game.NoFill = kTrue;
    ASSERT_TRUE(h.game.scrAngle.Set(-60));
    ASSERT_EQ(h.game.RedAim.Angle, -60);

    for (auto [x, y] : oldBarrel) EXPECT_EQ(field.PixelAt(x, y), kPureRed) << At(x, y);
    EXPECT_EQ(Mismatch(field, ExpectedTanks(h.game)), "");
}

TEST(TankDrawingTouching, BothTanksAreErasedAndRedrawnTogether) {
    for (const Flag turnRed : {kTrue, kFalse}) {
        Harness turned;
        Harness fresh;
        for (Harness* g : {&turned, &fresh}) {
            g->game.Form_Load();
            // Blue overlaps red by three columns.
            g->game.TankBlue.Move(g->game.TankRed.Left() + 13, g->game.TankRed.Top());
        }
        turned.game.TankFresh();
        ASSERT_EQ(Mismatch(turned.game.pctField, ExpectedTanks(turned.game)), "");

        // Red's barrel into blue's body, or blue's over red's.
        const AimData turnedRed{static_cast<std::int16_t>(turnRed ? 90 : 30), 400};
        const AimData turnedBlue{static_cast<std::int16_t>(turnRed ? -30 : -90), 400};
        for (Harness* each : {&turned, &fresh}) {
            each->game.RedAim = turnedRed;
            each->game.BlueAim = turnedBlue;
            each->game.TankFresh();
        }
        EXPECT_EQ(Mismatch(turned.game.pctField, ExpectedTanks(turned.game)), "") << (turnRed ? "red" : "blue");
        EXPECT_EQ(Difference(turned.game.pctField, fresh.game.pctField), "") << (turnRed ? "red" : "blue");
    }
}

TEST_F(TankDrawing, FlashStopsAtTheGroundWhereAShellPixelBridgesTankAndGround) {
    const int left = PixelLeft(h.game.TankRed);
    const int top = PixelTop(h.game.TankRed);
    // Black track above, the row of sky, then ground: one shell pixel joins them.
    ASSERT_EQ(field.PixelAt(left + 3, top + 5), kBlack);
    ASSERT_EQ(field.PixelAt(left + 3, top + 6), kSkyCyan);
    ASSERT_EQ(field.PixelAt(left + 3, top + 7), kGroundGreen);
    field.Box(left + 3, top + 6, left + 3, top + 6, kShellRed);
    Surface ground(W, H);
    ground.SetBackColor(kUntouched);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (field.PixelAt(x, y) == kGroundGreen) ground.Box(x, y, x, y, kGroundGreen);

    h.game.TankFresh();

    EXPECT_EQ(Mismatch(field, ground), "");
    EXPECT_EQ(field.PixelAt(left + 3, top + 6), kSkyCyan);
    EXPECT_EQ(Mismatch(field, ExpectedTanks(h.game)), "");
    EXPECT_EQ(field.FillColor, kGroundGreen);
}

// The field as the window is built, before the first game is set up on it: black, with
// ground-green pens.
TEST(StartUp, TheFieldStartsBlackWithGreenPens) {
    Harness h;
    const Surface& field = h.game.pctField;
    EXPECT_EQ(field.ForeColor, RGB(0, 128, 0));
    EXPECT_EQ(field.FillColor, RGB(0, 128, 0));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(field.PixelAt(x, y), RGB(0, 0, 0)) << At(x, y);
}

TEST(StartUp, AnEmptyStoreGivesTheFirstGameReadyForRed) {
    Harness h;
    h.game.Form_Load();
    const Game& g = h.game;
    EXPECT_EQ(g.tmTimer.Interval, 10);
    EXPECT_FALSE(g.tmTimer.Enabled);
    EXPECT_EQ(g.TwoPlayers, kFalse);
    EXPECT_EQ(g.Caption, "Dunivo - Jeden hráč");
    EXPECT_EQ(g.mnuEndCaption, "Konec\tAlt+F4");
    EXPECT_EQ(g.lblStat.Caption, "Hraje červený tank");
    EXPECT_EQ(g.lblStat.ForeColor, RGB(255, 0, 0));
    EXPECT_EQ(g.IsRedTurn, kTrue);
    EXPECT_EQ(g.lblAng.Caption, "60");
    EXPECT_EQ(g.lblPow.Caption, "400");
    EXPECT_EQ(g.lblRedScore.Caption, "0");
    EXPECT_EQ(g.lblBlueScore.Caption, "0");
    EXPECT_EQ(g.RedAim, (AimData{30, 400}));
    EXPECT_EQ(g.BlueAim, (AimData{-30, 400}));
    EXPECT_EQ(g.FirstAim, kTrue);
    EXPECT_EQ(g.scrAngle.Value(), 30);
    EXPECT_EQ(g.scrPower.Value(), 400);
    EXPECT_EQ(g.Flying, kFalse);
}

}  // namespace
}  // namespace dunivo::test
