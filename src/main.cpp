// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "command_line.h"
#include "shell.h"
#include "termination.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> code = dunivo::ui::AnswerCommandLine(argc, argv)) return *code;
    QApplication app(argc, argv);
    dunivo::ui::Shell shell;
    shell.start();
    const int code = QApplication::exec();
    // Only the teardown is left, which a late signal must not turn into a kill.
    dunivo::ui::Termination::HoldFromNowOn();
    return code;
}
