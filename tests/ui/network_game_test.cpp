// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app.h"
#include "digest.h"
#include "network/host_dialog.h"
#include "network/join_dialog.h"
#include "network/joiner.h"
#include "network/network_game.h"
#include "private_config.h"
#include "window/main_window.h"
#include "window/playfield_widget.h"
#include "window/setup_dialog_window.h"

namespace dunivo::test {
namespace {

template <typename T>
T* Find(QWidget& window, const QString& accessibleName = {}) {
    for (T* widget : window.findChildren<T*>())
        if (accessibleName.isEmpty() || widget->accessibleName() == accessibleName) return widget;
    return nullptr;
}

QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The key reaches the window's game as the platform delivers it: to the focused widget of
// the active window.
void Activate(ui::App& app) {
    app.window().activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.window().isActiveWindow(); }, 1000));
}

void Press(ui::App& app, int key) {
    Activate(app);
    app.window().playfield()->setFocus();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
}

// The power at which a shell fired at `angle` by the side to play, flying through open sky,
// comes down at the height of the other tank's middle closest to it, step by step as the
// flight moves it (in twips, fifteen to a pixel).
int PowerToHit(const Game& game, int angle) {
    const bool red = game.IsRedTurn != kFalse;
    const SpritePicture& from = red ? game.TankRed : game.TankBlue;
    const SpritePicture& to = red ? game.TankBlue : game.TankRed;
    const double targetX = (to.Left() + to.Width() / 2) * 15;
    const double targetY = (to.Top() + to.Height() / 2) * 15;
    const double radians = angle * 3.14159265358979 / 180;
    int best = 40;
    double bestMiss = 1e18;
    for (int power = 40; power <= 1000; ++power) {
        double x = (from.Left() + from.Width() / 2) * 15;
        double y = from.Top() * 15 - 5;
        const double vx = std::sin(radians) * power;
        double vy = std::cos(radians) * power;
        for (int tick = 0; tick < 100000 && !(vy < 0 && y >= targetY); ++tick) {
            x += vx / 5;
            y -= vy / 5;
            vy -= 10;
        }
        if (std::abs(x - targetX) < bestMiss) {
            bestMiss = std::abs(x - targetX);
            best = power;
        }
    }
    return best;
}

bool Settled(ui::App& app) { return app.game().Flying == kFalse && app.window().idle(); }

// A host whose box waits with its code, and joiners that type it, each with its own game,
// session and connection, as two machines have them.
class NetworkGame : public testing::Test {
protected:
    NetworkGame() {
        QDir().mkpath(config.path() + "/Dunivo");
        QFile settings(config.path() + "/Dunivo/Dunivo.conf");
        settings.open(QIODevice::WriteOnly);
        settings.write("[Settings]\nSpeed=1\nPong=0\nNext=0\n");
    }

    void SetUp() override {
        host.start();
        QPointer<ui::HostDialog> box;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = Find<ui::HostDialog>(host.window())) && box->isVisible(); }));
        code = Find<QLabel>(*box, "Kód hry")->text().remove(' ');
        port = Find<QLabel>(*box, "Adresy tohoto počítače")->text().section('\n', 0, 0).section(':', -1);
        EXPECT_EQ(code.size(), 15);
    }

    // A joiner that types the host's address and code into its box and is in the game.
    std::unique_ptr<ui::App> join() {
        auto joiner = std::make_unique<ui::App>(ui::Launch{.mode = ui::Launch::Mode::Join, .address = {}, .file = {}});
        joiner->start();
        QPointer<ui::JoinDialog> box;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (box = Find<ui::JoinDialog>(joiner->window())) && box->isVisible(); }));
        if (!box) return joiner;
        const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
        EXPECT_EQ(fields.size(), 2);
        fields[0]->setText("127.0.0.1:" + port);
        fields[1]->setText(code);
        Button(*box, "Připojit")->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return host.window().windowTitle() == "Dunivo - Dva hráči" &&
                       joiner->window().windowTitle() == "Dunivo - Dva hráči" && !box;
            },
            10000))
            << host.window().windowTitle().toStdString() << " / " << joiner->window().windowTitle().toStdString();
        return joiner;
    }

    PrivateConfig config;  // made before the games load their settings, gone after them
    ui::App host{ui::Launch{.mode = ui::Launch::Mode::Host, .address = {}, .file = {}}};
    QString code;
    QString port;
};

// Fires from the side to play as a player who knows the field would: the power whose flight
// through open sky comes down on the other tank, from an angle that starts steep and changes
// every other shot (a hill in the way), the last step of it by a key. The other machine has
// the aim before the shot; then both settle with the same field.
void Shoot(ui::App& host, ui::App& joiner, int shot) {
    ui::App& playing = host.game().IsRedTurn != kFalse ? host : joiner;
    ui::App& waiting = &playing == &host ? joiner : host;
    const int steep = 78 - 8 * (shot / 2 % 7);
    const int aim = playing.game().IsRedTurn != kFalse ? steep : -steep;
    playing.window().angleBar()->setValue(aim);
    playing.window().powerBar()->setValue(PowerToHit(playing.game(), aim) - 1);
    Press(playing, Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return waiting.game().scrPower.Value() == playing.game().scrPower.Value() &&
               waiting.game().scrAngle.Value() == playing.game().scrAngle.Value();
    }));
    Press(playing, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Settled(host) && Settled(joiner) && net::FieldDigest(host.game()) == net::FieldDigest(joiner.game());
        },
        20000));
}

