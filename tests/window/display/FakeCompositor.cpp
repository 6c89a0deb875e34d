/*
 * Plays the compositor's side of a Wayland connection in the test process. Binding a global hands
 * its resource the State as user data; creating a surface adds a Window to the State, and later
 * requests hang the shell surface, toplevel and decoration on that Window and find it again
 * through their own resource's user data. A commit then leads to configure, which sends the
 * answer. Once the constructor has started the loop thread, requests are handled there, so the
 * test's thread reads only the atomic counters, and the destructor joins the loop before it tears
 * the server down.
 */
#include "FakeCompositor.h"

#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

#include <wayland-server.h>

#include <sys/socket.h>

#include <atomic>
#include <vector>

namespace frostelle::test {

struct FakeCompositor::State {
    // One wl_surface and the roles the client gave it.
    struct Window {
        // The way back from a request handler to the counters and the behaviour: the handlers are
        // plain C function pointers and can capture nothing.
        State* state = nullptr;
        wl_resource* surface = nullptr;
        wl_resource* shellSurface = nullptr;
        wl_resource* toplevel = nullptr;
        wl_resource* decoration = nullptr;
        // Stays 0 until set_mode. That is not the server-side mode, so a decoration whose client
        // asked for nothing is answered with client-side.
        std::uint32_t askedMode = 0;
        // Never reset, so a window is answered once however often it commits.
        bool configured = false;
    };

    Behaviour behaviour;
    wl_display* server = wl_display_create();
    // Held by pointer because resources keep raw Window addresses, which must survive the vector's
    // growth. Entries stay after their surface is gone, so that destroy handlers that run late
    // still find their Window.
    std::vector<std::unique_ptr<Window>> windows;
    // The counters are atomic because the loop thread changes them while the test's thread may
    // read them.
    std::atomic<int> made = 0;
    std::atomic<int> left = 0;
    std::atomic<int> attached = 0;
    std::uint32_t serial = 0;

    // Only for resources whose user data is a Window. Those of the bound globals carry the State
    // instead, and the cast would not notice.
    static Window* windowOf(wl_resource* resource)
    {
        return static_cast<Window*>(wl_resource_get_user_data(resource));
    }

    // A commit before the surface has a toplevel returns early without using up the window's one
    // answer.
    void configure(Window& window)
    {
        if (window.configured || !window.toplevel)
            return;
        window.configured = true;
        // With the default behaviour a framed window is told 1600 - 8 by 1160 - 35, that is
        // 1592x1125, and a bare one 1600x1160; the difference, 8x35, is the frame.
        const bool framed = window.decoration && behaviour.drawsFrames
            && window.askedMode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
        if (window.decoration) {
            zxdg_toplevel_decoration_v1_send_configure(window.decoration,
                framed ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                       : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        }
        // The toplevel's version comes down from the xdg_wm_base the client bound. A client must
        // not be sent an event newer than that version, so a shell of version 2 gets no bounds.
        if (wl_resource_get_version(window.toplevel)
            >= XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION) {
            xdg_toplevel_send_configure_bounds(window.toplevel,
                behaviour.boundsWidth - (framed ? behaviour.frameWidth : 0),
                behaviour.boundsHeight - (framed ? behaviour.frameHeight : 0));
        }
        // No states, and a size of 0x0, which in xdg-shell leaves the size to the client.
        wl_array states;
        wl_array_init(&states);
        xdg_toplevel_send_configure(window.toplevel, 0, 0, &states);
        wl_array_release(&states);
        // Has to come last: xdg_surface's configure closes the group of events before it.
        xdg_surface_send_configure(window.shellSurface, ++serial);
    }
};

namespace {

    using State = FakeCompositor::State;
    using Window = State::Window;

    // Requests the probe never makes stay unanswered (a null entry).
    constexpr struct wl_surface_interface surfaceRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .attach = [](wl_client*, wl_resource* resource, wl_resource*, std::int32_t,
                      std::int32_t) { ++State::windowOf(resource)->state->attached; },
        .damage = nullptr,
        .frame = nullptr,
        .set_opaque_region = nullptr,
        .set_input_region = nullptr,
        .commit =
            [](wl_client*, wl_resource* resource) {
                Window* window = State::windowOf(resource);
                window->state->configure(*window);
            },
        .set_buffer_transform = nullptr,
        .set_buffer_scale = nullptr,
        .damage_buffer = nullptr,
        .offset = nullptr,
    };

    // set_mode only stores the wish; configure reads it, so it counts only if it arrives before
    // the commit that is answered.
    constexpr struct zxdg_toplevel_decoration_v1_interface decorationRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .set_mode = [](wl_client*, wl_resource* resource,
                        std::uint32_t mode) { State::windowOf(resource)->askedMode = mode; },
        .unset_mode = nullptr,
    };

