#include "SaveTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace frostelle {
namespace {

    WriteFailure::Kind kindOf(QFileDevice::FileError error)
    {
        switch (error) {
        case QFileDevice::OpenError:
        case QFileDevice::PermissionsError:
            return WriteFailure::Kind::cannotCreate;
        case QFileDevice::RenameError:
            return WriteFailure::Kind::cannotReplace;
        default:
            return WriteFailure::Kind::cannotWrite;
        }
    }

} // namespace

std::optional<WriteFailure> writeThroughSaveFile(
    const QString& path, const std::function<bool(QSaveFile& file, QString& detail)>& write)
{
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return WriteFailure { WriteFailure::Kind::folderMissing, {} };
    // A temporary file beside a device or a folder would replace it by a plain file on success
    // (for root even /dev/full), so only plain files, or none, are written.
    if (target.exists() && !target.isFile())
        return WriteFailure { WriteFailure::Kind::notAFile, {} };
    // QSaveFile refuses such a file too, but as a write error, which reads like a full disk.
    if (target.exists() && !target.isWritable())
        return WriteFailure { WriteFailure::Kind::readOnly, {} };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // Read at once, as Qt itself reads it after a failed open. A file system that makes no
        // files (/proc) answers the temporary file's creation with "no such file or directory",
        // which in a folder that is there reads as nonsense.
        const int openError = errno;
        if (openError == ENOENT && target.absoluteDir().exists())
            return WriteFailure { WriteFailure::Kind::takesNoFiles, {} };
        return WriteFailure { kindOf(file.error()), file.errorString() };
    }

    QString detail;
    bool written = write(file, detail);
    // Qt's commit renames the temporary file even when flushing its last buffer failed (a full
    // disk), which would put a cut-off file in the target's place; so flush and check first.
    if (written && (!file.flush() || file.error() != QFileDevice::NoError))
        written = false;
    if (!written) {
        if (file.error() != QFileDevice::NoError)
            detail = file.errorString();
        file.cancelWriting();
        return WriteFailure { WriteFailure::Kind::cannotWrite, detail };
    }
    if (!file.commit())
        return WriteFailure { kindOf(file.error()), file.errorString() };
    return std::nullopt;
}

QString quoted(const QString& path) { return u'„' + QDir::toNativeSeparators(path) + u'“'; }

QString failureReason(const QString& path, const WriteFailure& failure)
{
    const QFileInfo target(path);
    const QString detail
        = failure.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(failure.detail);
    switch (failure.kind) {
    case WriteFailure::Kind::folderMissing:
        return QStringLiteral("Den Ordner %1 gibt es nicht.").arg(quoted(target.absolutePath()));
    case WriteFailure::Kind::notAFile:
        return QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(quoted(target.filePath()));
    case WriteFailure::Kind::readOnly:
        return QStringLiteral("Die vorhandene Datei ist schreibgeschützt.");
    case WriteFailure::Kind::cannotCreate:
        return QStringLiteral("Im Ordner %1 lässt sich keine Datei anlegen%2.")
            .arg(quoted(target.absolutePath()), detail);
    case WriteFailure::Kind::takesNoFiles:
        return QStringLiteral("Im Ordner %1 lässt sich keine Datei anlegen (sein Dateisystem "
                              "nimmt keine neuen Dateien auf).")
            .arg(quoted(target.absolutePath()));
    case WriteFailure::Kind::cannotWrite:
        return QStringLiteral("Die Datei ließ sich nicht vollständig schreiben%1; ist der "
                              "Datenträger voll?")
            .arg(detail);
    case WriteFailure::Kind::cannotReplace:
        return QStringLiteral("Die fertige Datei ließ sich nicht an ihren Platz bringen%1.")
            .arg(detail);
    case WriteFailure::Kind::nothingToWrite:
        return QStringLiteral("Es ist noch nichts gezeichnet.");
    }
    return {};
}

} // namespace frostelle
