#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <thread>

namespace frostelle::test {

// A Wayland compositor of the test's own, on its own thread, that knows just what the frame probe
// asks: surfaces, xdg-shell's windows and, where it offers it, xdg-decoration. Each new window's
// first commit is answered as a desktop's compositor answers it: the decoration's mode, the bounds
// of a client that fits the screen's free area (for xdg_wm_base 4 and later), then the configure.
// A window with a server-side frame gets the bounds less the frame.
class FakeCompositor {
public:
    struct Behaviour {
        std::uint32_t shellVersion = 4;
        bool offersDecorations = true;
        bool drawsFrames = true; // answers the server-side mode with it, else with client-side
        std::int32_t boundsWidth = 1600;
        std::int32_t boundsHeight = 1160;
        std::int32_t frameWidth = 8;
        std::int32_t frameHeight = 35;
    };

    explicit FakeCompositor(const Behaviour& behaviour);
    ~FakeCompositor();
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    // The client's end of the one connection, made at the start.
    wl_display* client() const { return client_; }

    // Windows made so far, still there, and given a picture: read once the client is done.
    int windowsMade() const;
    int windowsLeft() const;
    int picturesAttached() const;

    struct State;

private:
    std::unique_ptr<State> state_;
    wl_display* client_ = nullptr;
    std::jthread loop_;
};

} // namespace frostelle::test
