// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "services/services.h"

class QWidget;

namespace dunivo::ui {

// Opens the game's dialogs as modal Qt windows over their owner.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    void ShowSetup(SetupDialog& dialog) override;

private:
    std::function<QWidget*()> owner_;
};

}  // namespace dunivo::ui
