// WebKitSVGRenderer: renders an SVG file into a QPicture for the asynchronous bitmap
// loader, so that the drawing becomes a picture bitmap drawn at any size and turn. It
// lays the document out as a web view would (its root element's name, its declared size
// at 96 pixels to the inch against a 4095-pixel view) and records QtSvg's rendering; the
// name is kept from the web view it once was. No script runs and nothing is fetched.
//
// Load reads the file from the event loop; saveResult then sets the status and the
// picture and, as its very last step, tells the owner, which may delete the renderer
// from within that call. GUI thread only.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QObject>
#include <QString>
#include <memory>

class QPicture;
class QUrl;

// Told when a rendering has finished, failed or not.
class WebKitSVGRendererOwner
{
public:
    virtual ~WebKitSVGRendererOwner();
    virtual void OnRendererFinished() = 0;
};

class WebKitSVGRenderer : public QObject
{
    Q_OBJECT

public:
    enum Status
    {
        // Rendered; the picture's bounding rectangle is the declared size.
        STATUS_RENDERED = 0,
        // The file could not be read, holds no element or is not well-formed.
        STATUS_LOAD_FAILED = 1,
        // The root element is not "svg" (any case).
        STATUS_NOT_SVG = 2,
        // Rendered, but the declared width or height is 0 (or less) or the whole view;
        // the picture keeps the bounds its drawing gives.
        STATUS_NO_SIZE = 3,
        // Only in a LoadedBitmap: there was no renderer.
        STATUS_NO_RENDERER = 4,
    };
    // The size of the view that percentages and missing sizes count against.
    static constexpr int kViewSize = 4095;

    // The owner (may be null) is not owned.
    explicit WebKitSVGRenderer(WebKitSVGRendererOwner* owner);
    // Also drops a load still waiting: no saveResult follows.
    ~WebKitSVGRenderer() override;

    // Starts loading a local file; saveResult follows from the event loop, never from
    // here. A URL that is no local file fails to load.
    void Load(const QUrl& url);

    int GetStatus() const { return m_Status; }
    // The recorded rendering, owned by the renderer; null until one was made.
    QPicture* GetPicture() const { return m_Picture.Get(); }
    // Hands the picture to the caller; the renderer keeps none.
    std::unique_ptr<QPicture> TakePicture();

public slots:
    // ok: whether the document was read. Sets the status and the picture, then tells the
    // owner; nothing of the renderer is touched after that.
    void saveResult(bool ok);

private:
    void ReadDocument();

    WebKitSVGRendererOwner* m_Owner;
    int m_Status;
    TOwnedPtr<QPicture> m_Picture;
    QString m_Path;
    QByteArray m_Document;
};
