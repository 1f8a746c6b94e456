/*
 * Drives a real QWebView with synthetic mouse input and checks what the bridge passes on. The
 * fixture ties together a view, the bridge and a callback that writes the calls it records as text
 * lines into a log. Show loads a page and waits for the load to end; the tests then click or hover
 * at the centre of an element and wait until the expected line appears. A local listener counts
 * connections, which shows whether a page reached for the network.
 */
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/Web/WebControlCallback.h"
#include "Gui/Windows/Web/WebControlCallbackQObject.h"
#include "TestSupport/Gui/UnreachedListener.h"

#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const int kLoadWaitMs = 20000;

std::string Narrow(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

// Turns calls into log lines that start with a fixed word ("link ", "title ", "url "), so tests
// can match a whole line with Count or just its kind with Has. Progress is left out of the log.
struct RecordingWebCallback : WebControlCallback
{
    std::vector<std::string> log;
    bool followLinks = false;
    GuiWebControl* expected = nullptr;

    // Adds nothing for the expected control, so a wrong pointer breaks exact matches: "started
    // (other control)" is not counted by Count("started").
    std::string Who(GuiWebControl* control) { return control == expected ? "" : " (other control)"; }
    bool OnLinkClicked(GuiWebControl* control, const Kel::String& url) override
    {
        log.push_back("link " + Narrow(url) + Who(control));
        // The answer decides whether the bridge opens the link; with the default false the page
        // stays as it is.
        return followLinks;
    }
    void OnLoadFinished(GuiWebControl* control, bool ok) override
    {
        log.push_back(std::string(ok ? "loaded" : "load failed") + Who(control));
    }
    void OnLoadProgress(GuiWebControl*, int) override {}
    void OnLoadStarted(GuiWebControl* control) override { log.push_back("started" + Who(control)); }
    void OnSelectionChanged(GuiWebControl* control) override { log.push_back("selection" + Who(control)); }
    void OnStatusBarMessage(GuiWebControl*, const Kel::String& text) override
    {
        log.push_back("status " + Narrow(text));
    }
    void OnTitleChanged(GuiWebControl*, const Kel::String& title) override { log.push_back("title " + Narrow(title)); }
    void OnUrlChanged(GuiWebControl*, const Kel::String& url) override { log.push_back("url " + Narrow(url)); }
    void OnLinkHovered(const Kel::String& link, const Kel::String&, const Kel::String& text) override
    {
        // WebKit reports the mouse leaving a link as a hover with empty texts; that is not logged.
        if (!link.IsEmpty())
            log.push_back("hovered " + Narrow(link) + " " + Narrow(text));
    }

    size_t Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    size_t CountPrefixed(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    bool Has(const std::string& prefix) const { return CountPrefixed(prefix) > 0; }
};

// A view over the bridge showing the page; the loopback listener must never be reached.
class WebBridgeTest : public testing::Test
{
protected:
    // The bridge is in place before a page is loaded, so no signal of a load is missed. A failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_Listener.IsListening());
        m_View.resize(400, 300);
        m_Bridge = std::make_unique<WebControlCallbackQObject>(Control(), &m_View, &m_Callback);
        m_Callback.expected = Control();
        m_View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_View));
    }

    // An address that serves purely as an identity: the bridge hands it back and the callback
    // compares it, so no real control is needed behind it.
    GuiWebControl* Control() { return reinterpret_cast<GuiWebControl*>(&m_ControlCell); }

    void Show(const QString& html)
    {
        // Cleared before the load, or the "loaded" line of an earlier page would end the wait at
        // once.
        m_Callback.log.clear();
        m_View.setHtml(html);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_Callback.Has("loaded") || m_Callback.Has("load failed"); }, kLoadWaitMs));
    }

    QPoint CentreOf(const char* selector)
    {
        // The geometry is relative to the frame's content; it fits as a position in the view
        // because these short pages are not scrolled.
        return m_View.page()->mainFrame()->findFirstElement(QString::fromLatin1(selector)).geometry().center();
    }

    QString HttpUrl() { return m_Listener.HttpUrl(); }

    int m_ControlCell = 0;
    TestSupport::UnreachedListener m_Listener;
    QWebView m_View;
    RecordingWebCallback m_Callback;
    // Declared last and so destroyed first, while the view and the callback it points to still
    // exist.
    std::unique_ptr<WebControlCallbackQObject> m_Bridge;
};

} // namespace

