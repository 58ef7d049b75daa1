// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "commands/setup_dialog.h"
#include "game.h"
#include "harness.h"
#include "state/settings.h"

namespace dunivo::test {
namespace {

// A broken invariant: what broke, and the seed and event that broke it.
struct SoakFailure {
    std::string what;
};

// The most ticks a flight can take: the strongest shell fired straight up from the highest
// tank falls past the field's bottom edge after this many, wherever it flies sideways (with
// Pong on it may cross the field for ever, but gravity still brings it down).
constexpr int LongestFlight() {
    double y = (Game::kFieldHeight - 190 - 40) * 15.0 - 5;  // the highest a tank stands, in twips
    double vy = 1000;
    int ticks = 0;
    while (y / 15 <= Game::kFieldHeight) {
        y -= vy / 5;
        vy -= 10;
        ++ticks;
    }
    return ticks;
}

// One game on fake services, fed a seeded stream of every input the window can deliver:
// keys (held and repeated too), the mouse on both bars, every menu command but End, the
// settings dialog worked at random, flight ticks and idle time. Inputs also arrive inside
// the game's waits, as the event loop delivers them there, and flight ticks inside message
// boxes, which do not stop the flight timer. After every input the invariants are checked;
// the first one broken throws a SoakFailure naming the seed and the input.
class Soak {
public:
    explicit Soak(std::uint32_t seed, bool trace = false)
        : seed_(seed), trace_(trace), random_(seed), input_(Engine(seed, 1)), sampler_(Engine(seed, 2)) {
        for (const PixelMap* sprite :
             {&TankRedSprite(), &TankBlueSprite(), &RDieSprite(), &BDieSprite(), &RDeadSprite(), &BDeadSprite()})
            for (std::uint32_t argb : sprite->argb) AllowColour(argb & 0x00ffffffu);
        for (Colour colour : {kSkyCyan, kGroundGreen, kShellRed, kBlack}) AllowColour(colour);
        dialogs_.script = [this](SetupDialog& dialog) { WorkDialog(dialog); };
        game_.Form_Load();
        CheckWholeField("start-up");
    }

    // Delivers `inputs` inputs at the top level; the ones that arrive inside waits and boxes
    // come on top of these.
    void Run(long inputs) {
        while (topLevel_ < inputs) Step();
        CheckWholeField("the end of the run");
        FinishTheFlight();
        CheckSettingsSurviveARestart();
    }

    // Inputs delivered, at the top level and inside waits, boxes and the dialog.
    long events() const { return events_; }
    int longestFlightSeen() const { return longestFlightSeen_; }
    // What the run went through, to see that it reached the corners it is meant to.
    std::string Summary() const {
        std::string text = "nested " + std::to_string(nested_) + ", waits " + std::to_string(pump_.pumps) + ", boxes " +
                           std::to_string(messages_.shown.size()) + ", dialogs " + std::to_string(dialogs_.opened);
        for (const char* name : {"FireR", "FireB", "EarthQ", "CrashR", "CrashB", "Laugh", "Bye"})
            text += std::string(", ") + name + " " + std::to_string(sound_.count(name));
        return text;
    }

private:
    enum class Input : std::uint8_t {
        Tick,
        KeyDown,
        KeyUp,
        AngleBar,
        PowerBar,
        Pause,
        Setup,
        Single,
        Multi,
        Help,
        News,
        About,
        Idle,
        DialogSpeed,
        DialogScroll,
        DialogFire,
        DialogNext,
        DialogTick,
        DialogOk,
        DialogStorno,
        DialogClose
    };
    struct Event {
        Input input;
        int a = 0;  // key code, or a new value
        int b = 0;  // modifier mask
    };

    // Message boxes are modal: the window gets no input while one is open, but the flight
    // timer goes on ticking.
    class BoxMessages : public FakeMessages {
    public:
        explicit BoxMessages(Soak& soak) : soak_(soak) {}
        void Show(const std::string& text, MessageStyle style, const std::string& title) override {
            FakeMessages::Show(text, style, title);
            soak_.TicksInsideABox();
        }

    private:
        Soak& soak_;
    };

