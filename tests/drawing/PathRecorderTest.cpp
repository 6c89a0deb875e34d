/*
 * Draws presses through a PathRecorder placed in front of a RecordingCanvas, then compares the
 * inner canvas's calls with those of the same press recorded directly, and the path with the
 * points in those calls. A second test sends two presses through one recorder, with no reset
 * between them.
 */
#include "PathRecorder.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace frostelle {
namespace {

    using test::Call;

    // The recorder passes every call on unchanged and keeps the pen's path: the MoveTo point,
    // then each LineTo point.
    TEST(PathRecorderTest, KeepsThePathAndPassesEveryCallOn)
    {
        CollapsedDrawing drawing;
        for (const int depth : { 0, 3, 7 }) {
            const WindowGeometry window { { 500, 420 }, { 508, 459 }, 65 };
            test::RecordingCanvas inner;
            std::vector<PixelPoint> path;
            PathRecorder recorder(inner, path);
            FixedWindow fixed(window, depth, recorder);
            ZeichnenButtonClickCollapsed(fixed, drawing);

            EXPECT_EQ(inner.calls, test::recordCalls(depth, window, drawing));
            std::vector<PixelPoint> expected;
            for (const Call& call : inner.calls) {
                // A Rectangle's a and b are a corner, not a pen position, so they stay out of the
                // expected path.
                if (call.kind != Call::Rectangle)
                    expected.push_back({ call.a, call.b });
            }
            EXPECT_EQ(path, expected) << "depth " << depth;
        }
    }

    TEST(PathRecorderTest, ANewPressStartsAfreshInTheSameStorage)
    {
        CollapsedDrawing drawing;
        test::RecordingCanvas inner;
        std::vector<PixelPoint> path;
        PathRecorder recorder(inner, path);
        FixedWindow deep(WindowGeometry {}, 6, recorder);
        ZeichnenButtonClickCollapsed(deep, drawing);
        // Taken after the deeper press, which goes first on purpose: the 4 points of the next one
        // fit in the capacity already grown, so a different pointer would mean the storage was
        // replaced, not outgrown.
        const PixelPoint* storage = path.data();
        FixedWindow shallow(WindowGeometry {}, 0, recorder);
        ZeichnenButtonClickCollapsed(shallow, drawing);
        EXPECT_EQ(path.size(), 4u); // MoveTo and three LineTo
        EXPECT_EQ(path.data(), storage);
    }

} // namespace
} // namespace frostelle
