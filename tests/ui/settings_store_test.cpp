// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <functional>

#include "app.h"
#include "private_config.h"
#include "setup_dialog_window.h"

namespace dunivo::test {
namespace {

using ui::App;
using ui::SetupDialogWindow;

// The per-user store in a folder of its own, so no test touches the user's settings.
class RealSettingsStore : public ::testing::Test {
protected:
    // Checked here and not in the test bodies: a fatal failure in SetUp() keeps the body from
    // running, so no App starts without its private folder.
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString file() const { return home_.path() + "/Dunivo/Dunivo.conf"; }
    // A file that is missing or cannot be opened reads as empty, so a comparison with the expected
    // text fails instead of crashing.
    QByteArray contents() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(home_.path() + "/Dunivo"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text reaches the disk when `f` is closed on return, before the caller starts an App
        // that reads it.
        f.write(text);
    }

    // Opens the settings dialog through its command and lets `work` do what a user would.
    static void WorkSetupDialog(App& app, const std::function<void(SetupDialogWindow&)>& work) {
        bool found = false;
        QObject scope;  // cancels the work if the dialog never shows
        // Queued before the command below, which holds control while the dialog is open; the
        // dialog's own event loop then fires the timer. `work` must end by pressing a button that
        // closes the dialog, or the command would not come back.
        QTimer::singleShot(0, &scope, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<SetupDialogWindow*>(widget);
                if (dialog == nullptr || !dialog->isVisible()) continue;
                found = true;
                work(*dialog);
                return;
            }
        });
        app.window().enter([&] { app.game().mnuSetup_Click(); });
        EXPECT_TRUE(found);
    }
    // The two boxes are told apart by their text alone: the Pong box has none, so `pong` true
    // picks the box with an empty text and false the one with a label.
    static QCheckBox* Box(SetupDialogWindow& dialog, bool pong) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text().isEmpty() == pong) return box;
        return nullptr;
    }
    static QPushButton* Button(SetupDialogWindow& dialog, const QString& text) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }

private:
    // As a fixture member it exists before any App in a test body and outlives them all.
    PrivateConfig home_;
};

TEST_F(RealSettingsStore, OkStoresAndTheNextStartLoadsThem) {
    {
        App app;
        app.start();
        ASSERT_EQ(app.game().Speed, 10) << "an empty store gives the defaults";
        WorkSetupDialog(app, [](SetupDialogWindow& dialog) {
            dialog.findChild<QScrollBar*>()->setValue(42);
            // A click toggles, so both boxes go from their default 0 to 1.
            Box(dialog, true)->click();
            Box(dialog, false)->click();
            Button(dialog, "OK")->click();
        });
        EXPECT_EQ(app.game().tmTimer.Interval, 42);
    }
    // The whole file is compared, with its keys in sorted order, so an extra or missing key fails
    // too. The first App has ended by now, and the next one has to find its values here.
    EXPECT_EQ(contents(), "[Settings]\nNext=1\nPong=1\nSpeed=42\n");

    App next;
    next.start();
    EXPECT_EQ(next.game().Speed, 42);
    EXPECT_EQ(next.game().Pong, 1);
    EXPECT_EQ(next.game().AutoNext, 1);
    EXPECT_EQ(next.game().tmTimer.Interval, 42);
}

TEST_F(RealSettingsStore, StornoStillWritesTheValues) {
    ASSERT_FALSE(QFile::exists(file()));
    App app;
    app.start();
    WorkSetupDialog(app, [](SetupDialogWindow& dialog) {
        dialog.findChild<QScrollBar*>()->setValue(99);
        Box(dialog, true)->click();
        Button(dialog, "Storno")->click();
    });
    // The moved bar (99) and the ticked box are dropped: what is written are the values from
    // before the dialog, here the defaults. The App is still alive, so the file must be complete
    // without waiting for its end.
    EXPECT_EQ(contents(), "[Settings]\nNext=0\nPong=0\nSpeed=10\n");
}

TEST_F(RealSettingsStore, HandEditedValuesLoadAsBytesOrDefaults) {
    struct Case {
        QByteArray speedLine;
        int speed;
    };
    // 150 is above 127, so it would not survive a signed byte. The quotes keep the space before
    // the 7, which QSettings would otherwise strip. An unquoted comma makes QSettings return a
    // list and not a single text, and that falls back to 10, as do trailing letters and zero.
    for (const Case& c : {Case{"Speed=150", 150}, Case{"Speed=\" 7\"", 7}, Case{"Speed=7x", 10}, Case{"Speed=0", 10},
                          Case{"Speed=1, 2", 10}}) {
        write("[Settings]\nNext=1\nPong=1\n" + c.speedLine + "\n");
        App app;
        app.start();
        EXPECT_EQ(app.game().Speed, c.speed) << c.speedLine.toStdString();
        // Next and Pong are 1 in each round, unlike their defaults, so a bad speed must not reset
        // its neighbours.
        EXPECT_EQ(app.game().Pong, 1);
        EXPECT_EQ(app.game().AutoNext, 1);
    }
}

}  // namespace
}  // namespace dunivo::test