    static constexpr int kDeepestNesting = 3;
    static constexpr std::array<std::int16_t, 30> kKeyCodes{
        vk::Space, vk::PageUp, vk::PageDown, vk::End, vk::Home, vk::Left, vk::Up, vk::Right,
        vk::Down,  vk::Insert, vk::Delete,   vk::F4,  0,        8,        9,      13,
        16,        17,         18,           27,      65,       90,       112,    113,
        114,       116,        144,          255,     -1,       32767};
    static constexpr std::array<std::int16_t, 9> kMasks{0, 1, 2, 3, 4, 5, 6, 7, -1};

    // Top-level actions and how often they come.
    enum Action { kTick, kSpace, kKey, kHold, kKeyUp, kBar, kPause, kSetup, kMode, kInfo, kIdle, kActions };
    static constexpr std::array<double, kActions> kWeights{55, 7, 9, 1.2, 3, 9, 1.5, 0.25, 0.12, 0.15, 2};
    template <std::size_t N>
    static int Last(const std::array<std::int16_t, N>&) {
        return static_cast<int>(N) - 1;
    }

    static std::mt19937 Engine(std::uint32_t seed, std::uint32_t stream) {
        std::seed_seq seq{seed, stream};
        return std::mt19937(seq);
    }
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(input_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(input_); }

    void AllowColour(Colour colour) {
        if (std::find(colours_.begin(), colours_.end(), colour) == colours_.end()) colours_.push_back(colour);
    }

    [[noreturn]] void Fail(const Event* event, const std::string& what) const {
        std::string message = "seed " + std::to_string(seed_) + ", event " + std::to_string(events_);
        if (event != nullptr) message += " (" + Describe(*event) + ", depth " + std::to_string(depth_) + ")";
        message += ": " + what + "; replay with DUNIVO_SOAK_SEED=" + std::to_string(seed_);
        throw SoakFailure{message};
    }

    static std::string Describe(const Event& e) {
        const std::string a = std::to_string(e.a);
        switch (e.input) {
        case Input::Tick: return "tick";
        case Input::KeyDown: return "key down " + a + " mask " + std::to_string(e.b);
        case Input::KeyUp: return "key up " + a + " mask " + std::to_string(e.b);
        case Input::AngleBar: return "angle bar to " + a;
        case Input::PowerBar: return "power bar to " + a;
        case Input::Pause: return "pause";
        case Input::Setup: return "settings";
        case Input::Single: return "single player";
        case Input::Multi: return "two players";
        case Input::Help: return "help";
        case Input::News: return "news";
        case Input::About: return "about";
        case Input::Idle: return "idle " + a + " ms";
        case Input::DialogSpeed: return "dialog: speed bar to " + a;
        case Input::DialogScroll: return "dialog: speed thumb dragged to " + a;
        case Input::DialogFire: return "dialog: wrap-around box " + a;
        case Input::DialogNext: return "dialog: next-game box " + a;
        case Input::DialogTick: return "dialog: preview tick";
        case Input::DialogOk: return "dialog: OK";
        case Input::DialogStorno: return "dialog: Storno";
        case Input::DialogClose: return "dialog: close button";
        }
        return "?";
    }

    // One top-level action: one input, or a few in a row (a key held down).
    void Step() {
        int action = pick_(input_);
        // A stopped timer delivers no tick.
        while (action == kTick && !game_.tmTimer.Enabled) action = pick_(input_);
        switch (action) {
        case kTick: Deliver({Input::Tick}); break;
        case kSpace:
            Deliver({Input::KeyDown, vk::Space, 0});
            if (Chance(0.8)) Deliver({Input::KeyUp, vk::Space, 0});
            break;
        case kKey: {
            const Event down = RandomKeyDown();
            Deliver(down);
            if (Chance(0.6)) Deliver({Input::KeyUp, down.a, down.b});
            break;
        }
        case kHold: {
            // The keyboard repeats a held key without a release, and ticks run in between.
            const Event down = RandomKeyDown();
            for (int n = Uniform(1, 120); n > 0; --n) {
                Deliver(down);
                for (int t = Uniform(0, 3); t > 0; --t) Deliver({Input::Tick});
            }
            if (Chance(0.7)) Deliver({Input::KeyUp, down.a, down.b});
            break;
        }
        case kKeyUp: Deliver(RandomKeyUp()); break;
        case kBar: Deliver(RandomBarMove()); break;
        case kPause: Deliver({Input::Pause}); break;
        case kSetup: Deliver({Input::Setup}); break;
        case kMode: Deliver({Chance(0.5) ? Input::Single : Input::Multi}); break;
        case kInfo: Deliver({std::array{Input::Help, Input::News, Input::About}[Uniform(0, 2)]}); break;
        case kIdle: Deliver({Input::Idle, Uniform(0, 3000)}); break;
        default: break;
        }
    }