// The host and the joiner play a whole game shot after shot by the keys and bars of whichever
// side is to play, until a tank is destroyed; after every flight both fields are the same.
TEST_F(NetworkGame, TwoWindowsPlayAWholeGameOverLoopbackWithTheSameFieldAfterEveryShot) {
    std::unique_ptr<ui::App> joined = join();
    ui::App& joiner = *joined;
    // The joiner's settings dialog shows the rules fixed, and why.
    QStringList fixed;
    QTimer look;
    look.callOnTimeout([&] {
        QDialog* dialog = joiner.window().findChild<ui::SetupDialogWindow*>();
        if (dialog == nullptr || !dialog->isVisible()) return;
        look.stop();
        for (QCheckBox* rule : dialog->findChildren<QCheckBox*>())
            if (!rule->isEnabled()) fixed << rule->accessibleDescription();
        dialog->reject();
    });
    look.start(5);
    Activate(joiner);
    QTest::keyClick(&joiner.window(), Qt::Key_F4);
    EXPECT_FALSE(look.isActive());
    EXPECT_EQ(fixed, QStringList({"Pravidla určuje hostitel.", "Pravidla určuje hostitel."}));
    // The joiner plays by the host's rules.
    EXPECT_EQ(joiner.game().Pong, 0);
    EXPECT_EQ(joiner.game().Speed, 1);
    EXPECT_EQ(net::FieldDigest(host.game()), net::FieldDigest(joiner.game()));

    bool destroyed = false;
    for (int shot = 0; shot < 150 && !destroyed; ++shot) {
        SCOPED_TRACE(shot);
        ui::App& playing = host.game().IsRedTurn != kFalse ? host : joiner;
        ui::App& waiting = &playing == &host ? joiner : host;
        // Not the waiting side's turn: its keys and bars do nothing.
        const int angle = waiting.game().scrAngle.Value();
        Press(waiting, Qt::Key_Left);
        waiting.window().angleBar()->setValue(angle + 5);
        EXPECT_EQ(waiting.game().scrAngle.Value(), angle);
        EXPECT_EQ(waiting.window().angleBar()->value(), angle);
        Shoot(host, joiner, shot);
        EXPECT_EQ(host.game().lblRedScore.Caption, joiner.game().lblRedScore.Caption);
        EXPECT_EQ(host.game().lblBlueScore.Caption, joiner.game().lblBlueScore.Caption);
        destroyed = playing.game().StatusIs("Stiskněte mezerník");
    }
    ASSERT_TRUE(destroyed);
    EXPECT_NE(host.game().lblRedScore.Caption + host.game().lblBlueScore.Caption, "00");

    // The winner's Space starts the next game on both, on the same new landscape.
    ui::App& winner = host.game().IsRedTurn != kFalse ? host : joiner;
    const unsigned games = host.game().GamesStarted;
    Press(winner, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return host.game().GamesStarted == games + 1 && joiner.game().GamesStarted == games + 1 && Settled(host) &&
               Settled(joiner);
    }));
    EXPECT_EQ(net::FieldDigest(host.game()), net::FieldDigest(joiner.game()));

    // F2 on the joiner: its game goes on against the computer, and the host is told.
    // A shortcut belongs to the active window.
    Activate(joiner);
    QTest::keyClick(&joiner.window(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMessageBox* message : host.window().findChildren<QMessageBox*>())
            if (message->text().contains("Soupeř přešel ke hře proti počítači.")) return true;
        return false;
    }));
}

QString ShownText(QWidget& box, const QString& start) {
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text().startsWith(start)) return label->text();
    return {};
}

