#pragma once

#include "FixedWindow.h"
#include "Press.h"
#include "WindowGeometry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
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

// Records like RecordingCanvas but leaves out each LineTo whose point equals the one of the
// LineTo just before it, so even a depth-12 reference fits in memory.
class DroppingCanvas : public RecordingCanvas {
public:
    void LineTo(std::int32_t x, std::int32_t y)
    {
        if (anyLine_ && x == lastX_ && y == lastY_)
            return;
        anyLine_ = true;
        lastX_ = x;
        lastY_ = y;
        RecordingCanvas::LineTo(x, y);
    }

private:
    bool anyLine_ = false;
    std::int32_t lastX_ = 0, lastY_ = 0;
};

// Records like RecordingCanvas until its call number failAt (1 the Rectangle, 2 the MoveTo,
// then the LineTo calls), which throws as a painter out of memory would.
class FailingCanvas : public RecordingCanvas {
public:
    explicit FailingCanvas(std::size_t failAt)
        : failAt_(failAt)
    {
    }
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        count();
        RecordingCanvas::Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y)
    {
        count();
        RecordingCanvas::MoveTo(x, y);
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        count();
        RecordingCanvas::LineTo(x, y);
    }

private:
    void count()
    {
        if (++made_ == failAt_)
            throw std::runtime_error("canvas failed");
    }
    std::size_t failAt_;
    std::size_t made_ = 0;
};

// Records a press and, at each of the given LineTo calls (counted from 1), asks its drawing to
// prepare another window, as a resize handled while the window draws would.
class PreparingCanvas : public RecordingCanvas {
public:
    PreparingCanvas(CollapsedDrawing& drawing, const WindowGeometry& window, int depth,
        std::vector<std::size_t> at)
        : drawing_(drawing)
        , window_(window)
        , depth_(depth)
        , at_(std::move(at))
    {
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        if (std::ranges::find(at_, ++lines_) != at_.end())
            drawing_.prepareSides(depth_, window_);
        RecordingCanvas::LineTo(x, y);
    }

private:
    CollapsedDrawing& drawing_;
    WindowGeometry window_;
    int depth_;
    std::vector<std::size_t> at_;
    std::size_t lines_ = 0;
};

// The drawing state a press leaves, bit for bit.
struct FinalState {
    std::uint32_t x, y, sideX, sideY, sideLength;
    friend bool operator==(const FinalState&, const FinalState&) = default;
};

inline FinalState finalState()
{
    return { std::bit_cast<std::uint32_t>(PosX), std::bit_cast<std::uint32_t>(PosY),
        std::bit_cast<std::uint32_t>(Side.X), std::bit_cast<std::uint32_t>(Side.Y),
        std::bit_cast<std::uint32_t>(SideLength) };
}

// The calls of one press of the reference drawing in a window of the given geometry, recorded
// by a Canvas.
template <class Canvas = RecordingCanvas>
std::vector<Call> recordCalls(int depth, const WindowGeometry& window = {})
{
    Canvas canvas;
    FixedWindow fixed(window, depth, canvas);
    ZeichnenButtonClick(fixed);
    return std::move(canvas.calls);
}

// The same press drawn by a collapsed drawing.
template <class Canvas = RecordingCanvas>
std::vector<Call> recordCalls(int depth, const WindowGeometry& window, CollapsedDrawing& drawing)
{
    Canvas canvas;
    FixedWindow fixed(window, depth, canvas);
    ZeichnenButtonClickCollapsed(fixed, drawing);
    return std::move(canvas.calls);
}

} // namespace frostelle::test
