// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "commands/setup_dialog.h"
#include "players/phrases.h"
#include "private_config.h"
#include "window/message_boxes.h"
#include "window/playfield_widget.h"
#include "window/setup_dialog_window.h"

namespace dunivo::test {
namespace {

// What the accessibility bridge is told while this lives: each event's kind, its object,
// and the role and name the object reports at that moment. Qt tells the bridge nothing while
// no assistive tool listens, and on the offscreen platform none ever does: this listens.
class SeenEvents {
public:
    struct Event {
        QAccessible::Event type;
        QObject* object;
        QAccessible::Role role;
        QString name;
    };

    SeenEvents() : previous_(QAccessible::installUpdateHandler(&Record)) {
        events().clear();
        platform()->setActive(true);
    }
    ~SeenEvents() {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    SeenEvents(const SeenEvents&) = delete;
    SeenEvents& operator=(const SeenEvents&) = delete;

    static std::vector<Event>& events() {
        static std::vector<Event> seen;
        return seen;
    }
    // The texts of the notifications that appeared, in order, one a line.
    static std::string announcements() {
        QStringList said;
        for (const Event& e : events())
            if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification) said << e.name;
        return said.join('\n').toStdString();
    }
    static bool sawAbout(QAccessible::Event type, const QObject* object) {
        for (const Event& e : events())
            if (e.type == type && e.object == object) return true;
        return false;
    }

private:
    static QPlatformAccessibility* platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }
    static void Record(QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        events().push_back({event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                            iface ? iface->text(QAccessible::Name) : QString()});
    }

    QAccessible::UpdateHandler previous_;
};

// A label as a screen reader says it: the captions that label it, then its name.
QString Reading(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (iface == nullptr) return {};
    QStringList parts;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) parts << label->text(QAccessible::Name);
    parts << iface->text(QAccessible::Name);
    return parts.join(' ');
}

class StripAccessibility : public ::testing::Test {
protected:
    StripAccessibility() {
        app = std::make_unique<ui::App>();
        app->start();
        app->window().activateWindow();
        app->window().playfield()->setFocus();
        QApplication::processEvents();
    }

    ui::MainWindow& window() { return app->window(); }
    Game& game() { return app->game(); }

    PrivateConfig config;
    SeenEvents seen;  // from before the window is made, as with a screen reader already running
    std::unique_ptr<ui::App> app;
};

TEST_F(StripAccessibility, EveryLabelReadsWithWhatItMeans) {
    const std::vector<std::pair<const Label*, QString>> readings{
        {&game().lblAngle, "Úhel:"},
        {&game().lblAng, "Úhel: 60"},
        {&game().lblPower, "Síla:"},
        {&game().lblPow, "Síla: 400"},
        {&game().lblRedScore, "Skóre červeného 0"},
        {&game().Label1, "Stav"},
        {&game().lblBlueScore, "Skóre modrého 0"},
        {&game().lblStat, "Stav Hraje červený tank"},
    };
    for (const auto& [label, reading] : readings) {
        QLabel* widget = window().labelOf(*label);
        ASSERT_NE(widget, nullptr) << reading.toStdString();
        EXPECT_EQ(Reading(widget).toStdString(), reading.toStdString());
    }
    // Every label of the strip is one of them.
    QWidget* strip = window().statusLabel()->parentWidget();
    EXPECT_EQ(strip->findChildren<QLabel*>().size(), static_cast<qsizetype>(readings.size()));
    // The strip is the window's status bar, which a screen reader reads out on request.
    QAccessibleInterface* stripInterface = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(stripInterface, nullptr);
    EXPECT_EQ(stripInterface->role(), QAccessible::StatusBar);
    // The field, which has the keys, says what it is.
    EXPECT_EQ(Reading(window().playfield()).toStdString(), "Bojiště");
}

TEST_F(StripAccessibility, ChangesAreSignalledAndAnnouncedStatusFirst) {
    EXPECT_EQ(SeenEvents::announcements(), "Nová hra, Jeden hráč, Hraje červený tank, " + SituationOf(game()) +
                                               ", Skóre červeného 0, Skóre modrého 0, Úhel 60, doprava, Síla 400")
        << "the opening window says the whole strip";

    // Space fires: the status label's new text is signalled, and said.
    SeenEvents::events().clear();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(window().playfield(), &space);
    ASSERT_EQ(game().lblStat.Caption, "Vystřeleno");
    EXPECT_TRUE(SeenEvents::sawAbout(QAccessible::NameChanged, window().statusLabel()));
    EXPECT_EQ(SeenEvents::announcements(), "Vystřeleno");
    window().wakeTimer().stop();

    // What the core changes at once is said at once, whose turn or what happened first.
    struct Change {
        std::vector<std::pair<Label*, std::string>> texts;
        std::string said;
    };
    const std::vector<Change> changes{
        {{{&game().lblRedScore, "1"}}, "Skóre červeného 1"},
        {{{&game().lblAng, "61"}}, "Úhel 61"},
        {{{&game().lblPow, "450"}, {&game().lblBlueScore, "2"}, {&game().lblStat, "Stiskněte mezerník"}},
         "Stiskněte mezerník, Skóre modrého 2, Síla 450"},
    };
    for (const Change& change : changes) {
        SeenEvents::events().clear();
        for (const auto& [label, text] : change.texts) label->Caption = text;
        window().advance();
        EXPECT_EQ(SeenEvents::announcements(), change.said);
        for (const auto& [label, text] : change.texts)
            EXPECT_TRUE(SeenEvents::sawAbout(QAccessible::NameChanged, window().labelOf(*label))) << text;
    }
    EXPECT_EQ(Reading(window().labelOf(game().lblBlueScore)).toStdString(), "Skóre modrého 2");

    SeenEvents::events().clear();
    window().advance();
    EXPECT_EQ(SeenEvents::announcements(), "") << "nothing changed, nothing said";

    // Back from another window, the player hears the whole strip again, though nothing changed
    // (no situation: the shell is still in the air).
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(&window(), &activated);
    EXPECT_EQ(SeenEvents::announcements(),
              "Stiskněte mezerník, Skóre červeného 1, Skóre modrého 2, Úhel 61, doprava, Síla 450");
}

