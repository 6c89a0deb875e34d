#pragma once

#include "FixedWindow.h"
#include "Press.h"
#include "WindowGeometry.h"

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace frostelle::test {

struct Call {
    enum Kind { Rectangle, MoveTo, LineTo } kind;
    std::int32_t a = 0, b = 0, c = 0, d = 0;

    friend bool operator==(const Call&, const Call&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& call)
    {
        switch (call.kind) {
        case Rectangle:
            return out << "Rectangle(" << call.a << ", " << call.b << ", " << call.c << ", "
                       << call.d << ")";
        case MoveTo:
            return out << "MoveTo(" << call.a << ", " << call.b << ")";
        case LineTo:
            return out << "LineTo(" << call.a << ", " << call.b << ")";
        }
        return out;
    }
};

inline Call rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    return { Call::Rectangle, x1, y1, x2, y2 };
}
inline Call moveTo(std::int32_t x, std::int32_t y) { return { Call::MoveTo, x, y }; }
inline Call lineTo(std::int32_t x, std::int32_t y) { return { Call::LineTo, x, y }; }

// A canvas that keeps every call made on it.
struct RecordingCanvas {
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        calls.push_back(rectangle(x1, y1, x2, y2));
    }
    void MoveTo(std::int32_t x, std::int32_t y) { calls.push_back(moveTo(x, y)); }
    void LineTo(std::int32_t x, std::int32_t y) { calls.push_back(lineTo(x, y)); }

    std::vector<Call> calls;
};

// The calls of one press in a window of the given geometry, recorded by a Canvas.
template <class Canvas = RecordingCanvas>
std::vector<Call> recordPress(
    int depth, const WindowGeometry& window = {}, Drawing drawing = Drawing::everyCall)
{
    Canvas canvas;
    FixedWindow fixed(window, depth, canvas);
    drawPress(fixed, drawing);
    return std::move(canvas.calls);
}

} // namespace frostelle::test
