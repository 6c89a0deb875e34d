/*
 * Turns a press into a picture file or into PNG bytes. Pixel formats go through Qt's image writer
 * with a cut-out of the window's picture, while SVG and PDF are drawn anew from the press by their
 * own writers. The format's table entry decides which way is taken.
 */
#include "PictureExport.h"

#include "PdfWriter.h"
#include "SvgWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

namespace frostelle {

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
    // With nothing to save the image is null, the save fails and the bytes stay empty.
    drawingAreaImage(press).save(&buffer, "PNG");
    return bytes;
}

std::optional<WriteFailure> writePicture(
    const PressPicture& press, const QString& path, PictureFormat format)
{
    if (press.isEmpty())
        return WriteFailure { WriteFailure::Kind::nothingToWrite, {} };
    // The lambda runs only once the temporary file is open; returning false discards that file and
    // leaves the target alone.
    return writeThroughSaveFile(path, [&](QSaveFile& file, QString& detail) {
        const std::string_view imageWriter = entryOf(format).imageWriter;
        if (!imageWriter.empty()) {
            QImageWriter writer(
                &file, QByteArray(imageWriter.data(), qsizetype(imageWriter.size())));
            const bool written = writer.write(drawingAreaImage(press));
            // These words reach the user unless the file itself reports an error, which then
            // replaces them.
            if (!written)
                detail = writer.errorString();
            return written;
        }
        if (format == PictureFormat::svg)
            return writeSvg(file, press);
        if (format == PictureFormat::pdf)
            return writePdf(file, press);
        return false;
    });
}

} // namespace frostelle
