#include "PdfWriter.h"
#include "SvgWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace frostelle {
namespace {

    // The clearing rectangle's outline, exactly as each file writes it: the canvas's
    // Rectangle(0, 0, Width, Height) on the outer size, its pen on the pixel centres of its first
    // and last column and row (x + 0.5, y + 0.5), in the drawing area's coordinates (the panel's
    // width to the left). A renderer would hide a line moved by one pixel to the inside, or
    // corners rounded to whole pixels, under the background's edge; the text does not.
    struct Outline {
        const char* name;
        WindowGeometry geometry;
        const char* svg; // the path's d
        const char* pdf; // the content stream's line
    };

    const Outline outlines[] = {
        { "the default window", { { 727, 580 }, { 735, 619 }, 65 },
            "M-64.5 0.5L669.5 0.5 669.5 618.5 -64.5 618.5Z",
            "-64.5 0.5 m 669.5 0.5 l 669.5 618.5 l -64.5 618.5 l h S\n" },
        { "a small window", { { 300, 200 }, { 316, 239 }, 65 },
            "M-64.5 0.5L250.5 0.5 250.5 238.5 -64.5 238.5Z",
            "-64.5 0.5 m 250.5 0.5 l 250.5 238.5 l -64.5 238.5 l h S\n" },
        { "no panel", { { 100, 50 }, { 108, 89 }, 0 }, "M0.5 0.5L107.5 0.5 107.5 88.5 0.5 88.5Z",
            "0.5 0.5 m 107.5 0.5 l 107.5 88.5 l 0.5 88.5 l h S\n" },
        // An outer size of one pixel: the rectangle is a dot at the window's corner.
        { "a one-pixel window", { { 100, 50 }, { 1, 1 }, 10 },
            "M-9.5 0.5L-9.5 0.5 -9.5 0.5 -9.5 0.5Z",
            "-9.5 0.5 m -9.5 0.5 l -9.5 0.5 l -9.5 0.5 l h S\n" },
    };

    PressPicture pressOf(const WindowGeometry& geometry)
    {
        PressPicture press;
        press.geometry = geometry;
        press.depth = 0;
        press.background = QColor(212, 208, 200);
        press.client = QImage(geometry.client.width, geometry.client.height, QImage::Format_RGB32);
        press.path = { { 70, 10 }, { 80, 20 } };
        return press;
    }

    QString svgOutline(const PressPicture& press)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writeSvg(buffer, press));
        QXmlStreamReader xml(buffer.data());
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path"
                && xml.attributes().value(QLatin1String("id")) == u"outline")
                return xml.attributes().value(QLatin1String("d")).toString();
        }
        return {};
    }

    std::string pdfContent(const PressPicture& press)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writePdf(buffer, press));
        const QByteArray pdf = buffer.data();
        const qsizetype key = pdf.indexOf("/Length ");
        const qsizetype data = pdf.indexOf(">>\nstream\n") + 10;
        if (key < 0 || data < 10)
            return {};
        const auto length = static_cast<qsizetype>(std::stoll(pdf.mid(key + 8, 20).toStdString()));
        // qUncompress wants the size in front; a guess that is too small only costs it a retry.
        return qUncompress(QByteArray("\0\0\x10\0", 4) + pdf.mid(data, length)).toStdString();
    }

    TEST(ClearingOutlineTest, TheSvgHasItOnThePixelCentres)
    {
        for (const Outline& outline : outlines) {
            SCOPED_TRACE(outline.name);
            EXPECT_EQ(svgOutline(pressOf(outline.geometry)).toStdString(), outline.svg);
        }
    }

    TEST(ClearingOutlineTest, ThePdfHasItOnThePixelCentres)
    {
        for (const Outline& outline : outlines) {
            SCOPED_TRACE(outline.name);
            const std::string content = pdfContent(pressOf(outline.geometry));
            // Drawn with the one-pixel pen, after the background and before the figure.
            const std::string pen = " RG 1 w 2 J 0 j 10 M\n";
            const std::size_t at = content.find(pen);
            ASSERT_NE(at, std::string::npos) << content;
            const std::string line = content.substr(at + pen.size(), std::strlen(outline.pdf));
            EXPECT_EQ(line, outline.pdf) << content;
        }
    }

} // namespace
} // namespace frostelle
