#pragma once

#include "TraceArguments.h"

#include <QImage>

namespace frostelle {

// The press painted with the window's own canvas into an image of the client area, the panel's
// part left in the form's colour: what the window shows, made without one. A null image when
// the client area is empty or too large to hold.
QImage paintTrace(const TraceOptions& options);

} // namespace frostelle
