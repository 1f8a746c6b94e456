/*
 * Turns an SVG file into a recorded picture in two steps: Load notes the path and queues
 * ReadDocument, which reads the bytes and passes them to saveResult through m_Document. There the
 * root element and the declared size decide the status, and QtSvg draws into the picture. A failed
 * read takes the same route, so the owner hears of it too.
 */
#include "Gui/Drawing/WebKitSVGRenderer.h"

#include "Gui/Drawing/PictureRendering.h"
#include "Gui/Drawing/SvgDocumentInfo.h"

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>
#include <QUrl>
#include <climits>
#include <cmath>

namespace {

// A declared size as whole pixels within the int range.
int TruncatedPixels(double value)
{
    // Compared before the cast because converting a double beyond the int range is undefined. The
    // fraction is dropped: 377.95 becomes 377.
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool HasNoSize(double value)
{
    // Negating the comparison makes a NaN count as no size as well.
    return !(value > 0.0) || value == WebKitSVGRenderer::kViewSize;
}

} // namespace

WebKitSVGRendererOwner::~WebKitSVGRendererOwner() = default;

WebKitSVGRenderer::WebKitSVGRenderer(WebKitSVGRendererOwner* owner) : m_Owner(owner), m_Status(STATUS_RENDERED)
{
}

WebKitSVGRenderer::~WebKitSVGRenderer() = default;

void WebKitSVGRenderer::Load(const QUrl& url)
{
    m_Path = url.isLocalFile() ? url.toLocalFile() : QString();
    // Queued on this object: destroying the renderer first drops the call.
    QMetaObject::invokeMethod(
        this, [this] { ReadDocument(); }, Qt::QueuedConnection);
}

void WebKitSVGRenderer::ReadDocument()
{
    QFile file(m_Path);
    const bool ok = !m_Path.isEmpty() && file.open(QIODevice::ReadOnly);
    m_Document = ok ? file.readAll() : QByteArray();
    file.close();
    saveResult(ok);
}

std::unique_ptr<QPicture> WebKitSVGRenderer::TakePicture()
{
    return std::unique_ptr<QPicture>(m_Picture.Release());
}

void WebKitSVGRenderer::saveResult(bool ok)
{
    // The root name is judged before well-formedness, so an HTML page with unclosed tags is
    // reported as not SVG and not as a failed load.
    const SvgDocumentInfo info = ok ? ReadSvgDocumentInfo(m_Document, kViewSize) : SvgDocumentInfo();
    QSvgRenderer svg;
    if (!ok || info.rootName.isEmpty())
        m_Status = STATUS_LOAD_FAILED;
    else if (info.rootName.compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0)
        m_Status = STATUS_NOT_SVG;
    else if (!info.wellFormed || !svg.load(m_Document))
        m_Status = STATUS_LOAD_FAILED;
    else
    {
        m_Status = HasNoSize(info.width) || HasNoSize(info.height) ? STATUS_NO_SIZE : STATUS_RENDERED;
        m_Picture.Reset(new QPicture());
        if (m_Status == STATUS_RENDERED)
            m_Picture.Get()->setBoundingRect(QRect(0, 0, TruncatedPixels(info.width), TruncatedPixels(info.height)));
        QPainter painter(m_Picture.Get());
        painter.setRenderHints(kPictureRenderHints);
        if (info.width > 0.0 && info.height > 0.0)
        {
            // Without a view box the drawing's units are pixels, from the view's corner.
            const QRectF viewport(0.0, 0.0, info.width, info.height);
            if (!info.hasViewBox)
                svg.setViewBox(viewport);
            svg.setAspectRatioMode(Qt::KeepAspectRatio);
            svg.render(&painter, viewport);
        }
        // The recording must be closed before the owner is told, as it may take the picture at
        // once.
        painter.end();
    }
    m_Document.clear();
    if (m_Owner)
        m_Owner->OnRendererFinished();
}
