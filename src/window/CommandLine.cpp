/*
 * Answers the options that need no application object, and finds out early whether a window could
 * open at all. The arguments are turned into one Qt string list, which feeds both the option
 * parser and the display check. Help is looked at first, then the version, then the display; the
 * first that applies decides the exit status, and an empty result lets main go on to build the
 * application. argv is only read, so the application object still sees every argument.
 */
#include "CommandLine.h"

#include "DisplayProbe.h"
#include "FrostelleVersion.h"
#include "PictureFormats.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>

namespace frostelle {
namespace {

    // Before and after the list of the formats the window saves.
    constexpr const char* helpStart
        = "usage: frostelle [--help | --help-all | --version] [Qt's options]\n"
          "\n"
          "Draws the Koch snowflake (\"Koch'sche Frostelle\") to a depth of 0 to 12 in a window.\n"
          "The drawing area's context menu (right mouse button, the Menu key or Shift+F10)\n"
          "saves the picture (\"Bild speichern …\", Ctrl+S), copies it as PNG\n"
          "(\"Bild kopieren\", Ctrl+Shift+C), prints it (\"Drucken …\", Ctrl+P) and ends the\n"
          "program (\"Beenden\", Ctrl+Q). It saves the picture as ";
    // The leading full stop ends the sentence that helpStart breaks off before the format names.
    constexpr const char* helpEnd
        = ".\n"
          "\n"
          "Options:\n"
          "  -h, --help           print this help and exit\n"
          "  --help-all           print this help and all of Qt's options and exit\n"
          "  -v, --version        print the version and exit\n"
          "  -platform NAME       Qt's platform plugin (xcb, wayland, offscreen, ...);\n"
          "                       default QT_QPA_PLATFORM, else the desktop's\n"
          "  -display NAME        the X display; default DISPLAY\n"
          "Qt's other options (-style, -reverse, ...) work as in every Qt program.\n"
          "\n"
          "Exit status: 0 when the window is closed and after --help, --help-all and\n"
          "--version, 1 when there is no display to open the window on.\n";

    // What a Qt program's --help-all adds to its help (QCommandLineParser lists the options of
    // QGuiApplication, which cannot be made without a display), and what the X11 platform and
    // the widgets read besides. Each also goes with two dashes.
    constexpr const char* qtOptions
        = "\n"
          "Qt's options:\n"
          "  -platform NAME[:OPTIONS]   the platform plugin and its options\n"
          "  -platformpluginpath PATH   where the platform plugins are\n"
          "  -platformtheme THEME       the platform theme\n"
          "  -plugin PLUGIN             a further plugin to load; may be given more than once\n"
          "  -qmljsdebugger VALUE       the QML/JS debugger, port:1234[,block]\n"
          "  -qwindowgeometry GEOMETRY  the first window's WIDTHxHEIGHT+X+Y\n"
          "  -qwindowicon ICON          the windows' default icon\n"
          "  -qwindowtitle TITLE        the first window's title\n"
          "  -reverse                   lay the window out from right to left\n"
          "  -session SESSION           restore an earlier session\n"
          "On X11 (-platform xcb):\n"
          "  -display NAME              the X display; default DISPLAY\n"
          "  -geometry GEOMETRY         as -qwindowgeometry\n"
          "  -title TITLE               as -qwindowtitle\n"
          "  -icon ICON                 as -qwindowicon\n"
          "  -name NAME                 the program's name for the X resources\n"
          "Of Qt's widgets:\n"
          "  -style STYLE               the widget style (Fusion, Windows, ...);\n"
          "                             default QT_STYLE_OVERRIDE\n"
          "  -stylesheet FILE           a style sheet for every widget\n"
          "  -widgetcount               at the end, print how many widgets were left\n";

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv)
{
    // The list starts with argv[0], since the parser takes its first entry for the program's name
    // and skips it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -style); read as letters they would
    // contain -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // With single-dash words read as long options, -help works as --help does, and -h still
    // matches because h is a name of its own.
    const QCommandLineOption helpOption(
        QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption versionOption(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    const QCommandLineOption helpAllOption(QStringLiteral("help-all"));
    // Only these three are declared, so Qt's own options count as unknown. parse() reports that as
    // an error but still records the known ones, while process() would print the error and end the
    // program.
    parser.addOption(helpOption);
    parser.addOption(helpAllOption);
    parser.addOption(versionOption);
    (void)parser.parse(arguments); // anything unknown is Qt's or the window's business

    // Help wins over the version: --version --help prints the help alone.
    if (parser.isSet(helpOption) || parser.isSet(helpAllOption)) {
        const std::string formats = formatList(
            [](const PictureFormatEntry& entry) { return std::string(entry.name); }, true);
        std::printf("%s%s%s", helpStart, formats.c_str(), helpEnd);
        if (parser.isSet(helpAllOption))
            std::fputs(qtOptions, stdout);
        // Output may still sit in stdout's buffer, so a full disk behind a redirection may not
        // show until the flush; a failed flush makes the exit status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parser.isSet(versionOption)) {
        std::printf("frostelle %s\n", FROSTELLE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Checked last, so that help and version also work without a display. An empty text means that
    // no problem was found.
    const QByteArray problem = displayProblem(arguments);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "frostelle: %s\n", problem.constData());
        return 1;
    }
    // Not the same as 0: main tests whether a value is there, so 0 ends the program while an empty
    // result goes on.
    return std::nullopt;
}

} // namespace frostelle