    Event RandomKeyDown() {
        const std::int16_t code = kKeyCodes[Uniform(0, Last(kKeyCodes))];
        std::int16_t mask = kMasks[Uniform(0, Last(kMasks))];
        // Alt+F4 ends the program, which the soak leaves to the front end's tests.
        if (code == vk::F4 && mask == vk::AltMask) mask = vk::AltMask | vk::ShiftMask;
        return {Input::KeyDown, code, mask};
    }
    Event RandomKeyUp() {
        return {Input::KeyUp, kKeyCodes[Uniform(0, Last(kKeyCodes))], kMasks[Uniform(0, Last(kMasks))]};
    }
    // What a mouse does to a bar: an arrow click, a click in the track, or a thumb released
    // anywhere. The bar keeps its value inside its range.
    int Moved(const ScrollBar& bar) {
        int value = bar.Value();
        switch (Uniform(0, 4)) {
        case 0: value -= bar.SmallChange; break;
        case 1: value += bar.SmallChange; break;
        case 2: value -= bar.LargeChange; break;
        case 3: value += bar.LargeChange; break;
        default: value = Uniform(bar.Min, bar.Max); break;
        }
        return std::clamp(value, bar.Min, bar.Max);
    }
    Event RandomBarMove() {
        if (Chance(0.5)) return {Input::AngleBar, Moved(game_.scrAngle)};
        return {Input::PowerBar, Moved(game_.scrPower)};
    }

    // An input inside a wait: anything the window can receive, or only ticks while a
    // message box is open.
    Event RandomNestedEvent() {
        if (insideBox_ > 0) return {Input::Tick};
        switch (Uniform(0, 19)) {
        case 0:
        case 1:
        case 2: return {Input::KeyDown, vk::Space, 0};
        case 3:
        case 4:
        case 5: return RandomKeyDown();
        case 6: return RandomKeyUp();
        case 7:
        case 8: return RandomBarMove();
        case 9: return {Input::Pause};
        case 10: return {Uniform(0, 3) == 0 ? Input::Setup : Input::Help};
        case 11: return {Chance(0.5) ? Input::Single : Input::Multi};
        default: return {Input::Tick};
        }
    }

    // Runs one input as the front end would, then checks everything.
    void Deliver(const Event& e) {
        if (e.input == Input::Tick && !game_.tmTimer.Enabled) return;  // a stopped timer delivers nothing
        if (depth_ == 0)
            ++topLevel_;
        else
            ++nested_;
        ++events_;
        if (trace_) std::printf("%ld %*s%s\n", events_, 2 * depth_, "", Describe(e).c_str());
        // Whatever wait comes next gets a few inputs of its own.
        if (!armed_ && depth_ < kDeepestNesting) {
            armed_ = true;
            pump_.duringNextWait([this] {
                armed_ = false;
                InputsInsideThisWait();
            });
        }
        ++depth_;
        Run(e);
        --depth_;
        Check(e);
    }

