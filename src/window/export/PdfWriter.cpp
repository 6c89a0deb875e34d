#include "PdfWriter.h"

#include "PixelCentres.h"
#include "PressColors.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace frostelle {
namespace {

    // A length of pixels in points, 0.75 pt each: exact in at most two decimals.
    std::string points(std::int64_t pixels)
    {
        const std::int64_t hundredths = pixels * 75;
        std::string out;
        appendInteger(out, hundredths / 100);
        const std::int64_t rest = hundredths % 100;
        if (rest != 0) {
            out += '.';
            out += char('0' + rest / 10);
            if (rest % 10 != 0)
                out += char('0' + rest % 10);
        }
        return out;
    }

    std::string colourComponent(int value)
    {
        // Eight bits as a fraction to four places, which is what a reader's eight bits give back.
        const int tenThousandths = (value * 10000 + 127) / 255;
        std::string out = tenThousandths >= 10000 ? "1" : "0.";
        if (tenThousandths < 10000) {
            char digits[5];
            for (int i = 3, rest = tenThousandths; i >= 0; --i, rest /= 10)
                digits[i] = char('0' + rest % 10);
            digits[4] = 0;
            out += digits;
        }
        return out;
    }

    // The operands of rg and RG.
    std::string colour(const QColor& colour)
    {
        return colourComponent(colour.red()) + ' ' + colourComponent(colour.green()) + ' '
            + colourComponent(colour.blue());
    }

    // The clearing rectangle's outline, as in the SVG; the page's edges cut it off.
    void appendOutline(std::string& out, const PressPicture& press)
    {
        const auto [topLeft, bottomRight] = press.clearingOutline();
        appendPoint(out, topLeft);
        out += " m ";
        appendPoint(out, { bottomRight.x, topLeft.y });
        out += " l ";
        appendPoint(out, bottomRight);
        out += " l ";
        appendPoint(out, { topLeft.x, bottomRight.y });
        out += " l h S\n";
    }

    // The page's drawing: in the area's pixels with y downwards, as the SVG's view box has them.
    std::string pageContent(const PressPicture& press)
    {
        const QRect area = press.drawingArea();
        std::string out;
        out.reserve(press.path.size() * 16 + 256);
        out += "0.75 0 0 -0.75 0 " + points(area.height()) + " cm\n";
        out += colour(press.background) + " rg\n0 0 ";
        appendInteger(out, area.width());
        out += ' ';
        appendInteger(out, area.height());
        out += " re f\n" + colour(QColor(penColor)) + " RG 1 w 2 J 0 j 10 M\n";
        appendOutline(out, press);
        for (std::size_t i = 0; i < press.path.size(); ++i) {
            appendPoint(out, press.inDrawingArea(press.path[i].x, press.path[i].y));
            out += i == 0 ? " m\n" : " l\n";
        }
        if (!press.path.empty())
            out += "S\n";
        return out;
    }

    // A PDF file of numbered objects and the table of where each starts.
    class PdfFile {
    public:
        void object(const std::string& body)
        {
            offsets_.push_back(bytes_.size());
            bytes_ += std::to_string(offsets_.size()) + " 0 obj\n" + body + "\nendobj\n";
        }
        void stream(const std::string& dictionary, const QByteArray& data)
        {
            offsets_.push_back(bytes_.size());
            bytes_ += std::to_string(offsets_.size()) + " 0 obj\n<< " + dictionary + " /Length "
                + std::to_string(data.size()) + " >>\nstream\n";
            bytes_.append(data.constData(), std::size_t(data.size()));
            bytes_ += "\nendstream\nendobj\n";
        }
        std::string finish()
        {
            const std::size_t table = bytes_.size();
            bytes_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
            for (const std::size_t offset : offsets_) {
                std::string entry = std::to_string(offset);
                bytes_ += std::string(10 - std::min<std::size_t>(10, entry.size()), '0') + entry
                    + " 00000 n \n";
            }
            bytes_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1)
                + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
            return std::move(bytes_);
        }

    private:
        // The binary comment tells transfer programs that the file is not text.
        std::string bytes_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        std::vector<std::size_t> offsets_;
    };

} // namespace

bool writePdf(QIODevice& device, const PressPicture& press)
{
    // No drawing area, no page: its size would be no length in points.
    if (press.isEmpty())
        return false;
    const QRect area = press.drawingArea();
    const std::string content = pageContent(press);
    // Qt's zlib stream behind the four bytes of length it puts in front is what FlateDecode
    // reads; a deep figure's megabytes of numbers shrink to a fraction.
    const QByteArray packed
        = qCompress(reinterpret_cast<const uchar*>(content.data()), qsizetype(content.size()), 9)
              .mid(4);
    if (packed.isEmpty()) // out of memory: an empty stream would be a blank page
        return false;

    // Qt's own PDF writer keeps pages to whole points, which would stretch a drawing area of an
    // odd width by a fraction of a pixel; this page is the area's exact size.
    PdfFile pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + points(area.width()) + ' '
        + points(area.height()) + "] /Resources << >> /Contents 4 0 R >>");
    pdf.stream("/Filter /FlateDecode", packed);
    const std::string bytes = pdf.finish();
    return device.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace frostelle