    constexpr struct zxdg_decoration_manager_v1_interface decorationManagerRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .get_toplevel_decoration =
            [](wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource* toplevel) {
                Window* window = State::windowOf(toplevel);
                window->decoration = wl_resource_create(client,
                    &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(manager), id);
                // The destroy handler clears the pointer, so that configure never sends to a
                // resource that is gone.
                wl_resource_set_implementation(window->decoration, &decorationRequests, window,
                    [](wl_resource* resource) { State::windowOf(resource)->decoration = nullptr; });
            },
    };

    constexpr struct xdg_toplevel_interface toplevelRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .set_parent = nullptr,
        .set_title = nullptr,
        .set_app_id = nullptr,
        .show_window_menu = nullptr,
        .move = nullptr,
        .resize = nullptr,
        .set_max_size = nullptr,
        .set_min_size = nullptr,
        .set_maximized = nullptr,
        .unset_maximized = nullptr,
        .set_fullscreen = nullptr,
        .unset_fullscreen = nullptr,
        .set_minimized = nullptr,
    };

    constexpr struct xdg_surface_interface shellSurfaceRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .get_toplevel =
            [](wl_client* client, wl_resource* resource, std::uint32_t id) {
                Window* window = State::windowOf(resource);
                window->toplevel = wl_resource_create(
                    client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
                // This handler runs on the client's destroy request and also when its connection
                // ends, so the count of windows left falls either way, while the count of those
                // made never does.
                wl_resource_set_implementation(
                    window->toplevel, &toplevelRequests, window, [](wl_resource* toplevel) {
                        Window* gone = State::windowOf(toplevel);
                        gone->toplevel = nullptr;
                        --gone->state->left;
                    });
                ++window->state->made;
                ++window->state->left;
            },
        .get_popup = nullptr,
        .set_window_geometry = nullptr,
        .ack_configure = [](wl_client*, wl_resource*, std::uint32_t) {},
    };

    constexpr struct xdg_wm_base_interface shellRequests {
        .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
        .create_positioner = nullptr,
        .get_xdg_surface =
            [](wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surface) {
                Window* window = State::windowOf(surface);
                window->shellSurface = wl_resource_create(
                    client, &xdg_surface_interface, wl_resource_get_version(resource), id);
                wl_resource_set_implementation(window->shellSurface, &shellSurfaceRequests, window,
                    [](wl_resource* shellSurface) {
                        State::windowOf(shellSurface)->shellSurface = nullptr;
                    });
            },
        .pong = [](wl_client*, wl_resource*, std::uint32_t) {},
    };

    constexpr struct wl_compositor_interface compositorRequests {
        .create_surface =
            [](wl_client* client, wl_resource* resource, std::uint32_t id) {
                auto* state = static_cast<State*>(wl_resource_get_user_data(resource));
                Window* window = state->windows.emplace_back(std::make_unique<Window>()).get();
                window->state = state;
                window->surface = wl_resource_create(
                    client, &wl_surface_interface, wl_resource_get_version(resource), id);
                wl_resource_set_implementation(window->surface, &surfaceRequests, window,
                    [](wl_resource* surface) { State::windowOf(surface)->surface = nullptr; });
            },
        .create_region = nullptr,
    };

    // The interface and its request table are template arguments, so each instance is a plain
    // function that wl_global_create can take, with data left free for the State.
    template <const wl_interface* interface, auto* requests>
    void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id)
    {
        wl_resource* resource = wl_resource_create(client, interface, int(version), id);
        wl_resource_set_implementation(resource, requests, data, nullptr);
    }
} // namespace

FakeCompositor::FakeCompositor(const Behaviour& behaviour)
    : state_(std::make_unique<State>())
{
    state_->behaviour = behaviour;
    wl_global_create(state_->server, &wl_compositor_interface, 4, state_.get(),
        &bind<&wl_compositor_interface, &compositorRequests>);
    wl_global_create(state_->server, &xdg_wm_base_interface, int(behaviour.shellVersion),
        state_.get(), &bind<&xdg_wm_base_interface, &shellRequests>);
    if (behaviour.offersDecorations) {
        wl_global_create(state_->server, &zxdg_decoration_manager_v1_interface, 1, state_.get(),
            &bind<&zxdg_decoration_manager_v1_interface, &decorationManagerRequests>);
    }
    // An unnamed socket pair joins the two sides, so no display name is needed. If it fails,
    // client_ stays null and no thread starts.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    wl_client_create(state_->server, ends[0]);
    client_ = wl_display_connect_to_fd(ends[1]);
    // Started last, when the globals and the client are in place, so the setup needs no lock.
    loop_ = std::jthread([server = state_->server](std::stop_token stop) {
        wl_event_loop* events = wl_display_get_event_loop(server);
        while (!stop.stop_requested()) {
            // Waits at most 20 ms, so a stop request is noticed even when the client is silent.
            // The flush after it sends the events the handlers queued.
            wl_event_loop_dispatch(events, 20);
            wl_display_flush_clients(server);
        }
    });
}

FakeCompositor::~FakeCompositor()
{
    if (client_)
        wl_display_disconnect(client_);
    // Assigning an empty jthread requests the stop and joins. Only after that may this thread
    // touch the server.
    loop_ = {};
    // Runs the destroy handlers of resources still alive. They use the Windows, which state_ keeps
    // until this body has ended.
    wl_display_destroy_clients(state_->server);
    wl_display_destroy(state_->server);
}

// A client's requests are handled in order, so after a roundtrip on client() the counters include
// what it sent before.
int FakeCompositor::windowsMade() const { return state_->made; }
int FakeCompositor::windowsLeft() const { return state_->left; }
int FakeCompositor::picturesAttached() const { return state_->attached; }

} // namespace frostelle::test
