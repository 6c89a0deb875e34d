#include "PressKeeper.h"
#include "ClientSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace frostelle {
namespace {

    // Presses of one window, made ready for or not, keep their path in the room of the first
    // after it: a later press that had to find fresh room would page it in while the user waits.
    // The path is the same in every press all the same.
    TEST(PressKeeperTest, PressesAfterTheFirstKeepItsRoom)
    {
        const WindowGeometry window { { 1454, 1160 }, { 1470, 1238 }, 130 };
        for (const bool prepared : { true, false }) {
            for (const int depth : { 3, 9 }) {
                SCOPED_TRACE(testing::Message() << "prepared " << prepared << ", depth " << depth);
                ClientSurface surface(Qt::lightGray, window);
                PressKeeper keeper;
                if (prepared)
                    keeper.prepare(window, depth);
                PressPicture press { window, depth, surface.color(), {}, {} };
                keeper.press(press, surface.canvas(), [&surface] { return surface.picture(); });
                const std::vector<PixelPoint> first = press.path;
                const PixelPoint* room = press.path.data();
                ASSERT_GT(first.size(), 1u);
                for (int later = 0; later < 3; ++later) {
                    keeper.press(press, surface.canvas(), [&surface] { return surface.picture(); });
                    EXPECT_EQ(press.path.data(), room);
                    EXPECT_EQ(press.path, first);
                }
            }
        }
    }

    // The room made ready holds the whole path of a press, in the default window, at scale 2 and
    // in windows whose paths are among the longest for their size: the press keeps its path in
    // that room, never short of it, where a path that outgrew it would be moved to fresh room,
    // twice as large, during the first press. Nor is the room many times the path.
    TEST(PressKeeperTest, APreparedPressFindsRoomForItsWholePath)
    {
        struct Case {
            WindowGeometry window;
            int depth;
        };
        const Case cases[] = {
            { {}, 12 },
            { { { 1454, 1160 }, { 1470, 1238 }, 130 }, 12 },
            { { { 1920, 1080 }, { 1928, 1119 }, 65 }, 12 },
            { { { 300, 800 }, { 308, 839 }, 65 }, 12 },
            { { { 450, 380 }, { 458, 419 }, 65 }, 12 },
            { { { 350, 350 }, { 358, 389 }, 65 }, 12 },
            { { { 391, 256 }, { 399, 295 }, 65 }, 12 },
            { { { 3865, 239 }, { 3873, 278 }, 65 }, 12 },
            // A side of 12 pixels, where a pixel of the curve's length keeps the most points.
            { { { 79, 2084 }, { 87, 2123 }, 65 }, 8 },
        };
        for (const auto& [window, depth] : cases) {
            SCOPED_TRACE(testing::Message()
                << window.client.width << "x" << window.client.height << ", depth " << depth);
            ClientSurface surface(Qt::lightGray, window);
            PressKeeper keeper;
            keeper.prepare(window, depth);
            const std::size_t room = keeper.preparedRoom();
            PressPicture press { window, depth, surface.color(), {}, {} };
            keeper.press(press, surface.canvas(), [&surface] { return surface.picture(); });
            EXPECT_LE(press.path.size(), room);
            EXPECT_EQ(press.path.capacity(), room) << "the path moved to fresh room";
            EXPECT_GT(press.path.size(), room / 3);
        }
    }

} // namespace
} // namespace frostelle
