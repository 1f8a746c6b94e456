#include "Gui/Controls/PopupMenuStyler.h"

#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Controls/PopupMenuStylerImp.h"

#include <QMenu>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

// How much taller an item with an accented capital is; heights are truncated.
constexpr double kCapitalDiacriticHeightFactor = 1.4;

// The accented capitals: U+00C0-U+00C5, U+00C8-U+00CF, U+00D2-U+00D6, U+00D9-U+00DC,
// U+00D1, U+0178, U+00DD. Not Æ, Ç, Ð, × or Ø, whose marks do not rise above the letter.
QString CapitalDiacriticPattern()
{
    return QStringLiteral("^.*[\u00C0-\u00C5\u00C8-\u00CF\u00D2-\u00D6\u00D9-\u00DC\u00D1\u0178\u00DD]+.*$");
}

} // namespace

SpaceForCapitalDiacriticStyle::SpaceForCapitalDiacriticStyle() :
    QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
    m_Pattern(CapitalDiacriticPattern(), QRegularExpression::DotMatchesEverythingOption)
{
}

bool SpaceForCapitalDiacriticStyle::NeedsSpaceAbove(const QString& text) const
{
    return m_Pattern.match(text).hasMatch();
}

QSize SpaceForCapitalDiacriticStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                                      const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const QStyleOptionMenuItem* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item && NeedsSpaceAbove(item->text))
        result.setHeight(static_cast<int>(result.height() * kCapitalDiacriticHeightFactor));
    return result;
}

PopupMenuStylerImp::PopupMenuStylerImp() : m_Style(new SpaceForCapitalDiacriticStyle())
{
}

PopupMenuStylerImp::~PopupMenuStylerImp()
{
    for (const QPointer<QMenu>& menu : m_Styled)
        if (menu && menu->style() == m_Style.get())
            menu->setStyle(nullptr);
}

bool PopupMenuStylerImp::StylePopupMenu(GuiPopupMenu* popup)
{
    QMenu* menu = popup ? popup->GetMenuHandle().Get() : nullptr;
    if (!m_Style || !menu)
        return false;
    menu->setStyle(m_Style.get());
    // Menus already gone are dropped, so the list stays as long as the living menus.
    m_Styled.erase(std::remove_if(m_Styled.begin(), m_Styled.end(), [](const QPointer<QMenu>& m) { return !m; }),
                   m_Styled.end());
    m_Styled.push_back(menu);
    return true;
}

PopupMenuStyler::PopupMenuStyler() : m_Imp(new PopupMenuStylerImp())
{
}

PopupMenuStyler::~PopupMenuStyler()
{
    m_Imp.Reset(nullptr);
}

bool PopupMenuStyler::StylePopupMenu(GuiPopupMenu* popup)
{
    return m_Imp.Get() ? m_Imp.Get()->StylePopupMenu(popup) : false;
}

IPopupMenuStyler* CreateControlsPopupMenuStyler()
{
    return new PopupMenuStyler();
}
