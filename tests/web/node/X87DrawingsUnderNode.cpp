// x87's drawings as recorded on x86-64 (tests/drawing/X87Drawings.h), drawn by the drawing core
// that the page runs: compiled by emscripten and run under node. Each row of the table must give
// frostelle-trace --summary's figures (the LineTo calls, the final point, the FNV-1a hash of the
// listing). A row that differs is printed as the trace tool's arguments with what came out; the
// status is 1 then. Without GoogleTest, which the web build does not have.

#include "CallPrinter.h"
#include "DrawingState.h"
#include "FixedWindow.h"
#include "Press.h"
#include "X87Drawings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace frostelle;

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool drawsRecorded(const RecordedDrawing& row)
{
    CallPrinter printer(nullptr);
    FixedWindow window(row.window, row.depth, printer);
    CollapsedDrawing collapsed;
    drawPress(window, row.drawing, collapsed);
    printer.flush(); // hashes what is still in its buffer
    const bool same = printer.rectangles() == 1 && printer.moves() == 1
        && printer.lines() == row.lines && sameBits(PosX, row.finalX) && sameBits(PosY, row.finalY)
        && printer.fnv1a64() == row.fnv1a64;
    if (!same)
        std::printf(
            "differs: --depth %d --client %dx%d --outer %dx%d --panel %d %s: LineTo %" PRIu64
            ", final point %a %a, fnv1a64 %016" PRIx64 "; recorded LineTo %" PRIu64
            ", %a %a, %016" PRIx64 "\n",
            row.depth, row.window.client.width, row.window.client.height, row.window.outer.width,
            row.window.outer.height, row.window.panel,
            row.drawing == Drawing::collapsed ? "--collapsed" : "--every-call", printer.lines(),
            double(PosX), double(PosY), printer.fnv1a64(), row.lines, double(row.finalX),
            double(row.finalY), row.fnv1a64);
    return same;
}

} // namespace

int main()
{
    std::size_t differing = 0;
    for (const RecordedDrawing& row : recordedDrawings)
        differing += drawsRecorded(row) ? 0 : 1;
    std::printf("%zu of %zu recorded drawings differ\n", differing, std::size(recordedDrawings));
    return differing == 0 ? 0 : 1;
}
