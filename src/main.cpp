// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <variant>

#include "app.h"
#include "platform/command_line.h"
#include "platform/termination.h"

int main(int argc, char* argv[]) {
    dunivo::ui::Termination::HoldUntilReady();
    const std::variant<int, dunivo::ui::Launch> read = dunivo::ui::ReadCommandLine(argc, argv);
    if (const int* code = std::get_if<int>(&read)) return *code;
    QApplication qtApp(argc, argv);
    dunivo::ui::App app(std::get<dunivo::ui::Launch>(read));
    if (!app.start()) return 1;
    const int code = QApplication::exec();
    // Only the teardown is left, which a late signal must not turn into a kill.
    dunivo::ui::Termination::HoldFromNowOn();
    return code;
}
