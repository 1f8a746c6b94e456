#include "Gui/Windows/Web/WebControlCallbackQObject.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/Web/LocalOnlyNetworkAccessManager.h"
#include "Gui/Windows/Web/WebControlCallback.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

const QWebSettings::WebAttribute kDisabledAttributes[] = {
    QWebSettings::JavascriptEnabled,
    QWebSettings::PluginsEnabled,
    QWebSettings::JavaEnabled,
};

Kel::String UrlText(const QUrl& url)
{
    return FromQString(url.toString());
}

} // namespace

WebControlCallbackQObject::WebControlCallbackQObject(GuiWebControl* control, QWebView* view,
                                                     WebControlCallback* callback) :
    m_View(view),
    m_Control(control),
    m_Callback(callback)
{
    RestrictWebView(view);
    connect(view, SIGNAL(linkClicked(const QUrl&)), this, SLOT(linkClicked(const QUrl&)));
    connect(view, SIGNAL(loadFinished(bool)), this, SLOT(loadFinished(bool)));
    connect(view, SIGNAL(loadProgress(int)), this, SLOT(loadProgress(int)));
    connect(view, SIGNAL(loadStarted()), this, SLOT(loadStarted()));
    connect(view, SIGNAL(selectionChanged()), this, SLOT(selectionChanged()));
    connect(view, SIGNAL(statusBarMessage(const QString&)), this, SLOT(statusBarMessage(const QString&)));
    connect(view, SIGNAL(titleChanged(const QString&)), this, SLOT(titleChanged(const QString&)));
    connect(view, SIGNAL(urlChanged(const QUrl&)), this, SLOT(urlChanged(const QUrl&)));
    connect(view->page(), SIGNAL(linkHovered(const QString&, const QString&, const QString&)), this,
            SLOT(linkHovered(const QString&, const QString&, const QString&)));
}

void WebControlCallbackQObject::RestrictWebView(QWebView* view)
{
    QWebPage* page = view->page();
    for (QWebSettings::WebAttribute attribute : kDisabledAttributes)
        page->settings()->setAttribute(attribute, false);
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    page->setNetworkAccessManager(new LocalOnlyNetworkAccessManager(page));
}

void WebControlCallbackQObject::linkClicked(const QUrl& url)
{
    if (m_Callback->OnLinkClicked(m_Control, UrlText(url)))
        m_View->setUrl(url);
}

void WebControlCallbackQObject::loadFinished(bool ok)
{
    m_Callback->OnLoadFinished(m_Control, ok);
}

void WebControlCallbackQObject::loadProgress(int percent)
{
    m_Callback->OnLoadProgress(m_Control, percent);
}

void WebControlCallbackQObject::loadStarted()
{
    m_Callback->OnLoadStarted(m_Control);
}

void WebControlCallbackQObject::selectionChanged()
{
    m_Callback->OnSelectionChanged(m_Control);
}

void WebControlCallbackQObject::statusBarMessage(const QString& text)
{
    m_Callback->OnStatusBarMessage(m_Control, FromQString(text));
}

void WebControlCallbackQObject::titleChanged(const QString& title)
{
    m_Callback->OnTitleChanged(m_Control, FromQString(title));
}

void WebControlCallbackQObject::urlChanged(const QUrl& url)
{
    m_Callback->OnUrlChanged(m_Control, UrlText(url));
}

void WebControlCallbackQObject::linkHovered(const QString& link, const QString& title, const QString& textContent)
{
    m_Callback->OnLinkHovered(FromQString(link), FromQString(title), FromQString(textContent));
}
