// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app.h"
#include "platform/settings_store.h"
#include "private_config.h"
#include "window/setup_dialog_window.h"

namespace dunivo::test {
namespace {

using ui::App;
using ui::QtSettingsStore;
using ui::SetupDialogWindow;

// The per-user store in a folder of its own, so no test touches the user's settings.
class RealSettingsStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString file() const { return home_.path() + "/Dunivo/Dunivo.conf"; }
    // A file that is missing or can't be opened reads as empty, so comparing with the expected
    // text fails in that case too.
    QByteArray contents() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed assertion here ends only this helper, not the test that called it. The text
    // replaces the whole file and is flushed when f goes out of scope.
    void write(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(home_.path() + "/Dunivo"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Opens the settings dialog through its command and lets `work` do what a user would.
    static void WorkSetupDialog(App& app, const std::function<void(SetupDialogWindow&)>& work) {
        bool found = false;
        QObject scope;  // cancels the work if the dialog never shows
        // Queued before the command runs, because found is checked as soon as enter returns: the
        // work has to happen while that call is still busy with the dialog. The dialog is made
        // inside the call, so it is looked up among the visible top-level windows.
        QTimer::singleShot(0, &scope, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<SetupDialogWindow*>(widget);
                if (dialog == nullptr || !dialog->isVisible()) continue;
                found = true;
                work(*dialog);
                // The work may close the dialog, so the list of widgets is not walked any further.
                return;
            }
        });
        app.window().enter([&] { app.game().mnuSetup_Click(); });
        EXPECT_TRUE(found);
    }
    // The Pong box has no text of its own, as its caption is a separate label. With pong true the
    // first box without text matches, with false the first box that has one.
    static QCheckBox* Box(SetupDialogWindow& dialog, bool pong) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text().isEmpty() == pong) return box;
        return nullptr;
    }
    // Gives null when no button has exactly this text; the callers click the result without
    // checking it.
    static QPushButton* Button(SetupDialogWindow& dialog, const QString& text) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }

    const PrivateConfig& home() const { return home_; }

private:
    PrivateConfig home_;
};

TEST_F(RealSettingsStore, OkStoresAndTheNextStartLoadsThem) {
    {
        // This App lives in a block of its own, so it is gone before the second one starts and the
        // values have to come back through the store.
        App app;
        app.start();
        ASSERT_EQ(app.game().Speed, 10) << "an empty store gives the defaults";
        WorkSetupDialog(app, [](SetupDialogWindow& dialog) {
            dialog.findChild<QScrollBar*>()->setValue(42);
            Box(dialog, true)->click();
            Box(dialog, false)->click();
            Button(dialog, "OK")->click();
        });
        // OK also changes the running game: its timer takes the new speed at once.
        EXPECT_EQ(app.game().tmTimer.Interval, 42);
    }
    // In a new section the keys stand in alphabetical order, whatever order they were set in.
    EXPECT_EQ(contents(), "[Settings]\nNext=1\nPong=1\nSpeed=42\n");

    App next;
    next.start();
    EXPECT_EQ(next.game().Speed, 42);
    EXPECT_EQ(next.game().Pong, 1);
    EXPECT_EQ(next.game().AutoNext, 1);
    EXPECT_EQ(next.game().tmTimer.Interval, 42);
}

TEST_F(RealSettingsStore, StornoStillWritesTheValues) {
    // With no file beforehand, the text found at the end must come from this dialog.
    ASSERT_FALSE(QFile::exists(file()));
    App app;
    app.start();
    WorkSetupDialog(app, [](SetupDialogWindow& dialog) {
        dialog.findChild<QScrollBar*>()->setValue(99);
        Box(dialog, true)->click();
        Button(dialog, "Storno")->click();
    });
    // What is written are the values from before the dialog: the 99 on the bar and the ticked box
    // are dropped, and the defaults 10, 0 and 0 are stored.
    EXPECT_EQ(contents(), "[Settings]\nNext=0\nPong=0\nSpeed=10\n");
}