// A moment that is no part of the view (the opponent joined, the connection went) is said
// at once while the window is the active one; said while another is, it comes first when the
// window is active again, before the strip.
TEST_F(StripAccessibility, AMomentOutsideTheViewIsSaidNowOrFirstOnReturn) {
    SeenEvents::events().clear();
    window().say("Soupeř se připojil.");
    EXPECT_EQ(SeenEvents::announcements(), "Soupeř se připojil.");

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isActiveWindow(); }));
    SeenEvents::events().clear();
    window().say("Spojení se soupeřem se přerušilo.");
    EXPECT_EQ(SeenEvents::announcements(), "");
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().isActiveWindow(); }));
    EXPECT_TRUE(
        QString::fromStdString(SeenEvents::announcements()).startsWith("Spojení se soupeřem se přerušilo., Hraje"))
        << SeenEvents::announcements();
}

// A two-player game over a flat field (ground from row 300, red at x 150 and blue at x 450):
// each thing a player must hear reaches a notification, in the order it happened.
TEST_F(StripAccessibility, WhereTheOtherTankIsAndWhereEachShellFellAreSaidInOrder) {
    auto say = [this](auto&& handler) {
        SeenEvents::events().clear();
        window().enter(handler);
        return SeenEvents::announcements();
    };
    Game& g = game();
    const std::string newGame = say([&] { g.mnuMulti_Click(); });
    EXPECT_EQ(newGame, "Nová hra, Dva hráči, Hraje červený tank, " + SituationOf(g) +
                           ", Skóre červeného 0, Skóre modrého 0, Úhel 60, doprava, Síla 400")
        << "a new game, then the whole strip";
    g.BlueAim = {-45, 500};
    g.pctField.SetBackColor(kSkyCyan);
    g.pctField.Box(0, 300, Game::kFieldWidth - 1, Game::kFieldHeight - 1, kGroundGreen);
    g.TankRed.Move(150, 294);
    g.TankBlue.Move(450, 274);
    // A shell dropped from just above the ground at x, ticked by hand until it lands.
    auto drop = [&](double x) {
        return say([&] {
            g.Fire();
            window().wakeTimer().stop();
            g.ShotX = x * 15;
            g.ShotY = 290 * 15;
            g.ShotSpeed = {0, 0};
            while (g.Flying != kFalse) g.tmTimer_Timer();
        });
    };
    const std::string blueAim = "Úhel 45, doleva, Síla 500";
    const std::string redAim = "Úhel 60, doprava, Síla 400";
    EXPECT_EQ(drop(338),
              "Dopad 120 bodů vlevo od modrého tanku, Hraje modrý tank, "
              "Červený tank je 300 bodů vlevo a 20 bodů níž, " +
                  blueAim);
    EXPECT_EQ(drop(61),
              "Dopad 97 bodů vlevo od červeného tanku, Hraje červený tank, "
              "Modrý tank je 300 bodů vpravo a 20 bodů výš, " +
                  redAim);
    EXPECT_EQ(say([&] { g.Fire(); }), "Vystřeleno");
    EXPECT_EQ(say([&] { g.mnuPause_Click(); }), "Pauza");
    EXPECT_EQ(say([&] { g.mnuPause_Click(); }), "Let pokračuje");
    EXPECT_EQ(say([&] { g.mnuPause_Click(); }), "Pauza") << "the same words, said again";
    say([&] { g.mnuPause_Click(); });
    window().wakeTimer().stop();
    g.ShotX = 338 * 15;
    g.ShotY = 290 * 15;
    g.ShotSpeed = {0, 0};
    EXPECT_EQ(say([&] {
                  while (g.Flying != kFalse) g.tmTimer_Timer();
              }),
              "Dopad 120 bodů vlevo od modrého tanku, Hraje modrý tank, "
              "Červený tank je 300 bodů vlevo a 20 bodů níž, " +
                  blueAim)
        << "the same landing as before, said again";
    EXPECT_EQ(say([&] { g.scrAngle.Set(-g.scrAngle.Value()); }), "doprava") << "the lean alone changed";
    EXPECT_EQ(say([&] { g.scrAngle.Set(0); }), "Úhel 90");
    // Two shells in a row out over the left edge, one from each side: the same words, said twice.
    const std::string leftTheField = "Střela vyletěla z bojiště vlevo, ";
    for (int shell = 0; shell < 2; ++shell) {
        const std::string said = say([&] {
            g.Fire();
            window().wakeTimer().stop();
            g.ShotX = 5 * 15;
            g.ShotY = 100 * 15;
            g.ShotSpeed = {-200, 0};
            while (g.Flying != kFalse) g.tmTimer_Timer();
        });
        EXPECT_EQ(said.substr(0, leftTheField.size()), leftTheField) << "shell " << shell;
    }
}

