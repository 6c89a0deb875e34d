/*
 * Measures how much room the compositor's own window frame takes, by asking instead of drawing.
 * serverDecoration connects, collects the globals, and has probe create two short-lived windows,
 * one with a server-side frame and one without. Listeners write the answers into the Globals and
 * Told structs whose addresses they were given, and only while a roundtrip dispatches events. The
 * difference between the two windows' bounds, scaled to buffer pixels, is the result; a missing
 * global or an unusable answer gives nullopt.
 */
#include "WaylandDecoration.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace frostelle::wayland {

namespace {

    // The globals the probe needs, bound on a connection of its own: Qt's is not public, and a
    // second connection sees the same compositor.
    struct Globals {
        wl_compositor* compositor = nullptr;
        xdg_wm_base* shell = nullptr;
        zxdg_decoration_manager_v1* decorations = nullptr;
        // Stays 1 when no output is bound or none reports a scale.
        std::int32_t outputScale = 1;
        wl_output* output = nullptr;
    };

    void onOutputScale(void* data, wl_output*, std::int32_t factor)
    {
        static_cast<Globals*>(data)->outputScale = factor;
    }

    void onOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
        std::int32_t, const char*, const char*, std::int32_t)
    {
    }
    void onOutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {
    }
    void onOutputDone(void*, wl_output*) { }
    // The last two entries are the name and description events of version 4; the output is bound
    // at version 2, so they are never called.
    const wl_output_listener outputListener
        = { onOutputGeometry, onOutputMode, onOutputDone, onOutputScale, nullptr, nullptr };

    void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version)
    {
        auto* globals = static_cast<Globals*>(data);
        // The null checks keep the first global of each kind, so with several outputs the first
        // one announced supplies the scale.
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
        } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2
            && !globals->output) {
            // One output's scale: the compositor's pixels in the buffer's.
            globals->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, 2));
            // The scale arrives as an event after the bind, hence the second roundtrip in
            // serverDecoration.
            wl_output_add_listener(globals->output, &outputListener, globals);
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
    // the compositor says of it in its first configure.
    std::optional<Told> probe(wl_display* display, const Globals& globals, bool framed)
    {
        // The listeners keep this local's address, so every object that could report to it is
        // destroyed before the function returns.
        Told told;
        wl_surface* surface = wl_compositor_create_surface(globals.compositor);
        xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, surface);
        xdg_surface_add_listener(shellSurface, &surfaceListener, &told);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, &told);
        zxdg_toplevel_decoration_v1* decoration = nullptr;
        if (framed) {
            decoration
                = zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, toplevel);
            zxdg_toplevel_decoration_v1_add_listener(decoration, &decorationListener, &told);
            zxdg_toplevel_decoration_v1_set_mode(
                decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
        // A commit without a buffer asks for the first configure. The role, the decoration and its
        // mode are requested before it so that the answer takes them into account.
        wl_surface_commit(surface);
        bool answered = true;
        // One roundtrip need not bring the configure, so up to three are made; a negative result
        // means the connection has failed and ends the wait.
        for (int round = 0; round < 3 && !told.configured && answered; ++round)
            answered = wl_display_roundtrip(display) >= 0;
        // The protocol requires this order: decoration before toplevel, toplevel before shell
        // surface, and that before the surface itself.
        if (decoration)
            zxdg_toplevel_decoration_v1_destroy(decoration);
        xdg_toplevel_destroy(toplevel);
        xdg_surface_destroy(shellSurface);
        wl_surface_destroy(surface);
        // Has the compositor process the destruction before the next probe creates its window.
        wl_display_roundtrip(display);
        if (!answered || !told.configured)
            return std::nullopt;
        return told;
    }

    struct DisplayCloser {
        void operator()(wl_display* display) const { wl_display_disconnect(display); }
    };

} // namespace

std::optional<QSize> serverDecoration()
{
    // The compositor Qt reached: WAYLAND_DISPLAY, else wayland-0.
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display)
        return std::nullopt;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &globals);
    std::optional<QSize> frame;
    // The first roundtrip delivers the globals, which onGlobal binds; the second delivers the
    // events of what was bound, such as the output's scale.
    if (wl_display_roundtrip(display.get()) >= 0 && wl_display_roundtrip(display.get()) >= 0
        && globals.compositor && globals.shell && globals.decorations) {
        xdg_wm_base_add_listener(globals.shell, &shellListener, nullptr);
        const std::optional<Told> framed = probe(display.get(), globals, true);
        const std::optional<Told> bare = probe(display.get(), globals, false);
        // The compositor may choose another mode than the one requested, and then the framed
        // bounds say nothing about a server-side frame.
        if (framed && bare && framed->mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
            && !framed->bounds.isEmpty() && !bare->bounds.isEmpty()) {
            // Bounds of 1920 by 1080 bare and 1912 by 1050 framed differ by 8 by 30; at scale 2
            // the frame is 16 by 60.
            const QSize thickness = (bare->bounds - framed->bounds) * globals.outputScale;
            // One direction may be zero, as with a title bar and no side borders. Zero in both, or
            // a negative value, does not describe a frame and leaves the result empty.
            if (thickness.width() >= 0 && thickness.height() >= 0 && !thickness.isNull())
                frame = thickness;
        }
    }
    // Reached on failure too, when some globals may never have been bound, so each is checked.
    if (globals.decorations)
        zxdg_decoration_manager_v1_destroy(globals.decorations);
    if (globals.shell)
        xdg_wm_base_destroy(globals.shell);
    if (globals.compositor)
        wl_compositor_destroy(globals.compositor);
    if (globals.output)
        wl_output_destroy(globals.output);
    wl_registry_destroy(registry);
    return frame;
}

} // namespace frostelle::wayland
