// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace dunivo::ui {

namespace {

// An unset HOME and an empty one are treated alike: both fall through to the password database.
QString HomeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return QFile::decodeName(home);
    char buffer[16384];  // room for any sane entry's texts
    passwd entry{};
    passwd* found = nullptr;
    ::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found);  // `found` stays null on a failure
    // `found` points at `entry`, whose texts lie in `buffer`, so the name is decoded into a
    // QString before both go out of scope.
    return found != nullptr ? QFile::decodeName(found->pw_dir) : QString();
}

}  // namespace

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString XdgFolder(const char* variable, const char* belowHome) {
    const QByteArray folder = qgetenv(variable);
    // An unset variable reads as an empty array and fails this test just as a relative path does.
    if (folder.startsWith('/')) return QFile::decodeName(folder);
    const QString home = HomeFolder();
    return home.isEmpty() ? QString() : home + '/' + belowHome;
}

QString MadeFolder(const QString& folder) {
    // Starting at 1 skips the root slash: "/a/b" tries "/a", then finds no further slash and tries
    // the whole path.
    for (qsizetype end = folder.indexOf('/', 1);; end = folder.indexOf('/', end + 1)) {
        const QString part = end < 0 ? folder : folder.left(end);
        if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0) {
            // Kept at once, since building the message could change errno.
            const int error = errno;
            if (error != EEXIST) return "cannot make the folder " + part + ": " + SystemReason(error);
        }
        if (end < 0) return {};
    }
}

}  // namespace dunivo::ui
