#include "WaylandDecoration.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace frostelle::wayland {

namespace {

    // The globals the probe needs, bound for it alone.
    struct Globals {
        wl_compositor* compositor = nullptr;
        xdg_wm_base* shell = nullptr;
        zxdg_decoration_manager_v1* decorations = nullptr;
    };

    void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version)
    {
        auto* globals = static_cast<Globals*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor) {
            globals->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && version >= 4
            && !globals->shell) {
            // configure_bounds came with version 4.
            globals->shell = static_cast<xdg_wm_base*>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 4));
        } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0
            && !globals->decorations) {
            globals->decorations = static_cast<zxdg_decoration_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
        }
    }

    void onGlobalRemove(void*, wl_registry*, std::uint32_t) { }
    const wl_registry_listener registryListener = { onGlobal, onGlobalRemove };

    void onPing(void*, xdg_wm_base* shell, std::uint32_t serial)
    {
        // A compositor may take a client that leaves a ping unanswered for hung.
        xdg_wm_base_pong(shell, serial);
    }
    const xdg_wm_base_listener shellListener = { onPing };

    // What the compositor told one window before its first frame.
    struct Told {
        // Invalid until the compositor sends bounds, which isEmpty reports just as it does the
        // protocol's 0 by 0 for unknown bounds.
        QSize bounds;
        bool configured = false;
        std::uint32_t mode = 0;
    };

    void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) { }
    void onToplevelClose(void*, xdg_toplevel*) { }
    void onBounds(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height)
    {
        static_cast<Told*>(data)->bounds = QSize(width, height);
    }
    void onCapabilities(void*, xdg_toplevel*, wl_array*) { }
    const xdg_toplevel_listener toplevelListener
        = { onToplevelConfigure, onToplevelClose, onBounds, onCapabilities };

    void onSurfaceConfigure(void* data, xdg_surface*, std::uint32_t)
    {
        // This event closes a configure sequence, so bounds and mode, if sent, are already stored
        // when the flag is set. The serial goes unacknowledged because no buffer is ever
        // committed.
        static_cast<Told*>(data)->configured = true;
    }
    const xdg_surface_listener surfaceListener = { onSurfaceConfigure };

    void onDecorationMode(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode)
    {
        static_cast<Told*>(data)->mode = mode;
    }
    const zxdg_toplevel_decoration_v1_listener decorationListener = { onDecorationMode };

    // A window made and dropped again before it has a picture, so that it is never shown: what
    // the compositor says of it in its first configure. Both windows are asked at once.
    class Probe {
    public:
        Probe(const Globals& globals, bool framed)
            : surface_(wl_compositor_create_surface(globals.compositor))
            , shellSurface_(xdg_wm_base_get_xdg_surface(globals.shell, surface_))
            , toplevel_(xdg_surface_get_toplevel(shellSurface_))
        {
            xdg_surface_add_listener(shellSurface_, &surfaceListener, &told);
            xdg_toplevel_add_listener(toplevel_, &toplevelListener, &told);
            if (framed) {
                decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(
                    globals.decorations, toplevel_);
                zxdg_toplevel_decoration_v1_add_listener(decoration_, &decorationListener, &told);
                zxdg_toplevel_decoration_v1_set_mode(
                    decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
            }
            wl_surface_commit(surface_);
        }
        ~Probe()
        {
            if (decoration_)
                zxdg_toplevel_decoration_v1_destroy(decoration_);
            xdg_toplevel_destroy(toplevel_);
            xdg_surface_destroy(shellSurface_);
            wl_surface_destroy(surface_);
        }
        Probe(const Probe&) = delete;
        Probe& operator=(const Probe&) = delete;

        Told told;

    private:
        wl_surface* surface_;
        xdg_surface* shellSurface_;
        xdg_toplevel* toplevel_;
        zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    };

} // namespace

std::optional<QSize> serverDecoration(wl_display* display, int outputScale)
{
    if (!display)
        return std::nullopt;
    // The connection may be Qt's, whose own thread reads it and whose objects it dispatches: the
    // probe's objects answer on a queue of their own, dispatched only here.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    Globals globals;
    wl_registry_add_listener(registry, &registryListener, &globals);
    std::optional<QSize> frame;
    // The globals come with the first round trip, both windows' first configure with the next.
    if (wl_display_roundtrip_queue(display, queue) >= 0 && globals.compositor && globals.shell
        && globals.decorations) {
        xdg_wm_base_add_listener(globals.shell, &shellListener, nullptr);
        Probe framed(globals, true);
        Probe bare(globals, false);
        bool answered = true;
        for (int round = 0;
            round < 3 && answered && !(framed.told.configured && bare.told.configured); ++round)
            answered = wl_display_roundtrip_queue(display, queue) >= 0;
        if (answered && framed.told.configured && bare.told.configured
            && framed.told.mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
            && !framed.told.bounds.isEmpty() && !bare.told.bounds.isEmpty()) {
            const QSize thickness = (bare.told.bounds - framed.told.bounds) * outputScale;
            if (thickness.width() >= 0 && thickness.height() >= 0 && !thickness.isNull())
                frame = thickness;
        }
    }
    if (globals.decorations)
        zxdg_decoration_manager_v1_destroy(globals.decorations);
    if (globals.shell)
        xdg_wm_base_destroy(globals.shell);
    if (globals.compositor)
        wl_compositor_destroy(globals.compositor);
    wl_registry_destroy(registry);
    // What goes needs no answer, only to be sent.
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
    return frame;
}

std::optional<QSize> serverDecoration()
{
    // Qt's own connection: the compositor the window is on. A second connection would cost the
    // compositor's welcome of a new client, and reach another compositor where Qt was handed its
    // connection (WAYLAND_SOCKET, which libwayland forgets once it is taken). Qt dispatches the
    // events of every output the connection has bound to its own windows, and takes each for one
    // of its own: the output's scale is Qt's screen's, not asked of an output of the probe's.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() != u"wayland" || !native || !screen || !screen->handle())
        return std::nullopt;
    return serverDecoration(
        static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")),
        qRound(screen->handle()->devicePixelRatio()));
}

} // namespace frostelle::wayland
