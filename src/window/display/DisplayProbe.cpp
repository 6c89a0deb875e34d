#include "DisplayProbe.h"

#include <QString>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace frostelle {
namespace {

    // What Qt would connect to: -platform and -display on the command line win over the
    // environment.
    struct Display {
        QString platform;
        QByteArray x11;
        const char* x11Source = "DISPLAY";
        QByteArray wayland; // empty when WAYLAND_DISPLAY is not set
        // A compositor that starts its client hands it a connection: its number, which wins over
        // WAYLAND_DISPLAY. Empty when WAYLAND_SOCKET is not set.
        QByteArray waylandSocket;
        bool waylandSession = false; // XDG_SESSION_TYPE is wayland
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
            qgetenv("WAYLAND_DISPLAY"), qgetenv("WAYLAND_SOCKET"),
            qgetenv("XDG_SESSION_TYPE") == "wayland" };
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

    // Whether the connection handed down is open: libwayland takes it as it stands, and neither
    // looks further nor lets the program read from it here.
    bool handedConnectionOpen(const QByteArray& number)
    {
        bool isNumber = false;
        const int fd = number.toInt(&isNumber);
        struct stat status {};
        return isNumber && fd >= 0 && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
    }

    QByteArray problemOf(const Display& display)
    {
        // Qt tries the platforms of a list such as "wayland;xcb" in turn until one starts.
        bool tryX11 = false;
        bool tryWayland = false;
        bool waylandFirst = false;
        for (const QString& entry : display.platform.split(u';', Qt::SkipEmptyParts)) {
            const QString platform = entry.section(u':', 0, 0);
            if (platform == u"xcb")
                tryX11 = true;
            else if (platform.startsWith(u"wayland")) {
                waylandFirst = waylandFirst || !tryX11;
                tryWayland = true;
            } else // offscreen, vnc, eglfs, ...: Qt reports its own problems
                return {};
        }
        // Where none is chosen, Qt tries Wayland first in a Wayland session or where
        // WAYLAND_DISPLAY is set. The display it would not try first is not asked when the first
        // answers: an X server (Xwayland, say) may take long to answer, or be started for it.
        if (!tryX11 && !tryWayland) {
            tryX11 = tryWayland = true;
            waylandFirst = display.waylandSession || !display.wayland.isEmpty();
        }
        // Without WAYLAND_DISPLAY, libwayland and so Qt still find a compositor at its default.
        const QByteArray wayland
            = display.wayland.isEmpty() ? QByteArray(defaultWayland) : display.wayland;
        const bool handed = !display.waylandSocket.isEmpty();
        const auto x11Answers = [&] { return tryX11 && x11Reachable(display.x11); };
        const auto waylandAnswers = [&] {
            return tryWayland
                && (handed ? handedConnectionOpen(display.waylandSocket)
                           : waylandReachable(wayland));
        };
        if (waylandFirst ? waylandAnswers() || x11Answers() : x11Answers() || waylandAnswers())
            return {};

        QByteArrayList missing;
        if (tryX11 && !display.x11.isEmpty())
            missing += "no X display at '" + display.x11 + "' (" + display.x11Source + ")";
        if (tryWayland && handed) {
            missing += "no Wayland connection at file descriptor " + display.waylandSocket
                + " (WAYLAND_SOCKET)";
        } else if (tryWayland && !display.wayland.isEmpty()) {
            missing += "no Wayland display at '" + display.wayland + "' (WAYLAND_DISPLAY"
                + (lacksRuntimeFolder(display.wayland) ? "; XDG_RUNTIME_DIR is not set)" : ")");
        }
        // Of the default, only a missing runtime folder is told: that nothing listens at
        // wayland-0 goes without saying when WAYLAND_DISPLAY is not set.
        const QByteArray noDefault = tryWayland && !handed && display.wayland.isEmpty()
                && lacksRuntimeFolder(defaultWayland)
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

QByteArray displayProblem(const QStringList& arguments) { return problemOf(displayOf(arguments)); }

} // namespace frostelle
