// The frame probe against a compositor of the test's own: the frame is the difference of the
// bounds a framed and a bare window are given, in the buffer's pixels, and nothing where the
// compositor draws no frame or does not tell the bounds; the probe's windows never get a picture
// and are gone when it returns.

#include "WaylandDecoration.h"
#include "FakeCompositor.h"

#include <gtest/gtest.h>

#include <optional>

namespace frostelle::test {
namespace {

    struct Case {
        const char* name;
        FakeCompositor::Behaviour compositor;
        int outputScale;
        std::optional<QSize> frame;
    };

    void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

    class FrameProbeTest : public testing::TestWithParam<Case> { };

    TEST_P(FrameProbeTest, FrameOf)
    {
        const Case& c = GetParam();
        FakeCompositor compositor(c.compositor);
        ASSERT_NE(compositor.client(), nullptr);
        const std::optional<QSize> frame
            = wayland::serverDecoration(compositor.client(), c.outputScale);
        EXPECT_EQ(frame, c.frame);
        // Once the compositor has read all the probe sent: both windows made, none left, and no
        // picture attached to either.
        ASSERT_GE(wl_display_roundtrip(compositor.client()), 0);
        const bool asked = c.compositor.shellVersion >= 4 && c.compositor.offersDecorations;
        EXPECT_EQ(compositor.windowsMade(), asked ? 2 : 0);
        EXPECT_EQ(compositor.windowsLeft(), 0);
        EXPECT_EQ(compositor.picturesAttached(), 0);
    }

    FakeCompositor::Behaviour withShell(std::uint32_t version)
    {
        FakeCompositor::Behaviour behaviour;
        behaviour.shellVersion = version;
        return behaviour;
    }

    FakeCompositor::Behaviour framing(std::int32_t width, std::int32_t height)
    {
        FakeCompositor::Behaviour behaviour;
        behaviour.frameWidth = width;
        behaviour.frameHeight = height;
        return behaviour;
    }

    FakeCompositor::Behaviour drawingNoFrames()
    {
        FakeCompositor::Behaviour behaviour;
        behaviour.drawsFrames = false;
        return behaviour;
    }

    FakeCompositor::Behaviour withoutDecorations()
    {
        FakeCompositor::Behaviour behaviour;
        behaviour.offersDecorations = false;
        return behaviour;
    }

    INSTANTIATE_TEST_SUITE_P(Compositor, FrameProbeTest,
        testing::Values(Case { "frame", framing(8, 35), 1, QSize(8, 35) },
            // The bounds are in the compositor's logical pixels: at an output scale of 2 the
            // frame is twice as many of the buffer's.
            Case { "frameAtScale2", framing(8, 35), 2, QSize(16, 70) },
            Case { "titleBarOnly", framing(0, 37), 1, QSize(0, 37) },
            Case { "noFrameDrawn", drawingNoFrames(), 1, std::nullopt },
            Case { "sameBounds", framing(0, 0), 1, std::nullopt },
            // sway: xdg_wm_base 2, which tells no bounds.
            Case { "shellWithoutBounds", withShell(2), 1, std::nullopt },
            // Weston: no xdg-decoration.
            Case { "noDecorationProtocol", withoutDecorations(), 1, std::nullopt }),
        [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
} // namespace frostelle::test
