// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace dunivo::ui {

namespace {

// QCommandLineParser has no option whose value may be left out, so --join is a flag to it,
// and the address that follows it (or is given as --join=ADDRESS) is taken out of the
// arguments first. Only the first --join takes one: an address after a second is a stray
// argument, as is one before the --join. The values of the options that take one are
// stepped over, so that a record's name cannot pass for a --join.
QString TakeJoinAddress(QStringList& arguments) {
    // With single-dash words read as long options, -join is --join too.
    static const QRegularExpression join("^--?join(?:=(.*))?$");
    static const QRegularExpression valued("^--?(replay|session)$");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") break;
        if (valued.match(arguments[i]).hasMatch()) {
            ++i;
            continue;
        }
        const QRegularExpressionMatch match = join.match(arguments[i]);
        if (!match.hasMatch()) continue;
        if (match.hasCaptured(1)) {
            arguments[i] = "--join";
            return match.captured(1);
        }
        if (i + 1 < arguments.size() && !arguments[i + 1].startsWith('-')) return arguments.takeAt(i + 1);
        return {};
    }
    return {};
}

}  // namespace

std::variant<int, Launch> ReadCommandLine(int argc, char* argv[]) {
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
    const QCommandLineOption host("host", "Hosts a network game and waits for an opponent.");
    const QCommandLineOption join("join", "Joins the game at [ADDRESS[:PORT]] or lists the local ones.");
    const QCommandLineOption replay("replay", "Plays back a recorded network game.", "file");
    // A session manager restarts the game with the session it was saved in; Qt reads that.
    QCommandLineOption session("session", "Restores a saved session.", "id");
    session.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, host, join, replay, session});

    QStringList words = QCoreApplication::arguments();
    Launch launch;
    launch.address = TakeJoinAddress(words);
    const bool parsed = parser.parse(words);
    const QString name = QCoreApplication::applicationName();
    QString error = parser.errorText();
    if (parsed && !parser.positionalArguments().isEmpty())
        error = QString("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    if (error.isEmpty()) {
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("%s %d.%d\n", qPrintable(name), DUNIVO_VERSION_MAJOR, DUNIVO_VERSION_MINOR);
            return 0;
        }
        QStringList modes;
        for (const auto& [option, mode] : {std::pair{&host, Launch::Mode::Host}, std::pair{&join, Launch::Mode::Join},
                                           std::pair{&replay, Launch::Mode::Replay}}) {
            if (!parser.isSet(*option)) continue;
            modes.append("'--" + option->names().constFirst() + "'");
            launch.mode = mode;
        }
        if (modes.size() < 2) {
            launch.file = parser.value(replay);
            return launch;
        }
        error = QString("The options %1 and %2 exclude each other.").arg(modes[0], modes[1]);
    }
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(name), qPrintable(error), qPrintable(parser.helpText()));
    return 1;
}

}  // namespace dunivo::ui
