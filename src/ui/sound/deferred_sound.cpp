// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/deferred_sound.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#ifndef DUNIVO_MODULES_FROM_BIN
#error "the build defines DUNIVO_MODULES_FROM_BIN"
#endif

namespace dunivo::ui {

namespace {

// The loader's last error about `file`, which it names first only sometimes (not when a
// library the module needs is missing), as "file: reason".
QString LoaderError(const QString& file) {
    QString reason = QString::fromLocal8Bit(::dlerror());
    const QString named = file + QStringLiteral(": ");
    if (reason.startsWith(named)) reason.remove(0, named.size());
    return named + reason;
}

}  // namespace

void DeferredSound::Warm() {
    if (tried_) return;
    tried_ = true;
    // Next to the program in the build tree, in the library folder once installed. A module
    // file that is there and does not load says why; only when there is none is every place
    // tried worth naming.
    const QDir bin(QCoreApplication::applicationDirPath());
    QStringList broken;
    QStringList absent;
    for (const QString& folder : {bin.path(), QDir::cleanPath(bin.filePath(DUNIVO_MODULES_FROM_BIN))}) {
        const QString file = QDir(folder).filePath(QStringLiteral("dunivo-sound.so"));
        // Every symbol bound now, so that a module that does not fit fails here and not in
        // play. One that makes the service is never unloaded: its code has to outlive it.
        void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            (QFileInfo::exists(file) ? broken : absent) << LoaderError(file);
            continue;
        }
        using Create = Sound* (*)();
        if (auto create = reinterpret_cast<Create>(::dlsym(module, "dunivo_create_sound"))) {
            sound_.reset(create());
            return;
        }
        broken << LoaderError(file);
        ::dlclose(module);
    }
    std::fprintf(stderr, "dunivo: no sound, the game is silent: %s\n",
                 qPrintable((broken.isEmpty() ? absent : broken).join(QStringLiteral("; "))));
}

void DeferredSound::Play(const std::string& path) {
    Warm();
    if (sound_) sound_->Play(path);
}

}  // namespace dunivo::ui