TEST_F(StripAccessibility, TwoAnnouncementsInARowAreBothThereToRead) {
    SeenEvents::events().clear();
    game().lblAng.Caption = "61";
    window().advance();
    game().lblAng.Caption = "62";
    window().advance();
    std::vector<QObject*> shown;
    for (const SeenEvents::Event& e : SeenEvents::events())
        if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification) shown.push_back(e.object);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_NE(shown[0], shown[1]) << "the second announcement took the first one's words";
    // A reader that comes to the first event only now still reads the first words.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown[0])->text(QAccessible::Name), "Úhel 61");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown[1])->text(QAccessible::Name), "Úhel 62");
}

// The window's picture with the notifications as they are, and with them hidden: what is
// said must never show.
TEST_F(StripAccessibility, WhatIsSaidLeavesEveryPixelAsItWas) {
    std::vector<QWidget*> notifications;
    for (QWidget* w : window().findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface != nullptr && iface->role() == QAccessible::Notification) notifications.push_back(w);
    }
    ASSERT_EQ(notifications.size(), 2u);
    auto expectUnseen = [&](const char* when) {
        const QImage said = window().grab().toImage();
        std::vector<bool> visible;
        for (QWidget* w : notifications) {
            EXPECT_EQ(w->size(), QSize(0, 0)) << when;
            visible.push_back(w->isVisible());
            w->hide();
        }
        EXPECT_TRUE(said == window().grab().toImage()) << when;
        for (std::size_t i = 0; i < notifications.size(); ++i) notifications[i]->setVisible(visible[i]);
    };
    expectUnseen("the opening strip");
    window().enter([this] { game().mnuMulti_Click(); });
    expectUnseen("a new game");
    window().enter([this] {
        game().Fire();
        game().mnuPause_Click();
    });
    expectUnseen("a paused shot");
    window().enter([this] {
        game().mnuPause_Click();
        while (game().Flying != kFalse) game().tmTimer_Timer();
    });
    expectUnseen("where it fell");
}

// Role and name of every object under `root`, as a screen reader walks the tree.
QStringList Tree(QAccessibleInterface* root) {
    QStringList lines;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) continue;
        QString line = QString::number(child->role(), 16) + " " + child->text(QAccessible::Name);
        if (QAccessibleValueInterface* value = child->valueInterface())
            line += " = " + value->currentValue().toString();
        lines << line;
        lines << Tree(child);
    }
    return lines;
}

TEST(DialogAccessibility, EveryControlReadsWhole) {
    GameStuff settings;
    settings.Speed = 10;
    SetupDialog dialog(settings);
    dialog.Form_Load();
    ui::SetupDialogWindow window(dialog, nullptr);
    const QStringList tree = Tree(QAccessible::queryAccessibleInterface(&window));

    auto line = [](QAccessible::Role role, const QString& name) { return QString::number(role, 16) + " " + name; };
    const QStringList expected{
        line(QAccessible::Grouping, "Rychlost střely"),
        line(QAccessible::ScrollBar, "Rychlost střely") + " = 10",
        line(QAccessible::StaticText, "rychle"),
        line(QAccessible::StaticText, "10"),
        line(QAccessible::StaticText, "pomalu"),
        line(QAccessible::Grouping, "Ostatní"),
        line(QAccessible::CheckBox,
             "Při zalétnutí střely za okraj obrazovky přenést tuto střelu na druhý okraj obrazovky"),
        line(QAccessible::CheckBox, "Automaticky odstartovat další hru"),
        line(QAccessible::Button, "OK"),
        line(QAccessible::Button, "Storno"),
    };
    for (const QString& control : expected) EXPECT_TRUE(tree.contains(control)) << control.toStdString();
}

TEST(BoxAccessibility, TheBoxGivesItsTitleAndItsPlainLines) {
    QString name, description;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            name = iface->text(QAccessible::Name);
            description = iface->text(QAccessible::Description);
            box->accept();
        }
    });
    ui::QtMessageBoxes boxes([]() -> QWidget* { return nullptr; });
    boxes.Show("Doleva, Doprava\tzměna úhlu\nMezerník\tvystřelení", MessageStyle::OkOnly, "Ovládání hry");
    EXPECT_EQ(name, "Ovládání hry");
    EXPECT_EQ(description, "Doleva, Doprava\tzměna úhlu\nMezerník\tvystřelení");
}

}  // namespace
}  // namespace dunivo::test