    void Run(const Event& e) {
        Game& g = game_;
        switch (e.input) {
        case Input::Tick: {
            if (g.JustFired != kFalse) flightTicks_ = 0;
            const bool refused = g.TickRunning();
            const double x = g.ShotX, y = g.ShotY;
            const bool off = !g.tmTimer.Enabled;
            if (g.Flying != kFalse && !refused && !off) ++flightTicks_;
            clock_.now += g.tmTimer.Interval / 1000.0;
            g.Enter([&] { g.RunTimer(clock_.now); });
            if (refused && (g.ShotX != x || g.ShotY != y)) Fail(&e, "a tick ran inside a tick");
            if (off && (g.ShotX != x || g.ShotY != y)) Fail(&e, "a tick ran with the flight timer off");
            break;
        }
        case Input::KeyDown:
            clock_.now += Uniform(0, 50) / 1000.0;
            g.Enter([&] { g.Form_KeyDown(static_cast<std::int16_t>(e.a), static_cast<std::int16_t>(e.b)); });
            break;
        case Input::KeyUp:
            clock_.now += Uniform(0, 50) / 1000.0;
            g.Enter([&] { g.Form_KeyUp(static_cast<std::int16_t>(e.a), static_cast<std::int16_t>(e.b)); });
            break;
        case Input::AngleBar: g.Enter([&] { g.scrAngle.Set(e.a); }); break;
        case Input::PowerBar: g.Enter([&] { g.scrPower.Set(e.a); }); break;
        case Input::Pause: g.Enter([&] { g.mnuPause_Click(); }); break;
        case Input::Setup: {
            g.Enter([&] { g.mnuSetup_Click(); });
            if (g.Pong != dialogResult_.Pong || g.Speed != dialogResult_.Speed || g.AutoNext != dialogResult_.AutoNext)
                Fail(&e, "the dialog's result was not kept");
            if (g.tmTimer.Enabled != (g.Flying != kFalse)) Fail(&e, "the settings did not resume the flight");
            break;
        }
        case Input::Single: g.Enter([&] { g.mnuSingle_Click(); }); break;
        case Input::Multi: g.Enter([&] { g.mnuMulti_Click(); }); break;
        case Input::Help: OpenBox([&] { g.mnuHelp_Click(); }); break;
        case Input::News: OpenBox([&] { g.mnuNews_Click(); }); break;
        case Input::About: OpenBox([&] { g.mnuAbout_Click(); }); break;
        case Input::Idle:
            clock_.now += e.a / 1000.0;
            clock_.timeOfDay = {Uniform(0, 23), Uniform(0, 59), Uniform(0, 59)};
            break;
        default: break;  // the dialog's inputs run in WorkDialog
        }
    }

    void OpenBox(const std::function<void()>& command) {
        ++insideBox_;
        game_.Enter(command);
        --insideBox_;
    }

    void InputsInsideThisWait() {
        if (depth_ >= kDeepestNesting) return;
        const double start = clock_.now;
        const double deadline = pump_.deadlines.back();
        for (int n = Uniform(0, 8); n > 0; --n) {
            const double at = start + (deadline - start) * Uniform(0, 1000) / 1000.0;
            const Event e = RandomNestedEvent();
            pump_.at(at, [this, e] { Deliver(e); });
        }
    }

    void TicksInsideABox() {
        if (depth_ >= kDeepestNesting) return;
        for (int n = Uniform(0, 30); n > 0; --n) Deliver({Input::Tick});
    }

