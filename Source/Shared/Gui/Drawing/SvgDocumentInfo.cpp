/*
 * Reads the root element of a document and turns its declared width and height into pixels.
 * ReadSvgDocumentInfo streams to the end of the input, so an error far behind the root still
 * clears wellFormed, and passes each size attribute to SvgLengthInPixels, which looks its unit up
 * in kUnits. FirstTagName is the fallback for input in which the XML reader meets no element.
 */
#include "Gui/Drawing/SvgDocumentInfo.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const double kPixelsPerInch = 96.0;
const double kMmPerInch = 25.4;
const double kPointsPerInch = 72.0;
const double kPicasPerInch = 6.0;
// A web view's default font: 16 pixels to the em, half of that to the ex.
const double kPixelsPerEm = 16.0;
const double kPixelsPerEx = 8.0;

struct UnitRow
{
    const char* unit;
    double pixels;
};

// Pixels per unit; the empty unit makes a plain number count as pixels. 2.54cm gives 2.54 x 96 /
// 25.4 x 10 = 96.
const UnitRow kUnits[] = {
    {"", 1.0},
    {"px", 1.0},
    {"in", kPixelsPerInch},
    {"cm", kPixelsPerInch / kMmPerInch * 10.0},
    {"mm", kPixelsPerInch / kMmPerInch},
    {"pt", kPixelsPerInch / kPointsPerInch},
    {"pc", kPixelsPerInch / kPicasPerInch},
    {"em", kPixelsPerEm},
    {"ex", kPixelsPerEx},
};

// Past comments, processing instructions and declarations to the first tag's name: for
// documents that are not XML at all (an HTML page), whose root name still tells what
// they are.
QString FirstTagName(const QByteArray& document)
{
    static const QRegularExpression prolog(
        QStringLiteral(R"(^(?:\s+|<\?.*?\?>|<!--.*?-->|<![^>]*>)*<([A-Za-z_][\w.:-]*))"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = prolog.match(QString::fromUtf8(document));
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1);
    // "svg:svg" becomes "svg". Without a colon lastIndexOf gives -1, so mid(0) keeps the whole
    // name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

double SvgLengthInPixels(const QString& text, double viewSize)
{
    // Units match in lower case only, so "10PX" counts as unreadable. In "2em" the e has no digits
    // after it, so it is left to the unit instead of starting an exponent.
    static const QRegularExpression length(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*(%|[a-z]*)\s*$)"));
    const QRegularExpressionMatch match = length.match(text);
    if (text.isNull() || !match.hasMatch())
        return viewSize;
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit == QLatin1String("%"))
        return number * viewSize / 100.0;
    for (const UnitRow& row : kUnits)
        if (unit == QLatin1String(row.unit))
            return number * row.pixels;
    // A well-formed length with a unit outside the table, such as "10foo", ends here.
    return viewSize;
}

SvgDocumentInfo ReadSvgDocumentInfo(const QByteArray& document, double viewSize)
{
    SvgDocumentInfo info;
    QXmlStreamReader reader(document);
    while (!reader.atEnd() && !reader.hasError())
    {
        // Only the first start element is recorded; the loop reads on so that later errors are
        // found.
        if (reader.readNext() != QXmlStreamReader::StartElement || !info.rootName.isEmpty())
            continue;
        info.rootName = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto value = [&](const char* name) {
            return attributes.hasAttribute(QLatin1String(name)) ? attributes.value(QLatin1String(name)).toString()
                                                                : QString();
        };
        info.width = SvgLengthInPixels(value("width"), viewSize);
        info.height = SvgLengthInPixels(value("height"), viewSize);
        info.hasViewBox = attributes.hasAttribute(QLatin1String("viewBox"));
    }
    info.wellFormed = !reader.hasError() && !info.rootName.isEmpty();
    // Comes after wellFormed is set, so a name found this way never makes the document count as
    // well-formed. The sizes stay 0.
    if (info.rootName.isEmpty())
        info.rootName = FirstTagName(document);
    return info;
}
