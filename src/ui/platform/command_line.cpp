// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace dunivo::ui {

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    // A QCoreApplication needs no display and gives the parser the arguments and the program's
    // name as Qt reads them. It works on a copy of argv, which the game's QApplication gets
    // untouched after this one is gone.
    std::vector<char*> arguments(argv, argv + argc + 1);
    int count = argc;
    const QCoreApplication core(count, arguments.data());

    QCommandLineParser parser;
    parser.setApplicationDescription("An artillery duel of two tanks on a random landscape.");
    // Qt's own options are words after a single dash, and so is the one below.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    const QCommandLineOption version({"v", "version"}, "Displays version information.");
    // A session manager restarts the game with the session it was saved in; Qt reads that.
    QCommandLineOption session("session", "Restores a saved session.", "id");
    session.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, session});

    const bool parsed = parser.parse(QCoreApplication::arguments());
    const QString name = QCoreApplication::applicationName();
    if (parsed && parser.positionalArguments().isEmpty()) {
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("%s %d.%d\n", qPrintable(name), DUNIVO_VERSION_MAJOR, DUNIVO_VERSION_MINOR);
            return 0;
        }
        return std::nullopt;
    }
    const QString error = parsed ? QString("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
                                 : parser.errorText();
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(name), qPrintable(error), qPrintable(parser.helpText()));
    return 1;
}

}  // namespace dunivo::ui
