// Thousands of random steps through one drawing's life, as a window, a tool and a user make
// them: new sizes and depths, preparations (some with a press straight after, some asked for
// by the canvas during a press), presses, presses on a canvas that fails part way, and the
// drawing destroyed and made anew, sometimes while a preparation runs. Every press that is
// drawn must be the reference drawing's, bit for bit. Small windows keep the references cheap;
// depths from 7 up are walked on the drawing's threads. Under ThreadSanitizer (the tsan preset)
// the same steps look for races between the press, its walkers and the walk ahead.

#include "CollapsedDrawing.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace frostelle {
namespace {

    using test::Call;
    using test::DroppingCanvas;
    using test::FailingCanvas;
    using test::finalState;
    using test::FinalState;
    using test::PreparingCanvas;
    using test::recordCalls;

    struct Reference {
        std::vector<Call> calls;
        FinalState end;
    };

    // FROSTELLE_STRESS_STEPS sets the number of steps (default 3000).
    int steps()
    {
        const char* text = std::getenv("FROSTELLE_STRESS_STEPS");
        return text ? std::max(1, std::atoi(text)) : 3000;
    }

    TEST(StressTest, RandomStepsDrawAsTheReference)
    {
        const WindowGeometry windows[] = {
            {},
            { { 100, 100 }, { 108, 139 }, 65 },
            { { 300, 200 }, { 308, 239 }, 65 },
            { { 200, 320 }, { 208, 359 }, 65 },
            { { 420, 300 }, { 428, 339 }, 130 },
            { { 70, 500 }, { 78, 539 }, 65 },
            { { 65, 40 }, { 73, 79 }, 65 },
            { { 1, 1 }, { 1, 1 }, 65 },
        };
        constexpr int deepest = 9;
        std::map<std::pair<std::size_t, int>, Reference> references;
        auto reference = [&](std::size_t window, int depth) -> const Reference& {
            auto [at, made] = references.try_emplace({ window, depth });
            if (made) {
                at->second.calls = recordCalls<DroppingCanvas>(depth, windows[window]);
                at->second.end = finalState();
            }
            return at->second;
        };

        std::mt19937 random(20261224);
        auto below = [&random](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
        };
        auto chooseDepth = [&] { return static_cast<int>(below(deepest + 1)); };
        auto drawing = std::make_unique<CollapsedDrawing>();
        std::size_t window = 0;
        int depth = 0;
        int presses = 0;

        auto expectPress = [&](std::size_t in, int at, const std::string& step) {
            SCOPED_TRACE(testing::Message() << step << ": " << windows[in] << " depth " << at);
            const Reference& expected = reference(in, at);
            const auto drawn = recordCalls(at, windows[in], *drawing);
            ++presses;
            ASSERT_EQ(drawn.size(), expected.calls.size());
            ASSERT_EQ(drawn, expected.calls);
            ASSERT_EQ(finalState(), expected.end) << "bit for bit";
        };

        const int count = steps();
        for (int step = 0; step < count && !HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            switch (below(8)) {
            case 0: // the window is resized, the depth changed
                window = below(std::size(windows));
                depth = chooseDepth();
                break;
            case 1: // the window prepares its size and depth; the click may follow at once
                drawing->prepareSides(depth, windows[window]);
                if (below(2) == 0)
                    expectPress(window, depth, "a press straight after a preparation");
                break;
            case 2: { // a preparation for another window, then a press in this one
                const WindowGeometry& other = windows[below(std::size(windows))];
                drawing->prepareSides(chooseDepth(), other);
                expectPress(window, depth, "a press after another window's preparation");
                break;
            }
            case 3:
            case 4:
                expectPress(window, depth, "a press");
                break;
            case 5: { // the canvas fails part way
                FailingCanvas canvas(1 + below(40));
                FixedWindow fixed(windows[window], depth, canvas);
                try {
                    ZeichnenButtonClickCollapsed(fixed, *drawing);
                } catch (const std::runtime_error&) {
                }
                break;
            }
            case 6: { // the canvas asks for a preparation of another window during the press
                const std::size_t other = below(std::size(windows));
                const int otherDepth = chooseDepth();
                PreparingCanvas canvas(*drawing, windows[other], otherDepth, { 1 + below(200) });
                FixedWindow fixed(windows[window], depth, canvas);
                ZeichnenButtonClickCollapsed(fixed, *drawing);
                ++presses;
                const Reference& expected = reference(window, depth);
                ASSERT_EQ(canvas.calls, expected.calls) << "a press that prepared another window";
                ASSERT_EQ(finalState(), expected.end) << "bit for bit";
                if (below(2) == 0)
                    expectPress(other, otherDepth, "a press in the window prepared for");
                break;
            }
            case 7: // the drawing goes (a window closed), sometimes during a preparation
                if (below(2) == 0)
                    drawing->prepareSides(deepest, windows[window]);
                drawing = std::make_unique<CollapsedDrawing>();
                break;
            }
        }
        EXPECT_GT(presses, count / 4);
    }

} // namespace
} // namespace frostelle
