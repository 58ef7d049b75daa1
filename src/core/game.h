// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assets/sprites.h"
#include "controls/controls.h"
#include "controls/flight_schedule.h"
#include "services/services.h"
#include "state/shot_result.h"
#include "state/variables.h"
#include "surface/surface.h"
#include "types/colour.h"
#include "types/rounding.h"
#include "types/virtual_keys.h"

namespace dunivo {

// Thrown by the end of the program to unwind whatever handlers are still running
// (a wait inside a tick, say). Each entry from the front end catches it; see Game::Enter.
struct ProgramEnded {};

// One game: the main window's state, its controls as the game sees them, and every
// procedure of the game. The front end shows these controls and forwards input and the
// time to the handlers. The procedures keep their names; where each is defined (private
// ones after the semicolon):
//
//   game.h                      Enter, Ended, StatusIs, TickRunning
//   game.cpp                    Form_Load, SaveSettings; SetStatus, ThrowIfEnded
//   battlefield/setup_game.cpp  SetupGame
//   battlefield/tank_drawing    TankFresh, DrawTank, Flash
//   battlefield/utilities       SinDeg, CosDeg, ShotVelocity, Wait, PlaySound, ReseedRandom
//   ballistics/fire.cpp         Fire
//   ballistics/flight.cpp       tmTimer_Timer; Crater, RecordShot
//   ballistics/flight_timer     RunTimer: the flight timer on the game's own clock
//   ballistics/kill_tank.cpp    KillTank
//   players/turn.cpp            SetupTurn, SetData, scrAngle_Change, scrPower_Change
//   players/keyboard.cpp        Form_KeyDown, Form_KeyUp, IsEndKey
//   players/computer.cpp        ComputerTurn
//   players/phrases.cpp         what a player who hears the game is told (free functions)
//   commands/menu.cpp           the mnu…_Click commands; SelectMode
//   commands/setup_dialog       the settings dialog (its own class, SetupDialog)
//   controls/flight_schedule    the pace of the flight timer's ticks, which RunTimer keeps
//
// The three settings (Speed, Pong, AutoNext) are variables of GameStuff; where they are
// kept and checked:
//
//   state/variables.h           Speed's range, kFastestSpeed to kSlowestSpeed
//   state/settings.cpp          LoadSettings, SaveSettings, ParseSettingByte: each key's
//                               default, and a stored value out of its range read as that
//   commands/setup_dialog.h     the speed bar's range, which is Speed's
//   ui/platform/settings_store.cpp  the per-user file; one that cannot be read gives the defaults
class Game : public GameStuff, public WindowVariables {
public:
    static constexpr int kFieldWidth = 634;
    static constexpr int kFieldHeight = 389;

    explicit Game(Services services);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs one entry from the front end (a key, a tick, a menu command, a bar moved by the
    // mouse). Once the program has ended, nothing runs any more.
    template <typename F>
    void Enter(F&& handler) {
        if (ended_) return;
        try {
            handler();
        } catch (const ProgramEnded&) {
        }
    }
    bool Ended() const { return ended_; }

    // The window and its controls.
    std::string Caption = "Dunivo - Jeden hráč";
    std::string mnuEndCaption = "&Konec";
    PictureBox pctField{kFieldWidth, kFieldHeight};
    ScrollBar scrAngle{-90, 90, 1, 10, 0};
    ScrollBar scrPower{40, 1000, 1, 50, 520};
    Label lblAngle{"Úhel:", kBlack};
    Label lblAng{"30", kBlack};
    Label lblPower{"Síla:", kBlack};
    Label lblPow{"1000", kBlack};
    Label lblRedScore{"0", kPureRed};
    Label Label1{"Stav", kBlack};
    Label lblBlueScore{"0", kPureBlue};
    Label lblStat{std::string(phase::kInformation), kBlack};
    Timer tmTimer{1, false};
    SpritePicture TankRed{pctField, TankRedSprite(), 32, 180};
    SpritePicture TankBlue{pctField, TankBlueSprite(), 56, 180};
    SpritePicture RDie{pctField, RDieSprite(), 32, 210};
    SpritePicture BDie{pctField, BDieSprite(), 56, 210};
    SpritePicture RDead{pctField, RDeadSprite(), 32, 192};
    SpritePicture BDead{pctField, BDeadSprite(), 56, 192};

    // Start-up.
    void Form_Load();
    void SaveSettings();

    // Battlefield.
    void SetupGame();
    void TankFresh();
    // Makes TankFresh draw the tanks every time, even where drawing them again is known to
    // give the pixels already there; the tests and the benchmarks compare the two.
    bool RedrawTanksAlways = false;
    void DrawTank(std::int16_t Angle, std::int16_t Length);
    void Flash(const SpritePicture& Obj);
    static double SinDeg(double angle);
    static double CosDeg(double angle);
    Vector ShotVelocity() const;
    void Wait(std::int16_t seconds);
    void PlaySound(std::string_view name);
    void ReseedRandom();

    // Ballistics.
    void Fire();
    void tmTimer_Timer();
    void KillTank(Flag RedKill);
    // The flight timer, on the game's own clock. The front end calls this whenever it wakes,
    // with the monotonic time: it runs every tick due since the timer was switched on, in
    // order, and says when the game next needs waking; none while the timer is off, or
    // while a wait inside a tick is open (the wake that runs that tick asks again after it).
    std::optional<double> RunTimer(double now);

    // Players.
    void SetupTurn(Flag RedTurn);
    void SetData();
    void scrAngle_Change();
    void scrPower_Change();
    void Form_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
    void Form_KeyUp(std::int16_t KeyCode, std::int16_t Shift);
    // Alt+F4: the key that ends the program, whatever else has the keys.
    static bool IsEndKey(std::int16_t KeyCode, std::int16_t Shift);
    void ComputerTurn();

    // Menu commands.
    void mnuSingle_Click();
    void mnuMulti_Click();
    void mnuPause_Click();
    void mnuEnd_Click();
    void mnuSetup_Click();
    void mnuHelp_Click();
    void mnuNews_Click();
    void mnuAbout_Click();

    bool StatusIs(std::string_view text) const { return lblStat.Caption == text; }
    bool TickRunning() const { return tickRunning_; }

    // What a player who hears the game is told as it happens; each count moves when its
    // event happens again.
    ShotResult LastShot;
    unsigned GamesStarted = 0;
    unsigned PauseToggles = 0;

private:
    void SetStatus(std::string_view text, Colour colour);
    void Crater(double px, double py);
    // Keeps how the flight ended, `px` being where the shell was when it did.
    void RecordShot(ShotResult::End end, double px);
    void SelectMode(Flag twoPlayers);
    // After anything that lets the window run (a wait, a modal box), the program may
    // have ended; nothing of the game may run after that.
    void ThrowIfEnded() const;

    // What a drawing of the two tanks depends on besides the pixels under them.
    struct TankDrawing {
        double scale;
        int drawWidth;
        Flag noFill;
        double redLeft, redTop, blueLeft, blueTop;
        std::int16_t redAngle, blueAngle;
        bool operator==(const TankDrawing&) const = default;
    };
    // What the tanks were last drawn from, and whether drawing them from it again would
    // change no pixel (known once a drawing from it was seen to change none).
    struct TanksDrawn {
        TankDrawing from;
        bool settled;
    };
    std::optional<TanksDrawn> tanksDrawn_;

    Services svc_;
    bool ended_ = false;
    bool tickRunning_ = false;
    FlightSchedule flightSchedule_;
    bool shellWrapped_ = false;  // the shell in flight has crossed a side edge
};

}  // namespace dunivo