TEST_F(RealSettingsStore, HandEditedValuesLoadAsBytesOrDefaults) {
    struct Case {
        QByteArray speedLine;
        int speed;
    };
    // A quoted " 7" loads as 7 despite its space. Trailing letters, zero and a comma list each
    // fall back to the default 10.
    for (const Case& c : {Case{"Speed=150", 150}, Case{"Speed=\" 7\"", 7}, Case{"Speed=7x", 10}, Case{"Speed=0", 10},
                          Case{"Speed=1, 2", 10}}) {
        // Next and Pong are set to 1, which is not their default, to show that a bad Speed leaves
        // its neighbours alone.
        write("[Settings]\nNext=1\nPong=1\n" + c.speedLine + "\n");
        App app;
        app.start();
        EXPECT_EQ(app.game().Speed, c.speed) << c.speedLine.toStdString();
        EXPECT_EQ(app.game().Pong, 1);
        EXPECT_EQ(app.game().AutoNext, 1);
    }
}

const SettingValues kSaved{{"Pong", "1"}, {"Speed", "42"}, {"Next", "0"}};

// A save changes the three keys where they stand and keeps whatever else a user put in the
// file; a text that QSettings would read otherwise than the lines look gives way to the three.
TEST_F(RealSettingsStore, ASaveSetsTheThreeAndKeepsTheRestOfTheFile) {
    struct Case {
        const char* name;
        QByteArray before, after;
    };
    // With the section twice, the first Pong is changed and its duplicate dropped, the missing
    // Next goes to the end of the first section, and Speed changes where it stands in the second.
    // With the open quote, the whole text goes, the Notes group included.
    const std::vector<Case> cases{
        {"no file yet", {}, "[Settings]\nNext=0\nPong=1\nSpeed=42\n"},
        {"in place, in the order written", "[Settings]\nSpeed=33\nPong=0\nNext=1\n",
         "[Settings]\nSpeed=42\nPong=1\nNext=0\n"},
        {"other groups and a missing key",
         "[General]\nname=x\n\n[Settings]\nPong=0\n\n[Other]\nlist=\"a, b\"\nPong=7\n",
         "[General]\nname=x\n\n[Settings]\nPong=1\nNext=0\nSpeed=42\n\n[Other]\nlist=\"a, b\"\nPong=7\n"},
        {"one byte", "x", "x\n\n[Settings]\nNext=0\nPong=1\nSpeed=42\n"},
        {"no section yet and no last line break", "[Other]\nk=v",
         "[Other]\nk=v\n\n[Settings]\nNext=0\nPong=1\nSpeed=42\n"},
        {"a key twice and the section twice", "[Settings]\nPong=0\nPong=0\n[Settings]\n Speed = 9\n",
         "[Settings]\nPong=1\nNext=0\n[Settings]\nSpeed=42\n"},
        {"a quote left open above", "[Notes]\ntext=\"open\n[Settings]\nPong=0\n",
         "[Settings]\nNext=0\nPong=1\nSpeed=42\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        // A null text stands for no file at all, which is why the previous case's file is removed
        // first.
        if (!c.before.isNull()) write(c.before);
        QtSettingsStore store;
        store.SaveSettings("Dunivo", "Settings", kSaved);
        EXPECT_EQ(contents().toStdString(), c.after.toStdString());
        // Hidden files are listed too, so a leftover whose name starts with a dot is also noticed.
        EXPECT_EQ(QDir(home().path() + "/Dunivo").entryList(QDir::Files | QDir::Hidden).join(' '), "Dunivo.conf")
            << "a temporary or the lock is left";
    }
}

// A new file and the folders made for it are the user's to change; a file that was there keeps
// the permissions it had.
TEST_F(RealSettingsStore, ANewFileIsReadableByAllItsFolderOnlyByTheUser) {
    // Keeps only the permission bits of the mode. A path that can't be read gives 0, which matches
    // none of the expected values.
    auto mode = [](const QString& path) {
        struct stat s {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0U;
    };
    QtSettingsStore store;
    store.SaveSettings("Dunivo", "Settings", kSaved);
    EXPECT_EQ(mode(file()), 0644U);
    EXPECT_EQ(mode(home().path() + "/Dunivo"), 0700U);
    // 0600 differs from the 0644 of a new file, so a save that reset the permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0600), 0);
    store.SaveSettings("Dunivo", "Settings", kSaved);
    EXPECT_EQ(mode(file()), 0600U);
}

// A save that has to wait for the lock makes its text afresh from what the holder left, so
// that the holder's other keys survive.
TEST_F(RealSettingsStore, ASaveWaitingForTheLockTakesInWhatTheHolderWrote) {
    write("[Settings]\nPong=0\n");
    QLockFile held(file() + ".lock");
    ASSERT_TRUE(held.tryLock());
    // From here to the join nothing may leave the test early: destroying a thread that is still
    // joinable ends the whole process.
    std::thread saving([] { QtSettingsStore().SaveSettings("Dunivo", "Settings", kSaved); });
    // The waiting save's new file beside the old one, made from the old text.
    QDeadlineTimer deadline(2000);
    // The pattern matches the lock file as well, so that is left out. A size above zero means text
    // is already in the new file, so it was made before the holder's write below.
    auto madeBeside = [&] {
        for (const QFileInfo& f : QDir(home().path() + "/Dunivo").entryInfoList({"Dunivo.conf.*"}, QDir::Files))
            if (f.suffix() != "lock" && f.size() > 0) return true;
        return false;
    };
    while (!madeBeside() && !deadline.hasExpired()) QThread::msleep(1);
    // Written while the lock is still held. A save that used the text it had already made would
    // lose the Holder group.
    write("[Settings]\nPong=0\n[Holder]\nkept=1\n");
    held.unlock();
    saving.join();
    EXPECT_EQ(contents(), "[Settings]\nPong=1\nNext=0\nSpeed=42\n[Holder]\nkept=1\n");
}

// Where the settings live, as the environment of a desktop session gives it. HOME, when unset
// or empty, is the user's home in the password database.
TEST(SettingsPlace, FollowsTheXdgRulesAndTheHomeFolder) {
    struct Variable {
        const char* name;
        bool had;
        QByteArray value;
    };
    // The environment belongs to the whole process, so both variables are put back at the end. had
    // tells a variable that was unset from one that was set but empty.
    std::vector<Variable> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
        saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    const passwd* user = ::getpwuid(::getuid());
    // Without an entry in the database this stays empty, and the cases that rely on it then expect
    // an empty path.
    const QString database = user != nullptr ? QFile::decodeName(user->pw_dir) : QString();
    const QString fromDatabase = database.isEmpty() ? QString() : database + "/.config/Dunivo/Dunivo.conf";

    struct Case {
        // No value means the variable is unset, which is a different case from an empty text.
        std::optional<QByteArray> config, home;
        QString file;
    };
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of .config in the home folder.
    // An absolute one is enough by itself, as the last case shows with HOME unset.
    const std::vector<Case> cases{
        {"/abs/conf", "/home/u", "/abs/conf/Dunivo/Dunivo.conf"},
        {"rel/conf", "/home/u", "/home/u/.config/Dunivo/Dunivo.conf"},
        {"", "/home/u", "/home/u/.config/Dunivo/Dunivo.conf"},
        {std::nullopt, "/home/u", "/home/u/.config/Dunivo/Dunivo.conf"},
        {std::nullopt, "", fromDatabase},
        {std::nullopt, std::nullopt, fromDatabase},
        {"rel", std::nullopt, fromDatabase},
        {"/abs", std::nullopt, "/abs/Dunivo/Dunivo.conf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_CONFIG_HOME=" + c.config.value_or("(unset)").toStdString() +
                     " HOME=" + c.home.value_or("(unset)").toStdString());
        for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", c.config}, std::pair{"HOME", c.home}}) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        // A check that lets the test go on, so the variables are restored even after a mismatch.
        EXPECT_EQ(QtSettingsStore::File("Dunivo").toStdString(), c.file.toStdString());
    }
    for (const Variable& v : saved) {
        if (v.had)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
}

}  // namespace
}  // namespace dunivo::test
