#include "Gui/Windows/QNSAlertLabel.h"

#include <QPainter>
#include <QTextOption>
#include <QTransform>

namespace {

const int kHeadingPoints = 13;
const int kMessagePoints = 11;

} // namespace

QNSAlertLabel::QNSAlertLabel(const QString& text, bool bold, QWidget* parent) :
    QWidget(parent),
    m_Text(text),
    // A static text breaks lines only at the Unicode line separator: a message's
    // reason after a line feed must start a line of its own.
    m_StaticText(QString(text).replace(QLatin1Char('\n'), QChar(QChar::LineSeparator))),
    m_HintWidth(-1),
    m_HintHeight(-1),
    m_Font(font())
{
    setFixedWidth(kTextWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_Font.setWeight(bold ? QFont::Bold : QFont::Normal);
    m_Font.setPointSize(bold ? kHeadingPoints : kMessagePoints);
    setFont(m_Font);

    m_StaticText.setTextFormat(Qt::PlainText);
    m_StaticText.setTextWidth(kTextWidth);
    QTextOption option = m_StaticText.textOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_StaticText.setTextOption(option);
    m_StaticText.prepare(QTransform(), m_Font);

    m_HintWidth = kTextWidth;
    m_HintHeight = static_cast<int>(m_StaticText.size().height());
    setFixedHeight(m_HintHeight);
}

void QNSAlertLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_Font);
    painter.drawStaticText(0, 0, m_StaticText);
}
