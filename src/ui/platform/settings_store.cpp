// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSettings>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "platform/xdg_folders.h"

namespace dunivo::ui {

namespace {

// Long enough for another instance of the game to finish its own save.
constexpr std::chrono::milliseconds kLockWait{200};
// QLockFile on its own sleeps a tenth of a second between tries, far longer than a save takes.
constexpr std::chrono::milliseconds kLockRetry{2};

QString KeyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// Only a regular file, or none yet, is read or replaced: opening a named pipe would block the
// game for good, and a device swallows what is written to it.
bool Usable(const QString& file) {
    const QFileInfo info(file);
    return !info.exists() || info.isFile();
}

// Every instance of the game, and QSettings in earlier ones, locks the same file. A lock that
// is not a file at all, or one left behind unreadable, must not stop the game, so the wait
// has a limit. One that still cannot be read after the wait was not being written by anybody:
// it is a leftover and goes.
bool Locked(QLockFile& lock) {
    const QDeadlineTimer deadline(kLockWait);
    while (!lock.tryLock(std::chrono::milliseconds{0})) {
        if (lock.error() != QLockFile::LockFailedError) return false;
        if (deadline.hasExpired()) {
            qint64 pid = 0;
            QString host, app;
            if (lock.getLockInfo(&pid, &host, &app) || !lock.removeStaleLockFile()) return false;
            return lock.tryLock(std::chrono::milliseconds{0});
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    return true;
}

// `old` with each of `values` set in `section`: a key's first line there is rewritten where it
// stands and any later ones go; the keys not there yet follow the section's last line (a new
// section at the end when there is none), sorted, as QSettings adds them. The rest of the
// text, whatever a user put there, stays as it was.
QByteArray Edited(const QByteArray& old, const std::string& section, const SettingValues& values) {
    std::map<QByteArray, QByteArray> missing;
    for (const auto& [key, value] : values) missing[QByteArray::fromStdString(key)] = QByteArray::fromStdString(value);
    const std::map<QByteArray, QByteArray> all = missing;
    const QByteArray header = '[' + QByteArray::fromStdString(section) + ']';
    QList<QByteArray> lines = old.split('\n');
    if (lines.last().isEmpty()) lines.removeLast();  // after the last line break

    QList<QByteArray> out;
    qsizetype insertAt = -1;  // after the last line of the first such section
    bool inSection = false, inFirst = false;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        const auto key = all.find(trimmed.left(equals).trimmed());
        if (trimmed.startsWith('[')) {
            inSection = trimmed == header;
            inFirst = inSection && insertAt < 0;
            out.append(line);
        } else if (inSection && equals > 0 && key != all.end()) {
            if (missing.erase(key->first) == 0) continue;  // set already, higher up
            out.append(key->first + '=' + key->second);
        } else {
            out.append(line);
        }
        if (inFirst && !trimmed.isEmpty()) insertAt = out.size();
    }
    if (insertAt < 0) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) out.append(QByteArray());
        out.append(header);
        insertAt = out.size();
    }
    for (const auto& [key, value] : missing) out.insert(insertAt++, key + '=' + value);
    return out.join('\n') + '\n';
}

// Whether QSettings finds `values` in the file: what it reads there is what the game loads.
bool Reads(const QString& file, const std::string& section, const SettingValues& values) {
    const QSettings settings(file, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        if (settings.value(KeyPath(section, key)).toString() != QString::fromStdString(value)) return false;
    return true;
}

// Replaces what `fd` holds with `text`. Returns the system's error, or 0. (A regular file's
// reads and writes are not broken off by signals.)
int Rewritten(int fd, const QByteArray& text) {
    if (::ftruncate(fd, 0) != 0) return errno;
    for (qsizetype at = 0; at < text.size();) {
        const ssize_t n = ::pwrite(fd, text.constData() + at, static_cast<std::size_t>(text.size() - at), at);
        if (n < 0) return errno;
        at += n;
    }
    return 0;
}

// The whole of a file, none when there is none, or the system's error.
int ReadAll(const QByteArray& name, QByteArray& text) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    const int error = n < 0 ? errno : 0;
    ::close(fd);
    return error;
}

// The new file, made beside the old one under a name no other save picks, and removed again
// unless it took the old one's place.
class NextFile {
public:
    explicit NextFile(const QByteArray& beside) : name_(beside + ".XXXXXX") {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        error_ = fd_ < 0 ? errno : 0;
    }
    ~NextFile() {
        if (fd_ < 0) return;
        ::close(fd_);
        if (!placed_) ::unlink(name_.constData());
    }
    NextFile(const NextFile&) = delete;
    NextFile& operator=(const NextFile&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }
    QString name() const { return QFile::decodeName(name_); }
    // Renames it over `file`; the system's error, or 0.
    int place(const QByteArray& file) {
        if (::rename(name_.constData(), file.constData()) != 0) return errno;
        placed_ = true;
        return 0;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

// Writes the new file beside the old one, to the disk, and renames it over the old one, all
// under the lock. Returns why that failed, or nothing; the old file then stays as it was.
QString Save(const QString& file, const std::string& section, const SettingValues& values) {
    const QFileInfo info(file);
    if (QString reason = MadeFolder(info.path()); !reason.isEmpty()) return reason;
    if (!Usable(file)) return info.isDir() ? SystemReason(EISDIR) : QString("it is not a regular file");
    // A link is followed, so that a settings file kept elsewhere stays there.
    const QByteArray target = QFile::encodeName(info.exists() ? info.canonicalFilePath() : file);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    // A file the user made read-only stays as it is, though a rename could replace it.
    if (existed && ::access(target.constData(), R_OK | W_OK) != 0) return SystemReason(errno);

    NextFile next(target);
    if (next.error() != 0) return SystemReason(next.error());
    auto made = [&]() {
        QByteArray text;
        const int error = ReadAll(target, text);
        return error != 0 ? error : Rewritten(next.fd(), Edited(text, section, values));
    };
    // Once before the lock, so that a full disk is told as such rather than as a lock that
    // cannot be written; again under it, from what another save may have left meanwhile.
    if (const int error = made(); error != 0) return SystemReason(error);
    const QString lockName = file + ".lock";
    QLockFile lock(lockName);
    if (!Locked(lock)) return "cannot take the lock " + lockName;

    int error = made();
    // A hand-made text that the editing does not see through (a quote left open, a key spelt
    // with escapes) gives way to the settings alone.
    if (error == 0 && !Reads(next.name(), section, values)) error = Rewritten(next.fd(), Edited({}, section, values));
    if (error == 0 && ::fchmod(next.fd(), existed ? old.st_mode & 07777 : 0644) != 0) error = errno;
    if (error == 0 && ::fdatasync(next.fd()) != 0) error = errno;
    if (error == 0) error = next.place(target);
    return error == 0 ? QString() : SystemReason(error);
}

}  // namespace

QString QtSettingsStore::File(const std::string& application) {
    const QString home = XdgFolder("XDG_CONFIG_HOME", ".config");
    if (home.isEmpty()) return {};
    const QString app = QString::fromStdString(application);
    return home + '/' + app + '/' + app + ".conf";
}

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
    const QString file = File(application);
    if (file.isEmpty() || !Usable(file)) return fallback;
    const QVariant value = QSettings(file, QSettings::IniFormat).value(KeyPath(section, key));
    if (!value.isValid()) return fallback;
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSettings(const std::string& application, const std::string& section,
                                   const SettingValues& values) {
    const QString file = File(application);
    const QString reason = file.isEmpty() ? QString("there is no home folder") : Save(file, section, values);
    if (!reason.isEmpty()) reportFailedSave(file, reason);
}

void QtSettingsStore::reportFailedSave(const QString& file, const QString& reason) {
    if (saveFailureReported_) return;
    saveFailureReported_ = true;
    if (file.isEmpty())
        std::fprintf(stderr, "dunivo: cannot save the settings: %s\n", qPrintable(reason));
    else
        std::fprintf(stderr, "dunivo: cannot save the settings to %s: %s\n", qPrintable(file), qPrintable(reason));
}

}  // namespace dunivo::ui
