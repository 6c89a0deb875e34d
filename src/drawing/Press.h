#pragma once

#include "CollapsedSnowflake.h"
#include "Snowflake.h"
#include "WindowOperations.h"

namespace frostelle {

// The two drawings of a press. everyCall is the reference: one LineTo per segment, as Move makes
// them, fifty million at depth 12. collapsed is what the window draws: the same calls less each
// LineTo that repeats the pen's own point, the same pixels in a fraction of the time.
enum class Drawing { everyCall, collapsed };

template <WindowOperations Window> void drawPress(Window& window, Drawing drawing)
{
    if (drawing == Drawing::collapsed)
        ZeichnenButtonClickCollapsed(window);
    else
        ZeichnenButtonClick(window);
}

} // namespace frostelle
