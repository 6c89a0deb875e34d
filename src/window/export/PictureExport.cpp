#include "PictureExport.h"

#include "PdfWriter.h"
#include "SvgWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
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

std::optional<PictureFormat> formatOfFileName(const QString& fileName)
{
    const QByteArray name = fileName.toUtf8();
    return formatOfFileName(std::string_view(name.constData(), std::size_t(name.size())));
}

QString extensionOf(PictureFormat format)
{
    const std::string_view extension = entryOf(format).extension;
    return QString::fromLatin1(extension.data(), qsizetype(extension.size()));
}

QImage drawingAreaImage(const PressPicture& press)
{
    if (press.isEmpty())
        return {};
    return press.client.copy(press.drawingArea());
}

QByteArray drawingAreaPng(const PressPicture& press)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawingAreaImage(press).save(&buffer, "PNG");
    return bytes;
}

std::optional<WriteFailure> writePicture(
    const PressPicture& press, const QString& path, PictureFormat format)
{
    if (press.isEmpty())
        return WriteFailure { WriteFailure::Kind::nothingToWrite, {} };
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

    bool written = false;
    QString detail;
    const std::string_view imageWriter = entryOf(format).imageWriter;
    if (!imageWriter.empty()) {
        QImageWriter writer(&file, QByteArray(imageWriter.data(), qsizetype(imageWriter.size())));
        written = writer.write(drawingAreaImage(press));
        if (!written)
            detail = writer.errorString();
    } else if (format == PictureFormat::svg) {
        written = writeSvg(file, press);
    } else if (format == PictureFormat::pdf) {
        written = writePdf(file, press);
    }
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

} // namespace frostelle
