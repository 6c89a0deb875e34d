// frostelle-trace: the drawing without a window. Prints every canvas call of one press of
// "Zeichnen" for the given window sizes, or a summary of them, or paints them into a PNG, or
// times presses of the window's drawing.

#include "CallPrinter.h"
#include "ClientSurface.h"
#include "DrawingState.h"
#include "FixedWindow.h"
#include "PressPainting.h"
#include "TForm.h"
#include "TraceArguments.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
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

// The window's own drawing, pressed again and again on a surface of the form's kind (canvas,
// colour and clip) of the client size, each press up to the finished picture.
int timePresses(const TraceOptions& options)
{
    ClientSurface surface(TForm::buttonFace());
    const WindowGeometry& window = options.window;
    surface.resize(QSize(window.client.width, window.client.height));
    if (surface.picture().isNull()) {
        std::fprintf(stderr, "frostelle-trace: cannot make a picture of %dx%d pixels\n",
            window.client.width, window.client.height);
        return 1;
    }
    surface.setControls(QRegion(0, 0, window.panel, window.client.height));

    std::vector<double> milliseconds;
    for (std::int32_t press = 0; press < options.timedPresses; ++press) {
        const auto start = std::chrono::steady_clock::now();
        FixedWindow fixed(window, options.depth, surface.canvas());
        drawPress(fixed, Drawing::collapsed);
        surface.picture();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::printf("first: %.2f ms\n", milliseconds.front());
    std::vector<double> rest(milliseconds.begin() + 1, milliseconds.end());
    if (!rest.empty()) {
        std::sort(rest.begin(), rest.end());
        const std::size_t middle = rest.size() / 2;
        const double median
            = rest.size() % 2 != 0 ? rest[middle] : (rest[middle - 1] + rest[middle]) / 2;
        std::printf(
            "median: %.2f ms\nmin: %.2f ms\nmax: %.2f ms\n", median, rest.front(), rest.back());
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "frostelle-trace: could not write the output\n");
        return 1;
    }
    return 0;
}

int paintCalls(const TraceOptions& options)
{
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
    const TraceOptions& options = *parsed.options;
    if (options.png.empty() && options.timedPresses == 0)
        return printCalls(options);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    const QApplication application(qtArgc, qtArgv);
    return options.timedPresses > 0 ? timePresses(options) : paintCalls(options);
}
