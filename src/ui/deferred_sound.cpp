// SPDX-License-Identifier: GPL-3.0-or-later
#include "deferred_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <cstdio>

#ifndef DUNIVO_MODULES_FROM_BIN
#error "the build defines DUNIVO_MODULES_FROM_BIN"
#endif

namespace dunivo::ui {

void DeferredSound::Warm() {
    if (tried_) return;
    tried_ = true;
    // Next to the program in the build tree, in the library folder once installed.
    const QDir bin(QCoreApplication::applicationDirPath());
    QString error;
    for (const QString& folder : {bin.path(), bin.filePath(DUNIVO_MODULES_FROM_BIN)}) {
        // Never unloaded: the service's code has to outlive the service.
        QLibrary module(QDir(folder).filePath("dunivo-sound"));
        using Create = Sound* (*)();
        if (auto create = reinterpret_cast<Create>(module.resolve("dunivo_create_sound"))) {
            sound_.reset(create());
            return;
        }
        error = module.errorString();
    }
    std::fprintf(stderr, "dunivo: no sound, the game is silent: %s\n", qPrintable(error));
}

void DeferredSound::Play(const std::string& path) {
    Warm();
    if (sound_) sound_->Play(path);
}

}  // namespace dunivo::ui
