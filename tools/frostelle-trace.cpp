// frostelle-trace: the drawing without a window. Prints every canvas call of one press of
// "Zeichnen" for the given window sizes, or a summary of them, or paints them into a picture, or
// times presses of the window's drawing.

#include "ButtonFace.h"
#include "CallPrinter.h"
#include "ClientSurface.h"
#include "DrawingState.h"
#include "FixedWindow.h"
#include "FrostelleVersion.h"
#include "PictureExport.h"
#include "PressKeeper.h"
#include "PressPainting.h"
#include "TraceArguments.h"
#include "Utf8Locale.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace frostelle;

namespace {

int printCalls(const TraceOptions& options)
{
    CallPrinter printer(options.summary ? nullptr : stdout);
    FixedWindow window(options.window, options.depth, printer);
    CollapsedDrawing collapsed;
    drawPress(window, options.drawing, collapsed);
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

// Qt's platform start-up asks for the user's runtime folder and warns when XDG_RUNTIME_DIR is
// not set (under cron, sudo or a bare ssh). A private one, gone afterwards, keeps stderr for
// real errors; one that is set is used as it is.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        std::string pattern = QDir::tempPath().toStdString() + "/frostelle-trace-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = QString::fromStdString(pattern);
            qputenv("XDG_RUNTIME_DIR", pattern.c_str());
        }
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    ~RuntimeFolder()
    {
        if (!path_.isEmpty())
            QDir(path_).removeRecursively();
    }

private:
    QString path_;
};

void complainAboutSize(const TraceOptions& options)
{
    std::fprintf(stderr, "frostelle-trace: cannot make a picture of %dx%d pixels\n",
        options.window.client.width, options.window.client.height);
}

// The window's own drawing, pressed again and again on a surface of the form's kind (canvas,
// colour and clip) of the client size, each press up to the finished picture.
int timePresses(const TraceOptions& options)
{
    const WindowGeometry& window = options.window;
    ClientSurface surface(buttonFace(), window);
    if (surface.picture().isNull()) {
        complainAboutSize(options);
        return 1;
    }

    // Pressed as the window presses, path and picture kept; the first press comes at once, as
    // a click straight after the window opened would.
    PressKeeper keeper;
    PressPicture kept { window, options.depth, surface.color(), {}, {} };
    std::vector<double> milliseconds;
    for (std::int32_t press = 0; press < options.timedPresses; ++press) {
        const auto start = std::chrono::steady_clock::now();
        keeper.press(kept, surface.canvas(), [&surface] { return surface.picture(); });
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

int paintClient(const TraceOptions& options)
{
    const QImage image = paintPress(options.window, options.depth, options.drawing);
    if (image.isNull()) {
        complainAboutSize(options);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(options.clientPng.c_str()), "PNG")) {
        std::fprintf(stderr, "frostelle-trace: could not write %s\n", options.clientPng.c_str());
        return 1;
    }
    return 0;
}

const char* describe(WriteFailure::Kind kind)
{
    switch (kind) {
    case WriteFailure::Kind::folderMissing:
        return "its folder does not exist";
    case WriteFailure::Kind::notAFile:
        return "it is not a plain file";
    case WriteFailure::Kind::readOnly:
        return "it is read-only";
    case WriteFailure::Kind::cannotCreate:
        return "no file can be made in its folder";
    case WriteFailure::Kind::takesNoFiles:
        return "no file can be made in its folder (its file system takes no new files)";
    case WriteFailure::Kind::cannotWrite:
        return "writing it failed";
    case WriteFailure::Kind::cannotReplace:
        return "the finished file could not take its place";
    case WriteFailure::Kind::nothingToWrite:
        break;
    }
    return "there is nothing to write";
}

int writeDrawingArea(const TraceOptions& options)
{
    const PressPicture press = recordPress(options.window, options.depth);
    if (press.client.isNull()) {
        complainAboutSize(options);
        return 1;
    }
    if (press.isEmpty()) {
        std::fprintf(stderr,
            "frostelle-trace: the client area of %dx%d leaves no drawing area right of a panel of "
            "%d\n",
            options.window.client.width, options.window.client.height, options.window.panel);
        return 1;
    }
    const QString path = QString::fromLocal8Bit(options.drawingAreaFile.c_str());
    const auto failure = writePicture(press, path, *formatOfFileName(options.drawingAreaFile));
    if (failure) {
        const std::string detail = failure->detail.isEmpty()
            ? std::string()
            : " (" + failure->detail.toStdString() + ")";
        std::fprintf(stderr, "frostelle-trace: could not write %s: %s%s\n",
            options.drawingAreaFile.c_str(), describe(failure->kind), detail.c_str());
        return 1;
    }
    return 0;
}

int paintPicture(const TraceOptions& options, char* program)
{
    const RuntimeFolder runtime;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char* argv[] = { program, nullptr };
    const QGuiApplication application(argc, argv);
    // Qt has set the locale from the environment; the system's error texts that a message
    // quotes stay English, as the rest of the tool's words (file names keep the character type).
    std::setlocale(LC_MESSAGES, "C");
    if (options.timedPresses > 0)
        return timePresses(options);
    return options.drawingAreaFile.empty() ? paintClient(options) : writeDrawingArea(options);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const TraceArguments parsed = parseTraceArguments(arguments);
    if (parsed.help) {
        std::fputs(traceHelp().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (parsed.version) {
        std::printf("frostelle-trace %s\n", FROSTELLE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "frostelle-trace: %s\n%.*s\n", parsed.error.c_str(),
            int(traceUsage.size()), traceUsage.data());
        return 2;
    }
    const TraceOptions& options = *parsed.options;
    if (options.timedPresses > 0 || !options.clientPng.empty()
        || !options.drawingAreaFile.empty()) {
        frostelle::chooseUtf8CharacterType();
        return paintPicture(options, argv[0]);
    }
    return printCalls(options);
}
