// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "child_process.h"
#include "window/setup_dialog_window.h"

// Whatever lies where the settings belong, the game starts and plays, a save that fails is
// reported once on standard error, and what was there stays whole. The store looks up its
// place in the environment, so each case runs in a child process with an environment of its
// own, which also shows what reaches standard error and that nothing hangs.
namespace dunivo::test {
namespace {

using ui::App;
using ui::SetupDialogWindow;

// Cases that want a variable absent insert this value. An empty string would not do, since an
// empty XDG_CONFIG_HOME is a case of its own.
constexpr const char* kUnset = "\x01";
// Check counts this text in the child's standard error, so it has to stay a part of the real
// message that does not vary from one failure to another.
constexpr const char* kReport = "dunivo: cannot save the settings";
// Compared with the line that PlayAndSaveTwice prints after "loaded ", so the names, their order
// and the spacing must match its printf.
constexpr const char* kDefaults = "Pong=0 Speed=10 Next=0";
// The values of HandWrittenText in the printf's order. Each differs from kDefaults, so a file that
// was not read cannot pass for one that was.
constexpr const char* kHandWritten = "Pong=1 Speed=33 Next=1";
// What the child's two saves leave in a store that works.
constexpr const char* kSaved = "Pong=1 Speed=78 Next=1";

// The child: a start, a shot with a tick, and two saves through the settings dialog.
void PlayAndSaveTwice() {
    App app;
    app.start();
    Game& g = app.game();
    std::printf("loaded Pong=%d Speed=%d Next=%d\n", g.Pong, g.Speed, g.AutoNext);
    // Text still in the buffer would be lost if the child were killed later, and the transcript of
    // a hung run would lack the loaded values.
    std::fflush(stdout);
    EXPECT_TRUE(g.StatusIs(phase::kRedPlays));

    app.window().enter([&] { g.Form_KeyDown(vk::Space, 0); });
    EXPECT_EQ(g.Flying, kTrue);
    const double y = g.ShotY;
    // The tick is called directly, so the check does not depend on when the event loop would run
    // the timer.
    app.window().enter([&] { g.tmTimer_Timer(); });
    EXPECT_NE(g.ShotY, y) << "no tick ran";

    // Two different speeds make two saves, each with something new to store. In a failing case
    // both fail, which is how Check can see that the report comes only once.
    for (int speed : {77, 78}) {
        bool found = false;
        // The context object of the timer below: if no event loop ran it in this round, it goes
        // with `scope` and cannot touch `found` after its life has ended.
        QObject scope;
        // Queued before the dialog opens, because mnuSetup_Click returns only when the dialog is
        // closed. The dialog's own event loop runs this, and the click on OK lets the call return.
        QTimer::singleShot(0, &scope, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<SetupDialogWindow*>(widget);
                // The list of top-level widgets also holds hidden ones, so only a dialog that is
                // on the screen counts.
                if (dialog == nullptr || !dialog->isVisible()) continue;
                found = true;
                dialog->findChild<QScrollBar*>()->setValue(speed);
                // Ticking every box gives the Pong=1 and Next=1 of kSaved, whatever was loaded.
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) box->setChecked(true);
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "OK") button->click();
            }
        });
        app.window().enter([&] { g.mnuSetup_Click(); });
        EXPECT_TRUE(found);
        // Holds in the failing cases too: a setting that cannot be stored still applies to the
        // running game.
        EXPECT_EQ(g.Speed, speed) << "the game lost the new setting";
    }
    EXPECT_FALSE(g.Ended());
}

QByteArray HandWrittenText() { return "[Settings]\nSpeed=33\nPong=1\nNext=1\n"; }

QByteArray Garbage() {
    QByteArray bytes;
    // The same bytes in every run, so a failure repeats: 7, 158, 53 and so on. As 151 is odd, 256
    // steps in a row give each byte value once, and 600 steps give each at least twice, zero bytes
    // and line ends included.
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 151 + 7) % 256);
    return bytes + "\n[Settings\n=\n\\\n\0\xff";
}

// A live lock as QLockFile writes it: the holder's process, program and host.
QByteArray ForeignLock() { return "4242\ndunivo\nanother-machine\n"; }

