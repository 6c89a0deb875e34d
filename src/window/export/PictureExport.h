#pragma once

#include "PictureFormats.h"
#include "PressPicture.h"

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

// Why a picture was not written. The target is left as it was in every case.
struct WriteFailure {
    enum class Kind {
        folderMissing, // the folder the file should go into does not exist
        notAFile, // the name is taken by a folder, a device or the like
        readOnly, // a file of that name exists that may not be written to
        cannotCreate, // the folder does not let a new file in (permissions, read-only)
        takesNoFiles, // the folder's file system makes no files at all (/proc)
        cannotWrite, // writing stopped part way (a full disk)
        cannotReplace, // the finished file could not be put in the target's place
        nothingToWrite, // no press yet, or a drawing area of no pixels
    };
    Kind kind;
    QString detail; // the system's own words, when it gave any
};

// Writes the press's drawing area into path in the given format, through a temporary file beside
// the target that replaces it only once complete.
std::optional<WriteFailure> writePicture(
    const PressPicture& press, const QString& path, PictureFormat format);

} // namespace frostelle
