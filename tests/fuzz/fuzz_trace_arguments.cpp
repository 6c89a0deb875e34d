// Fuzzes frostelle-trace's argument reading: never a crash or a hang, always either options
// within their ranges or one line of error.

#include "TraceArguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Arguments separated by NUL bytes, as the kernel hands them over.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const frostelle::TraceArguments parsed = frostelle::parseTraceArguments(arguments);

    if (parsed.options) {
        const frostelle::TraceOptions& o = *parsed.options;
        const frostelle::WindowGeometry& w = o.window;
        if (o.depth < 0 || o.depth > 12 || w.client.width < 0 || w.client.height < 0
            || w.outer.width < 0 || w.outer.height < 0 || w.panel < 0 || !parsed.error.empty())
            std::abort();
    } else if (!parsed.help
        && (parsed.error.empty() || parsed.error.find('\n') != std::string::npos)) {
        std::abort();
    }
    return 0;
}