// The boxes say what became of each step: the router, the games found on the local
// network, a code or an address that is none, a wrong code on both sides; then the right one.
TEST_F(NetworkGame, TheBoxesTellWhatBecameOfEachTry) {
    QPointer<ui::HostDialog> hostBox = Find<ui::HostDialog>(host.window());
    ASSERT_TRUE(hostBox);
    // What the router said; on a machine with none, that the port must be reachable.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !ShownText(*hostBox, "Router nenalezen: port " + port).isEmpty() ||
                   !ShownText(*hostBox, "Adresa zvenčí: ").isEmpty();
        },
        15000));

    ui::App joiner(ui::Launch{.mode = ui::Launch::Mode::Join, .address = {}, .file = {}});
    joiner.start();
    QPointer<ui::JoinDialog> box;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = Find<ui::JoinDialog>(joiner.window())) && box->isVisible(); }));
    auto* games = box->findChild<QListWidget*>();
    const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
    ASSERT_TRUE(games && fields.size() == 2);
    // The host answers the finder; choosing it fills the address.
    int found = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int row = 0; row < games->count(); ++row)
                if (games->item(row)->text().endsWith(":" + port + ")")) found = row;
            return found >= 0;
        },
        10000));
    games->setCurrentRow(found);
    EXPECT_TRUE(fields[0]->text().endsWith(":" + port));
    fields[0]->setText("127.0.0.1:" + port);

    QPushButton* join = Button(*box, "Připojit");
    struct Try {
        QString address, code, said;
    };
    for (const Try& t : {Try{"127.0.0.1:" + port, "123", "Kód hry má patnáct číslic."},
                         Try{"není adresa", code, "Adresa hry není platná"}}) {
        fields[0]->setText(t.address);
        fields[1]->setText(t.code);
        join->click();
        EXPECT_FALSE(ShownText(*box, t.said).isEmpty()) << t.said.toStdString();
    }
    // A wrong code: the joiner is told and may try again, the host is told of the try.
    fields[0]->setText("127.0.0.1:" + port);
    fields[1]->setText(code.left(14) + (code.endsWith('0') ? "1" : "0"));
    join->click();
    EXPECT_FALSE(join->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ShownText(*box, "Špatný kód.").isEmpty() && join->isEnabled(); }, 10000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !ShownText(*hostBox, "Někdo se pokusil připojit se špatným kódem.").isEmpty(); }));
    fields[1]->setText(code);
    join->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box && !hostBox; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return joiner.window().windowTitle() == "Dunivo - Dva hráči"; }));
}

// Five wrong codes lock the hosted game, and its box says so.
TEST_F(NetworkGame, TheHostsBoxSaysWhenWrongCodesHaveLockedTheGame) {
    QPointer<ui::HostDialog> hostBox = Find<ui::HostDialog>(host.window());
    ASSERT_TRUE(hostBox);
    const std::string wrong = code.left(14).toStdString() + (code.endsWith('0') ? "1" : "0");
    for (int tries = 0; tries < 5; ++tries) {
        ui::network::Joiner guesser;
        bool over = false;
        QObject::connect(&guesser, &ui::network::Joiner::failed, [&over] { over = true; });
        QObject::connect(&guesser, &ui::network::Joiner::joined, [&over] { over = true; });
        guesser.connectTo("127.0.0.1", port.toUShort(), wrong);
        ASSERT_TRUE(QTest::qWaitFor([&] { return over; }, 10000));
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !ShownText(*hostBox, "Příliš mnoho pokusů se špatným kódem").isEmpty(); }));
}

// A joiner whose program went away comes back with the same code as a new program: it
// catches up with the game, the host's shot at one keyboard in between included, and both
// play on with the same field and scores.
TEST_F(NetworkGame, AJoinerWhoseProgramWentComesBackToTheGameAsItStands) {
    std::unique_ptr<ui::App> joiner = join();
    for (int shot = 0; shot < 2; ++shot) Shoot(host, *joiner, shot);
    joiner.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMessageBox* message : host.window().findChildren<QMessageBox*>())
            if (message->text().contains("vrátit se stejným kódem")) return true;
        return false;
    }));
    // At the host's keyboard meanwhile.
    host.window().powerBar()->setValue(300);
    Press(host, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled(host); }));

    joiner = join();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return net::FieldDigest(host.game()) == net::FieldDigest(joiner->game()); }, 20000));
    EXPECT_EQ(joiner->game().lblRedScore.Caption, host.game().lblRedScore.Caption);
    EXPECT_EQ(joiner->game().lblBlueScore.Caption, host.game().lblBlueScore.Caption);
    for (int shot = 0; shot < 2; ++shot) Shoot(host, *joiner, shot);
}

// A record plays in the window at the game's pace, its players' keys doing nothing, and the
// window says when it is over.
TEST(Replay, ARecordPlaysInTheWindowToItsEnd) {
    PrivateConfig config;
    QDir().mkpath(config.path() + "/Dunivo");
    QFile settings(config.path() + "/Dunivo/Dunivo.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Settings]\nSpeed=1\n");
    settings.close();
    const QString file = DUNIVO_RECORDS_DIR "/gcc_duel.record";
    std::optional<net::Record> record = ui::ReadRecordFile(file);
    ASSERT_TRUE(record);
    ui::App viewer(ui::Launch{.mode = ui::Launch::Mode::Replay, .address = {}, .file = file}, std::move(record));
    viewer.start();
    const int angle = viewer.game().scrAngle.Value();
    Press(viewer, Qt::Key_Left);
    EXPECT_EQ(viewer.game().scrAngle.Value(), angle);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QMessageBox* message : viewer.window().findChildren<QMessageBox*>())
                if (message->text().startsWith("Záznam je přehrán.")) return true;
            return false;
        },
        60000));
    EXPECT_EQ(viewer.game().lblRedScore.Caption, "1");
}

}  // namespace
}  // namespace dunivo::test
