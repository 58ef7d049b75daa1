#include "sound.h"

#include <QUrl>

namespace dunivo::ui {

void QtSound::Play(const std::string& path) {
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    // Reloading before each play keeps replays audible: an effect played over and over
    // goes silent after a few plays otherwise.
    effect_->setSource(QUrl());
    effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    effect_->play();
}

}  // namespace dunivo::ui
