// WebControlCallbackQObject: the signal bridge of a web view: its link, load,
// selection, status, title and URL signals, and its page's hovered links, become calls
// of the WebControlCallback (never null). It also locks the view down: JavaScript,
// plugins and Java off, every link handed to the callback instead of followed, and
// nothing fetched but local files, Qt resources and data URLs. URLs pass as the text
// of QUrl::toString. The control owns the bridge.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class GuiWebControl;
class QWebView;
class WebControlCallback;

class WebControlCallbackQObject : public QObject
{
    Q_OBJECT

public:
    WebControlCallbackQObject(GuiWebControl* control, QWebView* view, WebControlCallback* callback);

    // JavaScript, plugins and Java off; links delegated; network requests refused.
    static void RestrictWebView(QWebView* view);

public slots:
    void linkClicked(const QUrl& url);
    void loadFinished(bool ok);
    void loadProgress(int percent);
    void loadStarted();
    void selectionChanged();
    void statusBarMessage(const QString& text);
    void titleChanged(const QString& title);
    void urlChanged(const QUrl& url);
    void linkHovered(const QString& link, const QString& title, const QString& textContent);

private:
    QWebView* m_View;
    GuiWebControl* m_Control;
    WebControlCallback* m_Callback;
};
