/*
 * Turns the signals of a web view into calls of a callback. The constructor first restricts the
 * view's page and then connects the signals; each slot converts Qt strings or URLs where it has
 * them and calls the matching callback method, in most cases with the stored control pointer. Data
 * flows one way except in linkClicked, where the callback's answer decides whether the view loads
 * the URL.
 */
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

// Gives clicked links and URL changes the same text form, so an owner can compare the two.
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
    using Self = WebControlCallbackQObject;
    connect(view, &QWebView::linkClicked, this, &Self::linkClicked);
    connect(view, &QWebView::loadFinished, this, &Self::loadFinished);
    connect(view, &QWebView::loadProgress, this, &Self::loadProgress);
    connect(view, &QWebView::loadStarted, this, &Self::loadStarted);
    connect(view, &QWebView::selectionChanged, this, &Self::selectionChanged);
    connect(view, &QWebView::statusBarMessage, this, &Self::statusBarMessage);
    connect(view, &QWebView::titleChanged, this, &Self::titleChanged);
    connect(view, &QWebView::urlChanged, this, &Self::urlChanged);
    // This signal comes from the page and not from the view, so it is tied to the page the view
    // has now; a page set on the view later would be neither connected nor restricted.
    connect(view->page(), &QWebPage::linkHovered, this, &Self::linkHovered);
}

void WebControlCallbackQObject::RestrictWebView(QWebView* view)
{
    QWebPage* page = view->page();
    for (QWebSettings::WebAttribute attribute : kDisabledAttributes)
        page->settings()->setAttribute(attribute, false);
    // With this policy the page emits linkClicked instead of navigating, which is what brings a
    // click to the callback.
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // The page is the manager's parent and deletes it along with itself.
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