    // The settings dialog worked by a user: a few changes, preview ticks, then one of its
    // three ways out.
    void WorkDialog(SetupDialog& d) {
        const Game& g = game_;
        if (d.chkFire.Value != g.Pong || d.chkNext.Value != g.AutoNext || d.scrSpeed.Value() != g.Speed ||
            d.lblScroll.Caption != std::to_string(g.Speed) || d.Image1Left != -8)
            Fail(nullptr, "the dialog did not open with the settings");
        for (int n = Uniform(0, 8); n > 0; --n) {
            Event e{Input::DialogTick};
            switch (Uniform(0, 4)) {
            case 0: e = {Input::DialogSpeed, Moved(d.scrSpeed)}; break;
            case 1: e = {Input::DialogScroll, Uniform(d.scrSpeed.Min, d.scrSpeed.Max)}; break;
            case 2: e = {Input::DialogFire, Uniform(0, 1)}; break;
            case 3: e = {Input::DialogNext, Uniform(0, 1)}; break;
            default: break;
            }
            for (int repeat = e.input == Input::DialogTick ? Uniform(1, 300) : 1; repeat > 0; --repeat) {
                ++events_;
                if (trace_) std::printf("%ld %*s%s\n", events_, 2 * depth_, "", Describe(e).c_str());
                switch (e.input) {
                case Input::DialogSpeed: d.scrSpeed.Set(e.a); break;
                case Input::DialogScroll: d.scrSpeed_Scroll(e.a); break;
                case Input::DialogFire: d.chkFire.Value = static_cast<std::uint8_t>(e.a); break;
                case Input::DialogNext: d.chkNext.Value = static_cast<std::uint8_t>(e.a); break;
                default: d.Timer_Timer(); break;
                }
                CheckDialog(d, e);
            }
        }
        const Input way = std::array{Input::DialogOk, Input::DialogStorno, Input::DialogClose}[Uniform(0, 2)];
        ++events_;
        if (trace_) std::printf("%ld %*s%s\n", events_, 2 * depth_, "", Describe({way}).c_str());
        dialogResult_ = g;
        if (way == Input::DialogOk) {
            d.Command2_Click();
            dialogResult_.Pong = d.chkFire.Value;
            dialogResult_.Speed = static_cast<std::uint8_t>(d.scrSpeed.Value());
            dialogResult_.AutoNext = d.chkNext.Value;
        } else {
            d.Command1_Click();  // Storno and the close button alike
        }
        if (!d.Closed()) Fail(nullptr, "the dialog stayed open");
    }

    void CheckDialog(const SetupDialog& d, const Event& e) const {
        if (d.Image1Left < -9 || d.Image1Left > SetupDialog::kTrackWidth) Fail(&e, "the preview ball left its track");
        const std::optional<std::uint8_t> shown = ParseSettingByte(d.lblScroll.Caption);
        if (!shown || *shown < d.scrSpeed.Min || *shown > d.scrSpeed.Max || d.Timer.Interval != *shown)
            Fail(&e, "the preview shows " + d.lblScroll.Caption + " at " + std::to_string(d.Timer.Interval) + " ms");
        if (d.chkFire.Value > 1 || d.chkNext.Value > 1) Fail(&e, "a check box is neither clear nor ticked");
    }

