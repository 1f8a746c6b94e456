// PopupMenuStylerImp: the style of the pop-up menus and the menus wearing it.
#pragma once

#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <memory>
#include <vector>

class GuiPopupMenu;
class QMenu;

// Fusion, with menu items that hold an accented capital 1.4 times as tall.
class SpaceForCapitalDiacriticStyle : public QProxyStyle
{
    Q_OBJECT

public:
    SpaceForCapitalDiacriticStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    // Whether the text holds one of the accented capitals.
    bool NeedsSpaceAbove(const QString& text) const;

private:
    QRegularExpression m_Pattern;
};

class PopupMenuStylerImp
{
public:
    PopupMenuStylerImp();
    // Takes the style off the menus that still wear it, then deletes it.
    ~PopupMenuStylerImp();

    bool StylePopupMenu(GuiPopupMenu* popup);
    QStyle* GetStyle() const { return m_Style.get(); }

private:
    std::unique_ptr<SpaceForCapitalDiacriticStyle> m_Style;
    std::vector<QPointer<QMenu>> m_Styled;
};
