#pragma once

#include "Press.h"
#include "WindowGeometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace frostelle {

// What one run of frostelle-trace draws and how it reports it. The window defaults to the one
// that first opens.
struct TraceOptions {
    int depth = 0;
    WindowGeometry window;
    // The reference drawing for the listing, the window's fast one for pictures, unless asked.
    Drawing drawing = Drawing::everyCall;
    bool summary = false;
    std::string clientPng; // --png: the whole client area, panel included, into this PNG file
    // -o: the drawing area right of the panel into this file, as the window saves it
    std::string drawingAreaFile;
    // Instead: time this many presses of the window's own drawing on an offscreen surface of the
    // window's kind.
    std::int32_t timedPresses = 0;
};

struct TraceArguments {
    std::optional<TraceOptions> options; // empty on an error, after --help or --version
    std::string error; // one line naming the problem
    bool help = false;
    bool version = false;
};

inline constexpr std::string_view traceUsage
    = "usage: frostelle-trace --depth D [--client WxH] [--outer WxH] [--panel N] "
      "[--collapsed | --every-call] [--summary | --png FILE | --output FILE | --time N]";

// The frame the default window has round its client area (735x619 round 727x580): the outer size
// when only the client size is given.
inline constexpr PixelSize defaultFrame { 8, 39 };

// Reads the arguments after the program name. Never throws; anything malformed comes back as
// an error message.
TraceArguments parseTraceArguments(std::span<const std::string_view> arguments);

// What --help prints: the usage line, every option with its meaning and default, the exit codes.
std::string traceHelp();

} // namespace frostelle
