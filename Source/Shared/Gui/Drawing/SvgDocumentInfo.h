// What the SVG renderer reads of a document itself, as a web view lays it out: the root
// element's name, whether the whole document is well-formed, and the declared width and
// height in CSS pixels (96 to the inch), percentages and missing or unreadable sizes
// counted against a view of a fixed size.
#pragma once

#include <QByteArray>
#include <QString>

struct SvgDocumentInfo
{
    // The root element's local name; empty when no element could be read.
    QString rootName;
    // The document parsed to its end without error.
    bool wellFormed = false;
    // The root element has a viewBox attribute.
    bool hasViewBox = false;
    // Declared sizes in pixels.
    double width = 0.0;
    double height = 0.0;
};

// Never fetches anything: external entities and DTDs are not resolved.
SvgDocumentInfo ReadSvgDocumentInfo(const QByteArray& document, double viewSize);

// One length attribute in CSS pixels: a number with an optional unit (px, in, cm, mm,
// pt, pc, em, ex) or a percentage of viewSize. A missing or unreadable text gives 100 %.
double SvgLengthInPixels(const QString& text, double viewSize);
