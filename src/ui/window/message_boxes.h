// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "services/services.h"

class QWidget;

namespace dunivo::ui {

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    void Show(const std::string& text, MessageStyle style, const std::string& title) override;

private:
    std::function<QWidget*()> owner_;
};

// Message-box text with tab-separated columns as rich text whose columns line up; Qt's
// tab stops do not align them.
QString TabbedText(const std::string& text);

}  // namespace dunivo::ui
