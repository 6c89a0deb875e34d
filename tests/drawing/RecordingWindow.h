/*
 * Gives drawing code a window and canvas in one object: it reports a fixed depth and fixed sizes,
 * and appends each drawing call to a list as a plain value. The lower-case helpers that build
 * these values for recording can also build a test's expected list, so the two compare with == and
 * print readably when they differ.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace frostelle::test {

struct Call {
    enum Kind { Rectangle, MoveTo, LineTo } kind;
    // The pen calls set only a and b. Their c and d stay 0, so the defaulted ==, which compares
    // these too, sees no stray difference.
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
        // Reached only if kind holds none of the three enumerators; nothing is printed then.
        return out;
    }
};

inline Call rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    return { Call::Rectangle, x1, y1, x2, y2 };
}
inline Call moveTo(std::int32_t x, std::int32_t y) { return { Call::MoveTo, x, y }; }
inline Call lineTo(std::int32_t x, std::int32_t y) { return { Call::LineTo, x, y }; }

// By default the outer size exceeds the client size by 8 and 39: 727 + 8 = 735, 580 + 39 = 619.
// Nothing here enforces that, so change both pairs together.
struct WindowSizes {
    std::int32_t clientWidth = 727;
    std::int32_t clientHeight = 580;
    std::int32_t width = 735;
    std::int32_t height = 619;
    std::int32_t panelWidth = 65;

    // GoogleTest finds this through argument-dependent lookup when it prints a value.
    friend void PrintTo(const WindowSizes& sizes, std::ostream* out)
    {
        *out << "client " << sizes.clientWidth << "x" << sizes.clientHeight << " outer "
             << sizes.width << "x" << sizes.height << " panel " << sizes.panelWidth;
    }
};

// A window that keeps every call made on its canvas.
class RecordingWindow {
public:
    RecordingWindow(int depth, WindowSizes sizes = {})
        : depth_(depth)
        , sizes_(sizes)
    {
    }

    std::int32_t Depth() const { return depth_; }
    std::int32_t ClientWidth() const { return sizes_.clientWidth; }
    std::int32_t ClientHeight() const { return sizes_.clientHeight; }
    std::int32_t Width() const { return sizes_.width; }
    std::int32_t Height() const { return sizes_.height; }
    std::int32_t PanelWidth() const { return sizes_.panelWidth; }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        calls.push_back(rectangle(x1, y1, x2, y2));
    }
    void MoveTo(std::int32_t x, std::int32_t y) { calls.push_back(moveTo(x, y)); }
    void LineTo(std::int32_t x, std::int32_t y) { calls.push_back(lineTo(x, y)); }

    // In call order and never cleared here: a second drawing on the same window is appended to the
    // first.
    std::vector<Call> calls;

private:
    int depth_;
    WindowSizes sizes_;
};

} // namespace frostelle::test