    static bool IsWholeNumber(const std::string& text) {
        if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    void Check(const Event& e) {
        const Game& g = game_;
        if (g.Ended() || program_.ends != 0) Fail(&e, "the program ended");

        static constexpr std::array<std::string_view, 6> kPhases{phase::kInformation, phase::kRedPlays,
                                                                 phase::kBluePlays,   phase::kFired,
                                                                 phase::kPressSpace,  phase::kPatience};
        if (std::find(kPhases.begin(), kPhases.end(), g.lblStat.Caption) == kPhases.end())
            Fail(&e, "the status reads \"" + g.lblStat.Caption + "\"");
        if (g.Flying != kTrue && g.Flying != kFalse) Fail(&e, "Flying is " + std::to_string(g.Flying));
        // A shell is in the air exactly while the status says it was fired: Fire sets both, the
        // end of the flight clears both, and the explosion's wait lies between them.
        if ((g.Flying != kFalse) != g.StatusIs(phase::kFired))
            Fail(&e, "Flying is " + std::to_string(g.Flying) + " in \"" + g.lblStat.Caption + "\"");
        if (g.Flying == kFalse && g.tmTimer.Enabled) Fail(&e, "the flight timer runs with no shell in the air");
        if (depth_ == 0 && g.TickRunning()) Fail(&e, "a tick is still running between events");
        if (depth_ == 0 && g.StopFlight != kFalse) Fail(&e, "a flight's stop is left pending");

        for (const AimData& aim : {g.RedAim, g.BlueAim})
            if (aim.Angle < -90 || aim.Angle > 90 || aim.Power < 40 || aim.Power > 1000)
                Fail(&e, "an aim is (" + std::to_string(aim.Angle) + ", " + std::to_string(aim.Power) + ")");
        if (g.scrAngle.Value() < -90 || g.scrAngle.Value() > 90 || g.scrPower.Value() < 40 || g.scrPower.Value() > 1000)
            Fail(&e, "a bar left its range");
        if (g.lblAng.Caption != std::to_string(90 - std::abs(g.scrAngle.Value())) ||
            g.lblPow.Caption != std::to_string(g.scrPower.Value()))
            Fail(&e, "the labels show " + g.lblAng.Caption + " and " + g.lblPow.Caption + " for the bars");

        CheckScores(e);
        CheckSettings(e);

        if (g.JustFired == kFalse && flightTicks_ > LongestFlight())
            Fail(&e, "a flight has run " + std::to_string(flightTicks_) + " ticks");
        longestFlightSeen_ = std::max(longestFlightSeen_, flightTicks_);

        CheckDirtyPixels(e);
    }

    void CheckScores(const Event& e) {
        const Game& g = game_;
        if (!IsWholeNumber(g.lblRedScore.Caption) || !IsWholeNumber(g.lblBlueScore.Caption))
            Fail(&e, "the scores read " + g.lblRedScore.Caption + " and " + g.lblBlueScore.Caption);
        const long long red = std::stoll(g.lblRedScore.Caption);
        const long long blue = std::stoll(g.lblBlueScore.Caption);
        const bool modeCommand = e.input == Input::Single || e.input == Input::Multi;
        const bool cleared = modeCommand && red == 0 && blue == 0;
        if (!cleared && (red < lastRed_ || blue < lastBlue_)) Fail(&e, "a score went down");
        lastRed_ = red;
        lastBlue_ = blue;
    }

    // Only the settings dialog changes the settings, and its command stores them at once:
    // the store always holds what the game runs with.
    void CheckSettings(const Event& e) const {
        const Game& g = game_;
        if (g.Speed < 1 || g.Speed > 150 || g.Pong > 1 || g.AutoNext > 1) Fail(&e, "a setting left its range");
        if (g.tmTimer.Interval != g.Speed) Fail(&e, "the flight timer does not run at the speed setting");
        if (settings_.values.empty()) return;
        auto stored = [this](const char* key) {
            auto it = settings_.values.find(std::string(kSettingsSection) + "/" + key);
            return it == settings_.values.end() ? std::string("(missing)") : it->second;
        };
        if (stored("Pong") != std::to_string(g.Pong) || stored("Speed") != std::to_string(g.Speed) ||
            stored("Next") != std::to_string(g.AutoNext))
            Fail(&e, "the store holds " + stored("Pong") + ", " + stored("Speed") + ", " + stored("Next"));
    }

    static std::string Hex(Colour colour) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour));
        return text;
    }

    bool Allowed(Colour colour) const { return std::find(colours_.begin(), colours_.end(), colour) != colours_.end(); }

    // Every pixel an input changed, when they are few; a sample of them otherwise (a tick
    // redraws both tanks, so its rectangle can span the field).
    void CheckDirtyPixels(const Event& e) {
        Surface& field = game_.pctField;
        if (field.Width() != Game::kFieldWidth || field.Height() != Game::kFieldHeight)
            Fail(&e, "the field changed its size");
        const DirtyRegion dirty = field.TakeDirty();
        for (const PixelRect& r : dirty.rects()) CheckDirtyRect(e, r);
    }

