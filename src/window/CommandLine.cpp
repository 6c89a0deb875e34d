#include "CommandLine.h"

#include "FrostelleVersion.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDir>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace frostelle {
namespace {

    constexpr const char* help
        = "usage: frostelle [--help | --help-all | --version] [Qt's options]\n"
          "\n"
          "Draws the Koch snowflake (\"Koch'sche Frostelle\") to a depth of 0 to 12 in a window.\n"
          "The drawing area's context menu (right mouse button, the Menu key or Shift+F10)\n"
          "saves the picture as PNG or SVG (\"Bild speichern …\", Ctrl+S), copies it as PNG\n"
          "(\"Bild kopieren\", Ctrl+Shift+C) and ends the program (\"Beenden\", Ctrl+Q).\n"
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

    // What Qt would connect to: -platform and -display on the command line win over the
    // environment.
    struct Display {
        QString platform;
        QByteArray x11;
        const char* x11Source = "DISPLAY";
        QByteArray wayland; // empty when WAYLAND_DISPLAY is not set
    };

    // The socket libwayland connects to when WAYLAND_DISPLAY is not set, in XDG_RUNTIME_DIR.
    constexpr const char* defaultWayland = "wayland-0";

    // A name other than a path is a socket in the user's runtime folder, which may not be set.
    bool lacksRuntimeFolder(const QByteArray& waylandName)
    {
        return !waylandName.startsWith('/') && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
    }

    Display displayOf(const QStringList& arguments)
    {
        Display display { qEnvironmentVariable("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), "DISPLAY",
            qgetenv("WAYLAND_DISPLAY") };
        for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
            const QString& option = arguments[i];
            if (option == u"-platform" || option == u"--platform")
                display.platform = arguments[i + 1];
            else if (option == u"-display" || option == u"--display") {
                display.x11 = arguments[i + 1].toLocal8Bit();
                display.x11Source = "-display";
            }
        }
        return display;
    }

    bool x11Reachable(const QByteArray& name)
    {
        if (name.isEmpty())
            return false;
        xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
        const bool reachable = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return reachable;
    }

    bool waylandReachable(const QByteArray& name)
    {
        if (lacksRuntimeFolder(name))
            return false;
        const QByteArray path
            = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return false;
        const bool reachable
            = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        return reachable;
    }

    // Empty when the window has somewhere to go; else what to tell the user.
    QByteArray displayProblem(const Display& display)
    {
        // Qt tries the platforms of a list such as "wayland;xcb" in turn until one starts.
        bool tryX11 = false;
        bool tryWayland = false;
        for (const QString& entry : display.platform.split(u';', Qt::SkipEmptyParts)) {
            const QString platform = entry.section(u':', 0, 0);
            if (platform == u"xcb")
                tryX11 = true;
            else if (platform.startsWith(u"wayland"))
                tryWayland = true;
            else // offscreen, vnc, eglfs, ...: Qt reports its own problems
                return {};
        }
        if (!tryX11 && !tryWayland)
            tryX11 = tryWayland = true;
        if (tryX11 && x11Reachable(display.x11))
            return {};
        // Without WAYLAND_DISPLAY, libwayland and so Qt still find a compositor at its default.
        const QByteArray wayland
            = display.wayland.isEmpty() ? QByteArray(defaultWayland) : display.wayland;
        if (tryWayland && waylandReachable(wayland))
            return {};

        QByteArrayList missing;
        if (tryX11 && !display.x11.isEmpty())
            missing += "no X display at '" + display.x11 + "' (" + display.x11Source + ")";
        if (tryWayland && !display.wayland.isEmpty()) {
            missing += "no Wayland display at '" + display.wayland + "' (WAYLAND_DISPLAY"
                + (lacksRuntimeFolder(display.wayland) ? "; XDG_RUNTIME_DIR is not set)" : ")");
        }
        // Of the default, only a missing runtime folder is told: that nothing listens at
        // wayland-0 goes without saying when WAYLAND_DISPLAY is not set.
        const QByteArray noDefault
            = tryWayland && display.wayland.isEmpty() && lacksRuntimeFolder(defaultWayland)
            ? ", nor XDG_RUNTIME_DIR for Wayland's default " + QByteArray(defaultWayland)
            : QByteArray();
        if (missing.isEmpty()) {
            return (tryX11 && tryWayland ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                           : tryX11      ? "no display: DISPLAY is not set"
                                         : "no display: WAYLAND_DISPLAY is not set")
                + noDefault;
        }
        return "cannot open the window: " + missing.join(" and ") + noDefault;
    }

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -style); read as letters they would
    // contain -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(
        QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption versionOption(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    const QCommandLineOption helpAllOption(QStringLiteral("help-all"));
    parser.addOption(helpOption);
    parser.addOption(helpAllOption);
    parser.addOption(versionOption);
    (void)parser.parse(arguments); // anything unknown is Qt's or the window's business

    if (parser.isSet(helpOption) || parser.isSet(helpAllOption)) {
        std::fputs(help, stdout);
        if (parser.isSet(helpAllOption))
            std::fputs(qtOptions, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parser.isSet(versionOption)) {
        std::printf("frostelle %s\n", FROSTELLE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const QByteArray problem = displayProblem(displayOf(arguments));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "frostelle: %s\n", problem.constData());
        return 1;
    }
    return std::nullopt;
}

} // namespace frostelle
