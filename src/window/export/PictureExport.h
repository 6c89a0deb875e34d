#pragma once

#include "PictureFormats.h"
#include "PressPicture.h"
#include "SaveTarget.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace frostelle {

std::optional<PictureFormat> formatOfFileName(const QString& fileName);
QString extensionOf(PictureFormat format); // "png", ...

// The drawing area's pixels, a copy of its own (so it does not hold on to the window's picture);
// null when there is nothing to save.
QImage drawingAreaImage(const PressPicture& press);
// The same pixels as a PNG file's bytes, as the clipboard gets them.
QByteArray drawingAreaPng(const PressPicture& press);

// Writes the press's drawing area into path in the given format, through a temporary file beside
// the target that replaces it only once complete.
std::optional<WriteFailure> writePicture(
    const PressPicture& press, const QString& path, PictureFormat format);

} // namespace frostelle
