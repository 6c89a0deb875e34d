#pragma once

#include <concepts>
#include <cstdint>

namespace frostelle {

// What the drawing needs of a window: its sizes, the panel's width, the chosen depth and a canvas
// with a pen. A template parameter rather than a virtual interface, so the depth-12 loop of fifty
// million LineTo calls pays no indirect call when the window can be inlined.
// clang-format off
template <class Window>
concept WindowOperations = requires(Window& window, std::int32_t v)
{
    { window.Depth() } -> std::convertible_to<std::int32_t>;
    { window.ClientWidth() } -> std::convertible_to<std::int32_t>;
    { window.ClientHeight() } -> std::convertible_to<std::int32_t>;
    { window.Width() } -> std::convertible_to<std::int32_t>;
    { window.Height() } -> std::convertible_to<std::int32_t>;
    { window.PanelWidth() } -> std::convertible_to<std::int32_t>;
    window.Rectangle(v, v, v, v);
    window.MoveTo(v, v);
    window.LineTo(v, v);
};
// clang-format on

} // namespace frostelle