// Makes the folders above the file first. Their failure needs no check of its own, since the open
// then fails and the result is false. A short write also gives false.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a text of its own, so that it is not mistaken for an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The three values as the store's file holds them, or what stands there instead.
std::string StoredValues(const QString& path) {
    // QSettings reads a missing file as an empty store without complaint, so this is asked first.
    // A folder, pipe or device at the path also ends here.
    if (!QFileInfo(path).isFile()) return "(no file)";
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup("Settings");
    // A key that is missing leaves its place empty: a file with only Speed=78 gives "Pong=
    // Speed=78 Next=", which does not equal kSaved.
    return ("Pong=" + settings.value("Pong").toString() + " Speed=" + settings.value("Speed").toString() +
            " Next=" + settings.value("Next").toString())
        .toStdString();
}

// One fault: `make` lays it out in a fresh folder and adds to the child's environment (whose
// HOME is that folder), `loads` is what the game starts with, `reason` what the one report
// says when the saves fail (none when they work), and `after` checks what is left.
// `inChild` runs in the child before it starts.
struct Fault {
    // Shown in the trace of a failure. The first test also picks out the device and disk cases by
    // this text, so renaming those means changing the comparisons there.
    const char* name;
    std::function<void(const QString& dir, QProcessEnvironment& env)> make;
    const char* loads;
    // Only a pointer is kept, so a text built at run time must outlive the Fault; see
    // `unmadeHome`.
    const char* reason;
    std::function<void(const QString& dir)> after;
    // Most cases leave this out, and Check tests for an empty function before calling it.
    std::function<void()> inChild = {};
};

// Compares whole contents, not values, so a rewrite that keeps the settings but alters a byte is
// noticed.
void ExpectUnchanged(const QString& path, const QByteArray& bytes) {
    EXPECT_EQ(ReadFile(path).toStdString(), bytes.toStdString()) << path.toStdString() << " changed";
}

void ExpectSavedAt(const QString& path) { EXPECT_EQ(StoredValues(path), kSaved) << path.toStdString(); }

// Runs the child for one fault and checks it. `asUser` runs the child without root's rights.
void Check(const Fault& fault, const std::function<void()>& asUser = {}, const QString& program = {}) {
    SCOPED_TRACE(fault.name);
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path();
    QProcessEnvironment env;
    env.insert("HOME", dir);
    env.insert("LC_ALL", "C");  // the system's reasons in English
    // Comes after the defaults above, so that a case can replace HOME.
    fault.make(dir, env);
    // The child runs the same test and finds "play" in ChildRole(), which sends it to
    // PlayAndSaveTwice instead of into the table of faults.
    ChildProcess child("play", env);
    if (!program.isEmpty()) child.setProgram(program);
    child.setWorkingDirectory(dir);
    // `inChild` goes first, while the child still has the rights it was started with. Both
    // functions are held by value in the hook.
    child.beforeExec([asUser, inChild = fault.inChild] {
        if (inChild) inChild();
        if (asUser) asUser();
    });
    ASSERT_TRUE(child.start());
    ASSERT_TRUE(child.finish(10000)) << "the game hung\n" << child.transcript();
    // The expectations in PlayAndSaveTwice are checked in the child, so the parent learns of a
    // failed one through the exit code.
    EXPECT_TRUE(child.exitedWithZero()) << child.transcript();
    EXPECT_TRUE(child.out().contains(QByteArray("loaded ") + fault.loads)) << child.transcript();
    // The name of the settings file with six word characters after it: "Dunivo.conf.a1B2c3"
    // matches, while "Dunivo.conf.lock" has only four and may stay.
    static const QRegularExpression temporary(R"(^Dunivo\.conf\.\w{6}$)");
    // QDir::Hidden is needed to reach the cases that keep their settings under .config.
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_FALSE(temporary.match(it.nextFileInfo().fileName()).hasMatch())
            << "left behind: " << it.filePath().toStdString();
    // Both saves fail in a case with a reason, yet the count must be 1. Where they work it must be
    // 0.
    EXPECT_EQ(child.err().count(kReport), fault.reason ? 1 : 0) << child.transcript();
    if (fault.reason) {
        EXPECT_TRUE(child.err().contains(fault.reason)) << child.transcript();
    }
    // Last, but before `temp` goes out of scope and takes the folder with it.
    fault.after(dir);
}

