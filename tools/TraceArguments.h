#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace frostelle {

struct WindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What one run of frostelle-trace draws and how it reports it. The defaults are the window as
// it first opens: client area 727x580 inside an outer frame of 735x619, panel 65 wide.
struct TraceOptions {
    int depth = 0;
    WindowSize client { 727, 580 };
    WindowSize outer { 735, 619 };
    std::int32_t panel = 65;
    bool summary = false;
    bool collapsed = false;
    std::string png; // empty: print the calls instead of painting them
};

struct TraceArguments {
    std::optional<TraceOptions> options; // empty on an error or after --help
    std::string error; // one line naming the problem
    bool help = false;
};

inline constexpr std::string_view traceUsage
    = "usage: frostelle-trace --depth D [--client WxH] [--outer WxH] [--panel N] "
      "[--collapsed] [--summary | --png FILE]";

// Reads the arguments after the program name. Never throws; anything malformed comes back as
// an error message.
TraceArguments parseTraceArguments(std::span<const std::string_view> arguments);

} // namespace frostelle
