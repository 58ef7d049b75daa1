#pragma once

#include <QSoundEffect>
#include <memory>

#include "services.h"

namespace dunivo::ui {

// One sound at a time; a new one replaces the last.
class QtSound : public Sound {
public:
    void Play(const std::string& path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace dunivo::ui
