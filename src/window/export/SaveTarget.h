#pragma once

#include <QString>

#include <functional>
#include <optional>

class QSaveFile;

namespace frostelle {

// Why a file was not written. The target is left as it was in every case.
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

// Writes the file at path the way a saved picture and a page printed into a file are written:
// only over a plain file or none, through a temporary file beside the target that takes its
// place once complete. write fills the temporary file and says whether all of it went in; the
// words it leaves in detail (a writer's own) go with the failure.
std::optional<WriteFailure> writeThroughSaveFile(
    const QString& path, const std::function<bool(QSaveFile& file, QString& detail)>& write);

// A path as the window's messages quote it, with the system's separators: „/tmp/a.png“.
QString quoted(const QString& path);

// Why the file at path was not written, in the window's words.
QString failureReason(const QString& path, const WriteFailure& failure);

} // namespace frostelle