// Clicks a web link, a link with a scheme of its own and a file link, and expects each to reach
// the callback once without being followed. The page's script would change the title if JavaScript
// ran.
TEST_F(WebBridgeTest, LinksOfAnySchemeGoToTheCallback)
{
    Show(QStringLiteral("<html><head><title>Help</title><script>document.title='script ran';</script></head><body>"
                        "<p><a id='web' href='%1page'>web</a></p><p><a id='own' href='quorvis:open/7'>own</a></p>"
                        "<p><a id='file' href='file:///tmp/x.txt'>file</a></p></body></html>")
             .arg(HttpUrl()));
    EXPECT_EQ(m_Callback.Count("started"), 1u);
    EXPECT_EQ(m_Callback.Count("title Help"), 1u);
    EXPECT_FALSE(m_Callback.Has("title script")) << "JavaScript is off";

    struct Case
    {
        const char* selector;
        std::string url;
    } cases[] = {
        {"a#web", (HttpUrl() + "page").toStdString()},
        {"a#own", "quorvis:open/7"},
        {"a#file", "file:///tmp/x.txt"},
    };
    // Drops the lines of the first load, so that the "started" count at the end covers just what
    // happens from the clicks on.
    m_Callback.log.clear();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        // The number of link lines before the click; the wait ends when it grows. For the second
        // link it is 1, so the line left by the first cannot satisfy the wait.
        const size_t links = m_Callback.CountPrefixed("link ");
        QTest::mouseClick(&m_View, Qt::LeftButton, Qt::NoModifier, CentreOf(c.selector));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_Callback.CountPrefixed("link ") > links; }, kLoadWaitMs));
        EXPECT_EQ(m_Callback.Count("link " + c.url), 1u);
    }
    // A page loaded after the clicks: a load a refused link started would have started
    // before this one finished.
    m_View.setHtml(QStringLiteral("<html><head><title>Later</title></head></html>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Callback.Has("title Later"); }, kLoadWaitMs));
    // The one start belongs to the page "Later"; a followed link would have added another.
    EXPECT_EQ(m_Callback.Count("started"), 1u) << "refused links are not followed";
}

// Covers two ways to the network: the image is requested while the page loads, the link after the
// callback has agreed to open it.
TEST_F(WebBridgeTest, NothingIsFetchedFromTheNetwork)
{
    Show(QStringLiteral("<html><body><img src='%1image.png'><a id='web' href='%1next'>next</a></body></html>")
             .arg(HttpUrl()));
    // From here OnLinkClicked returns true and the bridge calls setUrl, so the refusal has to come
    // from the network access manager.
    m_Callback.followLinks = true;
    m_Callback.log.clear();
    QTest::mouseClick(&m_View, Qt::LeftButton, Qt::NoModifier, CentreOf("a#web"));
    // Either outcome ends the wait, because the test is about connections and not about how the
    // refused load is reported.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_Callback.Has("load failed") || m_Callback.Has("loaded"); }, kLoadWaitMs));
    EXPECT_TRUE(m_Callback.Has("link ")) << "the callback let the view follow the link";
    EXPECT_EQ(m_Listener.ConnectionsBeforeProbe(), 0) << "neither the image nor the followed link was fetched";
}

TEST_F(WebBridgeTest, HoverAndSelection)
{
    Show(QStringLiteral("<html><body><p>Some text</p><a id='l' href='quorvis:x'>the link</a></body></html>"));
    QTest::mouseMove(&m_View, CentreOf("a#l"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_Callback.Has("hovered"); }, kLoadWaitMs));
    // The line holds the link and its text content; the title argument is not logged.
    EXPECT_EQ(m_Callback.Count("hovered quorvis:x the link"), 1u);

    m_View.page()->triggerAction(QWebPage::SelectAll);
    // Checked without waiting, so the signal has to arrive during triggerAction.
    EXPECT_TRUE(m_Callback.Has("selection"));
}