// Making a device node takes root's rights (in a container, maybe not even those).
bool CanMakeDevices() {
    QTemporaryDir temp;
    const QByteArray node = QFile::encodeName(temp.path() + "/null");
    // Tries the call itself instead of asking for the user's id, which would not show whether a
    // container refuses it. The node goes with the temporary folder.
    return ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// A disk of a few pages, mounted at `at`, which is made; that takes root's rights, and a
// container may refuse them.
bool MountedSmallDisk(const QString& at) {
    // The mount does not end with the function or with the temporary folder, so whoever gets true
    // must unmount it.
    return QDir().mkpath(at) && ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=16k") == 0;
}

bool CanMountSmallDisks() {
    QTemporaryDir temp;
    if (!MountedSmallDisk(temp.path() + "/disk")) return false;
    // Unmounted before `temp` is removed, since a mount point in use cannot be deleted. A disk
    // that cannot be unmounted counts as a no, because the case has to do the same.
    return ::umount(QFile::encodeName(temp.path() + "/disk").constData()) == 0;
}

TEST(SettingsFaults, TheGamePlaysWhateverLiesWhereTheSettingsBelong) {
    if (ChildRole() == "play") return PlayAndSaveTwice();
    // For example, "/t" gives "/t/Dunivo/Dunivo.conf". The cases hold this by reference, so it
    // must live as long as they are used.
    auto conf = [](const QString& home) { return home + "/Dunivo/Dunivo.conf"; };
    const std::vector<Fault> faults{
        {"garbage in the file",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(conf(d), Garbage()));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kDefaults, nullptr, [&](const QString& d) { ExpectSavedAt(conf(d)); }},
        {"the folder is a file",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(d + "/Dunivo", "not a folder"));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kDefaults, "Not a directory", [&](const QString& d) { ExpectUnchanged(d + "/Dunivo", "not a folder"); }},
        {"the file is a folder",
         [&](const QString& d, QProcessEnvironment& env) {
             // WriteFile makes the folders above "inside", so Dunivo.conf itself becomes a folder,
             // and one with something in it that must survive.
             ASSERT_TRUE(WriteFile(conf(d) + "/inside", "kept"));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kDefaults, "Is a directory", [&](const QString& d) { ExpectUnchanged(conf(d) + "/inside", "kept"); }},
        {"the file is a named pipe",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(QDir().mkpath(d + "/Dunivo"));
             // Opening a pipe for reading blocks until someone opens it for writing. A store that
             // simply opened it would hang, and the time limit in Check would report that.
             ASSERT_EQ(::mkfifo(QFile::encodeName(conf(d)).constData(), 0644), 0);
             env.insert("XDG_CONFIG_HOME", d);
         },
         kDefaults, "it is not a regular file",
         [&](const QString& d) {
             // A save that moved a new file into place would leave a regular file here, so the
             // type of the entry is what is checked.
             struct stat s {};
             EXPECT_TRUE(::stat(QFile::encodeName(conf(d)).constData(), &s) == 0 && S_ISFIFO(s.st_mode));
         }},
        {"the file is a device",
         [&](const QString& d, QProcessEnvironment& env) {
             // A null device of its own: a store that wrote through to a device would, with root's
             // rights, replace the device node itself.
             ASSERT_TRUE(QDir().mkpath(d + "/Dunivo"));
             ASSERT_EQ(::mknod(QFile::encodeName(conf(d)).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
             env.insert("XDG_CONFIG_HOME", d);
         },
         kDefaults, "it is not a regular file",
         [&](const QString& d) {
             struct stat s {};
             EXPECT_TRUE(::stat(QFile::encodeName(conf(d)).constData(), &s) == 0 && S_ISCHR(s.st_mode));
         }},
        {"the lock is a folder",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
             // The lock cannot be made where a folder lies. The settings are still expected to
             // load, so only saving depends on the lock.
             ASSERT_TRUE(QDir().mkpath(conf(d) + ".lock"));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kHandWritten, "cannot take the lock", [&](const QString& d) { ExpectUnchanged(conf(d), HandWrittenText()); }},
        {"an unreadable lock was left behind",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
             // Unlike the folder above, this must not block saving: the content names no holder
             // that could still be running.
             ASSERT_TRUE(WriteFile(conf(d) + ".lock", Garbage()));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kHandWritten, nullptr, [&](const QString& d) { ExpectSavedAt(conf(d)); }},
        {"another game holds the lock and does not let go",
         [&, held = std::make_shared<std::unique_ptr<QLockFile>>()](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
             *held = std::make_unique<QLockFile>(conf(d) + ".lock");
             // The lock must be held after this function returns, while the child runs, so it is
             // kept in `held`; a local QLockFile would release it on the way out. The shared
             // pointer is there because std::function needs something it can copy.
             ASSERT_TRUE((*held)->tryLock());
             env.insert("XDG_CONFIG_HOME", d);
         },
         kHandWritten, "cannot take the lock", [&](const QString& d) { ExpectUnchanged(conf(d), HandWrittenText()); }},
        {"a game on another machine holds the lock",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
             // The host differs from this one, so whether process 4242 still runs cannot be found
             // out here. The lock must be respected and left in place.
             ASSERT_TRUE(WriteFile(conf(d) + ".lock", ForeignLock()));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kHandWritten, "cannot take the lock",
         [&](const QString& d) {
             ExpectUnchanged(conf(d), HandWrittenText());
             ExpectUnchanged(conf(d) + ".lock", ForeignLock());
         }},
        {"the config home does not exist",
         [&](const QString& d, QProcessEnvironment& env) { env.insert("XDG_CONFIG_HOME", d + "/not/yet"); }, kDefaults,
         nullptr, [&](const QString& d) { ExpectSavedAt(conf(d + "/not/yet")); }},
        {"the config home is a file",
         [&](const QString& d, QProcessEnvironment& env) {
             // The expected reason starts at "/config" because the folder before it has a new name
             // in each run.
             ASSERT_TRUE(WriteFile(d + "/config", "a file"));
             env.insert("XDG_CONFIG_HOME", d + "/config");
         },
         kDefaults, "/config/Dunivo: Not a directory",
         [&](const QString& d) { ExpectUnchanged(d + "/config", "a file"); }},
        {"the config home cannot be made, even by root",
         [&](const QString&, QProcessEnvironment& env) { env.insert("XDG_CONFIG_HOME", "/proc/self/dunivo"); },
         kDefaults, "cannot make the folder /proc/self/dunivo",
         [&](const QString&) { EXPECT_FALSE(QFileInfo::exists("/proc/self/dunivo")); }},
        {"the config home is empty",
         [&](const QString& d, QProcessEnvironment& env) {
             // Set but empty has to work like unset: the settings go to .config under HOME.
             env.insert("XDG_CONFIG_HOME", "");
             env.insert("HOME", d + "/home");
             ASSERT_TRUE(QDir().mkpath(d + "/home"));
         },
         kDefaults, nullptr, [&](const QString& d) { ExpectSavedAt(conf(d + "/home/.config")); }},
        {"no config home and no home folder yet",
         [&](const QString& d, QProcessEnvironment& env) {
             env.insert("XDG_CONFIG_HOME", kUnset);
             // This folder is not made here, unlike in the case before; the store has to make it
             // together with .config.
             env.insert("HOME", d + "/home");
         },
         kDefaults, nullptr, [&](const QString& d) { ExpectSavedAt(conf(d + "/home/.config")); }},
        {"no config home and the home is a file",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(WriteFile(d + "/home", "a file"));
             env.insert("XDG_CONFIG_HOME", kUnset);
             env.insert("HOME", d + "/home");
         },
         kDefaults, "/home/.config: Not a directory",
         [&](const QString& d) { ExpectUnchanged(d + "/home", "a file"); }},
        {"a relative config home, which the XDG rules ignore",
         [&](const QString& d, QProcessEnvironment& env) {
             // Taken literally, this would lead from the working folder, which Check sets to `d`,
             // to d/rel/conf. That is where the check below looks for a trace of it.
             env.insert("XDG_CONFIG_HOME", "rel/conf");
             env.insert("HOME", d + "/home");
         },
         kDefaults, nullptr,
         [&](const QString& d) {
             ExpectSavedAt(conf(d + "/home/.config"));
             EXPECT_FALSE(QFileInfo::exists(d + "/rel/conf/Dunivo")) << "the settings followed the working folder";
         }},
        {"a home that does not exist and cannot be made",
         [&](const QString&, QProcessEnvironment& env) {
             env.insert("XDG_CONFIG_HOME", kUnset);
             // Nobody can make a folder in /proc, root included, so the case gives the same result
             // for any user.
             env.insert("HOME", "/proc/self/nohome");
         },
         kDefaults, "cannot make the folder /proc/self/nohome", [&](const QString&) {}},
        {"files may grow no larger than a few bytes",
         [&](const QString& d, QProcessEnvironment& env) {
             // Written by the parent, which has no limit: 34 bytes, more than the 8 the child may
             // write to a file. Reading is not limited, so the values still load.
             ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
             env.insert("XDG_CONFIG_HOME", d);
         },
         kHandWritten, "File too large", [&](const QString& d) { ExpectUnchanged(conf(d), HandWrittenText()); },
         [] {
             // Between fork and exec: only system calls. Without the signal ignored, the write
             // that goes past the limit would kill the game.
             const rlimit limit{8, 8};
             // The limit and the ignored signal both outlast exec. With the signal ignored, the
             // write fails with an error the store can report. _exit leaves without running the
             // exit handlers copied from the parent.
             if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) ::_exit(126);
         }},
        {"the disk is full",
         [&](const QString& d, QProcessEnvironment& env) {
             ASSERT_TRUE(MountedSmallDisk(d + "/small"));
             // Before the filler, while there is still room. With pages of 4096 bytes the disk has
             // four, and this file takes one of them.
             ASSERT_TRUE(WriteFile(conf(d + "/small"), HandWrittenText()));
             QFile filler(d + "/small/filler");
             ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
             // The flush matters: QFile buffers, so a write alone could succeed with nothing on
             // the disk yet. The loop ends when the disk takes no more.
             while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
             }
             env.insert("XDG_CONFIG_HOME", d + "/small");
         },
         kHandWritten, "No space left on device",
         [&](const QString& d) {
             // Read before the unmount, which discards the contents. The unmount must follow here,
             // so that the temporary folder can be removed.
             ExpectUnchanged(conf(d + "/small"), HandWrittenText());
             ::umount(QFile::encodeName(d + "/small").constData());
         }},
    };
    for (const Fault& fault : faults) {
        const std::string name = fault.name;
        // Each probe runs only for the case that needs it, and where the system refuses, that case
        // is passed over and the others still run.
        if (name == "the file is a device" && !CanMakeDevices()) continue;
        if (name == "the disk is full" && !CanMountSmallDisks()) continue;
        Check(fault);
    }
}

