#pragma once

#include "CollapsedDrawing.h"
#include "Snowflake.h"
#include "WindowOperations.h"

namespace frostelle {

// The two drawings of a press. everyCall is the reference: one LineTo per segment, as Move makes
// them, fifty million at depth 12. collapsed is what the window draws: the same calls less each
// LineTo that repeats the pen's own point, the same pixels in a fraction of the time, drawn by
// the caller's CollapsedDrawing.
enum class Drawing { everyCall, collapsed };

template <WindowOperations Window>
void drawPress(Window& window, Drawing drawing, CollapsedDrawing& collapsed)
{
    if (drawing == Drawing::collapsed)
        ZeichnenButtonClickCollapsed(window, collapsed);
    else
        ZeichnenButtonClick(window);
}

} // namespace frostelle
