// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings_store.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>

namespace dunivo::ui {

namespace {

// Long enough for another instance of the game to finish its own save.
constexpr std::chrono::milliseconds kLockWait{200};

QString SettingsFile(const std::string& application) {
    const QString app = QString::fromStdString(application);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + app + '/' + app + ".conf";
}

QString KeyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// Only a regular file, or none yet, is read or replaced: opening a named pipe would block the
// game for good, and a device swallows what is written to it.
bool Usable(const QString& file) {
    const QFileInfo info(file);
    return !info.exists() || info.isFile();
}

// QSettings waits for its lock file without a limit: a lock that is not a file at all would
// freeze the game for good, and one left behind unreadable for half a minute. So the lock is
// tried here first, with a limit. One that still cannot be read after the wait was not being
// written by anybody: it is a leftover and goes.
bool LockFree(const QString& file) {
    const QString lockName = file + ".lock";
    const QFileInfo info(lockName);
    if (!info.exists() && !info.isSymLink()) return true;
    QLockFile lock(lockName);
    if (lock.tryLock(kLockWait)) return true;  // released again when `lock` goes
    qint64 pid = 0;
    QString host, app;
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(&pid, &host, &app)) return false;
    return lock.removeStaleLockFile() && lock.tryLock(std::chrono::milliseconds{0});
}

bool Save(const QString& file, const QString& key, const QString& value) {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    // The file is replaced atomically; a failure leaves the old one whole.
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError: return true;
    // The old file did not parse: it has been rewritten with what parsed, unless the write failed
    // too, which only reading the new value back tells.
    case QSettings::FormatError: return QSettings(file, QSettings::IniFormat).value(key).toString() == value;
    default: return false;
    }
}

}  // namespace

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
    const QString file = SettingsFile(application);
    if (!Usable(file)) return fallback;
    const QVariant value = QSettings(file, QSettings::IniFormat).value(KeyPath(section, key));
    if (!value.isValid()) return fallback;
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                                  const std::string& value) {
    const QString file = SettingsFile(application);
    if (!Usable(file) || !LockFree(file) || !Save(file, KeyPath(section, key), QString::fromStdString(value)))
        reportFailedSave(file);
}

void QtSettingsStore::reportFailedSave(const QString& file) {
    if (saveFailureReported_) return;
    saveFailureReported_ = true;
    std::fprintf(stderr, "dunivo: cannot save the settings to %s\n", qPrintable(file));
}

}  // namespace dunivo::ui
