// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app.h"
#include "platform/command_line.h"
#include "platform/termination.h"

int main(int argc, char* argv[]) {
    dunivo::ui::Termination::HoldUntilReady();
    if (const std::optional<int> code = dunivo::ui::AnswerCommandLine(argc, argv)) return *code;
    QApplication qtApp(argc, argv);
    dunivo::ui::App app;
    app.start();
    const int code = QApplication::exec();
    // Only the teardown is left, which a late signal must not turn into a kill.
    dunivo::ui::Termination::HoldFromNowOn();
    return code;
}