    void CheckDirtyRect(const Event& e, const PixelRect& r) {
        const Surface& field = game_.pctField;
        if (r.left < 0 || r.top < 0 || r.right > field.Width() || r.bottom > field.Height())
            Fail(&e, "drawn outside the field");
        const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        auto test = [&](int x, int y) {
            if (!Allowed(field.PixelAt(x, y)))
                Fail(&e, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has the colour " +
                             Hex(field.PixelAt(x, y)));
        };
        if (area <= 1024) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) test(x, y);
            return;
        }
        std::uniform_int_distribution<int> xs(r.left, r.right - 1), ys(r.top, r.bottom - 1);
        for (int n = 0; n < 48; ++n) test(xs(sampler_), ys(sampler_));
        if (++sampled_ % 2048 == 0) CheckWholeField(Describe(e));
    }

    void CheckWholeField(const std::string& when) const {
        const Surface& field = game_.pctField;
        for (int y = 0; y < field.Height(); ++y)
            for (int x = 0; x < field.Width(); ++x)
                if (!Allowed(field.PixelAt(x, y)))
                    Fail(nullptr, "after " + when + " pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                      ") has the colour " + Hex(field.PixelAt(x, y)));
    }

    // A flight left paused at the end still lands once the pause is lifted.
    void FinishTheFlight() {
        for (int ticks = 0; game_.Flying != kFalse; ++ticks) {
            if (ticks > 4 * LongestFlight()) Fail(nullptr, "the last flight never landed");
            Deliver({game_.tmTimer.Enabled ? Input::Tick : Input::Pause});
            if (game_.JustFired != kFalse) break;  // the computer has fired the next shell
        }
    }

    // What was stored is what the next start loads.
    void CheckSettingsSurviveARestart() {
        if (settings_.values.empty()) return;
        FakePump pump(clock_);
        Game next{Services{clock_, random_, sound_, settings_, pump, messages_, dialogs_, program_}};
        next.Form_Load();
        if (next.Pong != game_.Pong || next.Speed != game_.Speed || next.AutoNext != game_.AutoNext)
            Fail(nullptr, "the next start lost a setting");
    }

    const std::uint32_t seed_;
    const bool trace_;
    FakeClock clock_;
    SeededRandom random_;
    FakeSound sound_;
    MemorySettings settings_;
    FakePump pump_{clock_};
    BoxMessages messages_{*this};
    FakeDialogs dialogs_;
    FakeProgram program_;
    Game game_{Services{clock_, random_, sound_, settings_, pump_, messages_, dialogs_, program_}};
    std::mt19937 input_;
    std::mt19937 sampler_;
    std::discrete_distribution<int> pick_{kWeights.begin(), kWeights.end()};
    std::vector<Colour> colours_;
    long topLevel_ = 0;
    long events_ = 0;
    long nested_ = 0;
    int depth_ = 0;
    int insideBox_ = 0;
    bool armed_ = false;
    int flightTicks_ = 0;
    int longestFlightSeen_ = 0;
    long sampled_ = 0;
    long long lastRed_ = 0;
    long long lastBlue_ = 0;
    GameStuff dialogResult_;
};

// Few seeds and long runs: a long run reaches the states that only many games in a row
// build up (dug-out ground, wrecks, scores, settings changed mid-flight).
// DUNIVO_SOAK_SEEDS=n soaks longer, with seeds 1..n.
constexpr std::uint32_t kSeeds = 16;
constexpr long kInputsPerSeed = 1L << 16;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// DUNIVO_SOAK_SUMMARY=1 prints what each seed went through.
TEST(Soak, AnyInputAtAnyMomentKeepsTheGameWhole) {
    const auto start = std::chrono::steady_clock::now();
    long events = 0;
    int longestFlight = 0;
    const auto seeds = static_cast<std::uint32_t>(EnvNumber("DUNIVO_SOAK_SEEDS", kSeeds));
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        Soak soak(seed);
        try {
            soak.Run(kInputsPerSeed);
        } catch (const SoakFailure& failure) {
            ADD_FAILURE() << failure.what;
        }
        if (std::getenv("DUNIVO_SOAK_SUMMARY") != nullptr) std::printf("seed %u: %s\n", seed, soak.Summary().c_str());
        events += soak.events();
        longestFlight = std::max(longestFlight, soak.longestFlightSeen());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soaked %ld inputs over %u seeds in %.2f s; longest flight %d ticks (bound %d)\n", events, seeds,
                seconds, longestFlight, LongestFlight());
    EXPECT_GE(events, seeds * kInputsPerSeed);
}

// Replays the seed that DUNIVO_SOAK_SEED names (a failure above prints it), or one more
// seed of its own; DUNIVO_SOAK_TRACE=1 prints every input.
TEST(Soak, ReplaysOneSeed) {
    const auto seed = static_cast<std::uint32_t>(EnvNumber("DUNIVO_SOAK_SEED", 20240));
    Soak soak(seed, EnvNumber("DUNIVO_SOAK_TRACE", 0) != 0);
    try {
        soak.Run(kInputsPerSeed);
    } catch (const SoakFailure& failure) {
        ADD_FAILURE() << failure.what;
    }
}

}  // namespace
}  // namespace dunivo::test