// Whether an unprivileged user can run the program: root reads and writes whatever the
// permissions say, so the cases below drop root's rights in their child.
bool UnprivilegedCanRun(const QString& program) {
    // Running the file needs the execute bit for others on it and on each folder above it, where
    // the bit means passing through. For "/a/b/ui_tests" the loop looks at /a/b and then /a, and
    // stops at the root.
    QFileInfo info(program);
    if (!(info.permissions() & QFileDevice::ExeOther)) return false;
    for (QDir dir = info.dir(); !dir.isRoot(); dir.cdUp())
        if (!(QFileInfo(dir.path()).permissions() & QFileDevice::ExeOther)) return false;
    return true;
}

// Serves as the user and as the group, both in the child and for the owner of the files.
constexpr uid_t kNobody = 65534;

TEST(SettingsFaults, PermissionsTheUserLacksOnlyCostTheSave) {
    if (ChildRole() == "play") return PlayAndSaveTwice();
    // Stays empty when the tests do not run as root; the child then runs as the same user, whom
    // the permissions already bind.
    std::function<void()> asUser;
    QTemporaryDir elsewhere;  // for a copy of this program where the user can run it
    QString program;
    if (::geteuid() == 0) {
        constexpr QFile::Permissions kRunnable =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        if (!UnprivilegedCanRun(QCoreApplication::applicationFilePath())) {
            program = elsewhere.path() + "/ui_tests";
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
            // QTemporaryDir opens its folder to its owner only, so the folder has to be opened as
            // well as the copy.
            ASSERT_TRUE(QFile::setPermissions(elsewhere.path(), kRunnable) &&
                        QFile::setPermissions(program, kRunnable));
            if (!UnprivilegedCanRun(program))
                GTEST_SKIP() << "running as root, which ignores permissions, and neither the test binary nor a copy "
                                "in the temporary folder lies where an unprivileged user can run it";
        }
        // The order matters: once the user is changed, the right to change groups is gone. If a
        // step fails the child ends, because with root's rights left it would read and write
        // regardless of the permissions under test.
        asUser = [] {
            // Between fork and exec: only system calls.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        };
    }
    auto conf = [](const QString& home) { return home + "/Dunivo/Dunivo.conf"; };
    constexpr QFile::Permissions kFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner;
    auto laidOut = [&](const QString& d, QProcessEnvironment& env, QFile::Permissions file, QFile::Permissions folder) {
        // The file is written before the permissions are taken away, and the owner is changed
        // last.
        ASSERT_TRUE(WriteFile(conf(d), HandWrittenText()));
        ASSERT_TRUE(QFile::setPermissions(conf(d), file));
        ASSERT_TRUE(QFile::setPermissions(d + "/Dunivo", folder));
        if (::geteuid() == 0) {
            // The temporary folder itself is included: it belongs to root and is closed to others,
            // so the child could not even enter it.
            for (const QString& path : {d, d + "/Dunivo", conf(d)})
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        }
        env.insert("XDG_CONFIG_HOME", d);
    };
    // Whoever runs the tests can clear up after them again.
    auto checkedAndCleared = [&](const QString& d) {
        ExpectUnchanged(conf(d), HandWrittenText());
        // Deleting a file needs write permission on its folder, which the read-only case took
        // away.
        QFile::setPermissions(d + "/Dunivo", kFolder);
        QFile::setPermissions(conf(d), QFile::ReadOwner | QFile::WriteOwner);
    };
    // In the read-only case the folder can be written, so moving a new file over the old one would
    // work. The save must fail all the same: a file marked read-only is respected.
    std::vector<Fault> faults{
        {"the file cannot be read", [&](const QString& d, QProcessEnvironment& env) { laidOut(d, env, {}, kFolder); },
         kDefaults, "Permission denied", checkedAndCleared},
        {"the file is read-only",
         [&](const QString& d, QProcessEnvironment& env) { laidOut(d, env, QFile::ReadOwner, kFolder); }, kHandWritten,
         "Permission denied", checkedAndCleared},
        {"the folder is read-only",
         [&](const QString& d, QProcessEnvironment& env) {
             // The reverse: the file may be written, but nothing can be created or renamed in its
             // folder.
             laidOut(d, env, QFile::ReadOwner | QFile::WriteOwner, kReadOnlyFolder);
         },
         kHandWritten, "Permission denied", checkedAndCleared},
    };
    // With HOME unset the home folder is the password database's; nobody's is one that does
    // not exist, and only root could make it.
    const passwd* nobody = ::getpwuid(kNobody);
    // Static because Fault::reason keeps only the pointer from c_str().
    static std::string unmadeHome;
    // Needs the drop from root to nobody, an entry for nobody, and a home in it that is missing.
    // Otherwise the case is left out.
    if (asUser && nobody != nullptr && !QFileInfo::exists(QFile::decodeName(nobody->pw_dir))) {
        // An entry with the home "/nonexistent" gives "cannot make the folder /nonexistent:
        // Permission denied".
        unmadeHome = "cannot make the folder " + std::string(nobody->pw_dir) + ": Permission denied";
        faults.push_back({"no HOME, and the home in the password database does not exist",
                          [](const QString&, QProcessEnvironment& env) {
                              env.insert("HOME", kUnset);
                              env.insert("XDG_CONFIG_HOME", kUnset);
                          },
                          kDefaults, unmadeHome.c_str(), [](const QString&) {}});
    }
    for (const Fault& fault : faults) Check(fault, asUser, program);
    // With HOME unset and a user the password database does not know, there is no home at all.
    constexpr uid_t kStranger = 54321;
    // Should this system know the number after all, there would be a home to find, so the case is
    // left out.
    if (asUser && ::getpwuid(kStranger) == nullptr) {
        const Fault noHome{"no HOME, and no entry in the password database",
                           [](const QString&, QProcessEnvironment& env) {
                               env.insert("HOME", kUnset);
                               env.insert("XDG_CONFIG_HOME", kUnset);
                           },
                           kDefaults, "dunivo: cannot save the settings: there is no home folder\n",
                           [](const QString&) {}};
        Check(
            noHome,
            [] {
                // The same steps as for nobody, but with the unknown number, which is why this
                // case does not go through the loop above.
                if (::setgroups(0, nullptr) != 0 || ::setgid(kStranger) != 0 || ::setuid(kStranger) != 0) ::_exit(126);
            },
            program);
    }
}

}  // namespace
}  // namespace dunivo::test
