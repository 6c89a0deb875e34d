// frostelle-trace: the drawing without a window. Prints every canvas call of one press of
// "Zeichnen" for the given window sizes, or a summary of them, or paints them into a PNG.

#include "CallPrinter.h"
#include "DrawingState.h"
#include "FixedWindow.h"
#include "PressPainting.h"
#include "TraceArguments.h"

#include <QApplication>
#include <QImage>

#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

using namespace frostelle;

namespace {

int printCalls(const TraceOptions& options)
{
    CallPrinter printer(options.summary ? nullptr : stdout);
    FixedWindow window(options.window, options.depth, printer);
    drawPress(window, options.drawing);
    if (!printer.flush()) {
        std::fprintf(stderr, "frostelle-trace: could not write the output\n");
        return 1;
    }
    if (options.summary) {
        std::printf("Rectangle: %" PRIu64 "\nMoveTo: %" PRIu64 "\nLineTo: %" PRIu64 "\n",
            printer.rectangles(), printer.moves(), printer.lines());
        std::printf("final point: %a %a\n", double(PosX), double(PosY));
        std::printf("fnv1a64: %016" PRIx64 "\n", printer.fnv1a64());
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "frostelle-trace: could not write the output\n");
            return 1;
        }
    }
    return 0;
}

int paintCalls(const TraceOptions& options, char* program)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char* argv[] = { program, nullptr };
    const QApplication application(argc, argv);

    const QImage image = paintPress(options.window, options.depth, options.drawing);
    if (image.isNull()) {
        std::fprintf(stderr, "frostelle-trace: cannot make a picture of %dx%d pixels\n",
            options.window.client.width, options.window.client.height);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(options.png.c_str()), "PNG")) {
        std::fprintf(stderr, "frostelle-trace: could not write %s\n", options.png.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const TraceArguments parsed = parseTraceArguments(arguments);
    if (parsed.help) {
        std::printf("%.*s\n", int(traceUsage.size()), traceUsage.data());
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "frostelle-trace: %s\n%.*s\n", parsed.error.c_str(),
            int(traceUsage.size()), traceUsage.data());
        return 2;
    }
    if (!parsed.options->png.empty())
        return paintCalls(*parsed.options, argv[0]);
    return printCalls(*parsed.options);
}
