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
    Drawing drawing = Drawing::everyCall;
    bool summary = false;
    std::string png; // empty: print the calls instead of painting them
    // Instead: time this many presses of the window's own drawing on an offscreen surface of the
    // window's kind.
    std::int32_t timedPresses = 0;
};

struct TraceArguments {
    std::optional<TraceOptions> options; // empty on an error or after --help
    std::string error; // one line naming the problem
    bool help = false;
};

inline constexpr std::string_view traceUsage
    = "usage: frostelle-trace --depth D [--client WxH] [--outer WxH] [--panel N] "
      "[--collapsed] [--summary | --png FILE | --time N]";

// Reads the arguments after the program name. Never throws; anything malformed comes back as
// an error message.
TraceArguments parseTraceArguments(std::span<const std::string_view> arguments);

} // namespace frostelle
