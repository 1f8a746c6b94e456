// QNSAlertLabel: the heading or the message of an alert (MacAlertQWidget): plain text
// wrapped to a fixed width of 293 pixels (at word boundaries, else anywhere) and broken
// at each line feed, bold at 13 points or normal at 11, as tall as the wrapped text.
// Markup in the text is shown as the characters it is made of: the texts come from
// anywhere, a server included.
#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

class QNSAlertLabel : public QWidget
{
    Q_OBJECT
    // Read by the tests' alert responder.
    Q_PROPERTY(QString text READ GetText)

public:
    static constexpr int kTextWidth = 293;

    QNSAlertLabel(const QString& text, bool bold, QWidget* parent);

    QSize sizeHint() const override { return QSize(m_HintWidth, m_HintHeight); }
    const QString& GetText() const { return m_Text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_Text;
    QStaticText m_StaticText;
    int m_HintWidth;
    int m_HintHeight;
    QFont m_Font;
};
