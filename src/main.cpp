// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <variant>

#include "app.h"
#include "network/network_game.h"
#include "platform/command_line.h"
#include "platform/termination.h"

int main(int argc, char* argv[]) {
    dunivo::ui::Termination::HoldUntilReady();
    const std::variant<int, dunivo::ui::Launch> read = dunivo::ui::ReadCommandLine(argc, argv);
    if (const int* code = std::get_if<int>(&read)) return *code;
    const dunivo::ui::Launch& launch = std::get<dunivo::ui::Launch>(read);
    // A record that cannot be played says so as the command line's errors do, with no display.
    std::optional<dunivo::net::Record> record;
    if (launch.mode == dunivo::ui::Launch::Mode::Replay && !(record = dunivo::ui::ReadRecordFile(launch.file)))
        return 1;
    QApplication qtApp(argc, argv);
    dunivo::ui::App app(launch, std::move(record));
    app.start();
    const int code = QApplication::exec();
    // Only the teardown is left, which a late signal must not turn into a kill.
    dunivo::ui::Termination::HoldFromNowOn();
    return code;
}
