#pragma once

#include "PictureFormats.h"

#include <algorithm>
#include <string_view>

namespace frostelle::test {

// An extension that no entry of the table has, for the cases of a name no writer takes: the
// first of a few pictures' extensions that the table lacks, so that a format added to it
// changes none of those cases.
constexpr std::string_view unknownExtension()
{
    constexpr std::string_view candidates[] = { "jpg", "gif", "tif", "webp", "avif" };
    for (const std::string_view candidate : candidates) {
        if (std::none_of(pictureFormats.begin(), pictureFormats.end(),
                [candidate](
                    const PictureFormatEntry& entry) { return entry.extension == candidate; }))
            return candidate;
    }
    return {};
}
static_assert(!unknownExtension().empty(), "the table has every candidate: name another");

} // namespace frostelle::test
