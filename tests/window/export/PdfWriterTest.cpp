#include "PdfWriter.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace frostelle {
namespace {

    PressPicture pressWithPath(std::vector<PixelPoint> path)
    {
        PressPicture press;
        press.geometry = { { 300, 200 }, { 316, 239 }, 65 };
        press.depth = 1;
        press.background = QColor(212, 208, 200);
        press.client = QImage(300, 200, QImage::Format_RGB32);
        press.path = std::move(path);
        return press;
    }

    QByteArray written(const PressPicture& press)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writePdf(buffer, press));
        return buffer.data();
    }

    // A position in the file, as QByteArray counts them: qsizetype is 32 bits on 32-bit systems.
    qsizetype numberAt(const QByteArray& text)
    {
        return static_cast<qsizetype>(std::stoll(text.toStdString()));
    }

    qsizetype numberAfter(const QByteArray& pdf, const QByteArray& key, qsizetype from = 0)
    {
        const qsizetype at = pdf.indexOf(key, from);
        return at < 0 ? -1 : numberAt(pdf.mid(at + key.size(), 20));
    }

    // What a reader goes by: startxref names the table, each entry of the table the start of its
    // object, the trailer's size the number of entries, and the stream's length its bytes to the
    // word endstream. A reader such as poppler mends a wrong table unasked, so a rendering alone
    // would not tell.
    TEST(PdfWriterTest, TheTableAndTheStreamLengthAreExact)
    {
        const QByteArray pdf = written(pressWithPath({ { 100, 20 }, { 101, 21 }, { 150, 90 } }));
        ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
        ASSERT_TRUE(pdf.endsWith("%%EOF\n"));

        const qsizetype table = numberAfter(pdf, "startxref\n", pdf.lastIndexOf("trailer"));
        ASSERT_GT(table, 0);
        ASSERT_EQ(pdf.mid(table, 5), "xref\n");
        const qsizetype entries = numberAfter(pdf, "xref\n0 ", table);
        ASSERT_EQ(entries, 5); // the free entry and four objects
        EXPECT_EQ(numberAfter(pdf, "/Size ", table), entries);
        const qsizetype first = pdf.indexOf('\n', table + 5) + 1;
        EXPECT_EQ(pdf.mid(first, 20), "0000000000 65535 f \n");
        for (qsizetype object = 1; object < entries; ++object) {
            const QByteArray entry = pdf.mid(first + 20 * object, 20);
            ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.toStdString();
            const qsizetype offset = numberAt(entry.left(10));
            EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"))
                << "object " << object << " is not at " << offset;
        }

        const qsizetype length = numberAfter(pdf, "/Length ");
        const qsizetype data = pdf.indexOf(">>\nstream\n") + 10;
        ASSERT_GT(length, 0);
        EXPECT_EQ(pdf.mid(data + length, 10), "\nendstream");
    }

    // Points left of the panel and above the area are written as their pixels' centres too, the
    // sign on the centre and not on the pixel: -5 is the pixel whose centre is -4.5.
    TEST(PdfWriterTest, PointsOutsideTheAreaAreTheirPixelsCentres)
    {
        const QByteArray pdf = written(pressWithPath({ { 60, -3 }, { 65, 0 }, { 64, -1 } }));
        const qsizetype length = numberAfter(pdf, "/Length ");
        const QByteArray packed = pdf.mid(pdf.indexOf(">>\nstream\n") + 10, length);
        // qUncompress wants the size in front; a guess that is too small only costs it a retry.
        const QByteArray content = qUncompress(QByteArray("\0\0\x10\0", 4) + packed);
        ASSERT_FALSE(content.isEmpty());
        EXPECT_TRUE(content.contains("-4.5 -2.5 m\n0.5 0.5 l\n-0.5 -0.5 l\nS\n"))
            << content.toStdString();
        // The page is the area at 0.75 pt a pixel: 235 x 200 pixels.
        EXPECT_TRUE(pdf.contains("/MediaBox [0 0 176.25 150]"));
    }

    TEST(PdfWriterTest, NoDrawingAreaWritesNothing)
    {
        PressPicture press = pressWithPath({ { 100, 20 } });
        press.geometry.panel = press.geometry.client.width;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(writePdf(buffer, press));
        EXPECT_TRUE(buffer.data().isEmpty());
    }

} // namespace
} // namespace frostelle
