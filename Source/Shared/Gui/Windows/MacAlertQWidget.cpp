/*
 * Shows an application-modal alert, an icon beside a heading and a message with buttons below, and
 * tells which button ended it. Texts set with SetButtonText must be in place before Run, which
 * derives the shortcuts from them and then blocks in exec. A matching key is claimed in event,
 * comes back through keyPressEvent and clicks its button, so keys and mouse both end in
 * buttonClicked, which stores the choice in m_ClickedButton and closes the dialog.
 */
#include "Gui/Windows/MacAlertQWidget.h"

#include "Gui/Windows/QAppIconWidget.h"
#include "Gui/Windows/QNSAlertLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The alert's layout, in pixels.
const int kMarginLeft = 17;
const int kMarginTop = 16;
const int kMarginRight = 18;
const int kMarginBottom = 18;
const int kTextsMarginLeft = 18;
const int kTextsMarginRight = 12;
const int kTextsSpacing = 12;
const int kButtonsGap = 12;
// The focus trap lies outside the visible area.
const int kTrapPosition = -100;

// The application's icon, else the style's information icon, at 64 x 64.
QPixmap MakeIconPixmap(const QStyle* style)
{
    const int size = QAppIconWidget::kIconSize;
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style->standardIcon(QStyle::SP_MessageBoxInformation);
    // QIcon may deliver a smaller pixmap than asked for, hence the scaling below: 32 x 16 becomes
    // 64 x 32, keeping its proportions.
    const QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

MacAlertQWidget::MacAlertQWidget(const QString& heading, const QString& message,
                                 QDialogButtonBox::StandardButtons buttons, QWidget* parent) :
    QDialog(parent, Qt::WindowFlags()),
    m_ButtonBox(nullptr),
    m_ClickedButton(0)
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowModality(Qt::ApplicationModal);
    // A title bar without minimise or close button, with the application's name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QGuiApplication::applicationDisplayName());

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    mainLayout->setAlignment(Qt::AlignTop);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(0);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    mainLayout->addLayout(columns);

    auto* iconColumn = new QVBoxLayout();
    iconColumn->setSpacing(0);
    iconColumn->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QAppIconWidget(MakeIconPixmap(style()), this);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    iconColumn->addWidget(icon);
    // Takes up the spare height, so the icon stays at the top beside a long text.
    iconColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(iconColumn);

    auto* textColumn = new QVBoxLayout();
    textColumn->setSpacing(kTextsSpacing);
    textColumn->setContentsMargins(kTextsMarginLeft, 0, kTextsMarginRight, 0);
    textColumn->addWidget(new QNSAlertLabel(heading, true, this));
    textColumn->addWidget(new QNSAlertLabel(message, false, this));
    columns->addLayout(textColumn);

    mainLayout->addItem(new QSpacerItem(0, kButtonsGap, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_ButtonBox = new QDialogButtonBox(buttons, Qt::Horizontal, this);
    mainLayout->addWidget(m_ButtonBox);
    for (QAbstractButton* button : m_ButtonBox->buttons())
        button->setMinimumWidth(kMinimumButtonWidth);

    // Takes the focus where nothing else would, out of sight.
    auto* trap = new QLineEdit(this);
    trap->setEnabled(false);
    trap->setGeometry(kTrapPosition, kTrapPosition, 0, 0);

    connect(m_ButtonBox, &QDialogButtonBox::clicked, this, &MacAlertQWidget::buttonClicked);
    // The dialog follows the layout's size hint: it adapts when a button text changes, and the
    // user cannot resize it.
    mainLayout->setSizeConstraint(QLayout::SetFixedSize);
}

void MacAlertQWidget::SetButtonText(QDialogButtonBox::StandardButton button, const QString& text)
{
    // A button that the alert was not made with is ignored.
    if (QPushButton* found = m_ButtonBox->button(button))
        found->setText(text);
}

QKeySequence MacAlertQWidget::MakeShortcut(const QString& text)
{
    // The first letter or digit counts: "&Yes" skips the ampersand and gives Ctrl+Y. A text
    // without any gives an empty sequence.
    for (const QChar c : text)
    {
        const QChar upper = c.toUpper();
        if (upper.isLetterOrNumber())
            return QKeySequence(QStringLiteral("Ctrl+") + upper);
    }
    return QKeySequence();
}

void MacAlertQWidget::SetUpShortcutsAndDefault()
{
    for (QAbstractButton* button : m_ButtonBox->buttons())
    {
        auto* pushButton = qobject_cast<QPushButton*>(button);
        if (pushButton == nullptr)
            continue;
        // Qt's setText replaces a button's shortcut with the one its text defines, so this must
        // come after the last change of text.
        pushButton->setShortcut(MakeShortcut(pushButton->text()));
        const QDialogButtonBox::ButtonRole role = m_ButtonBox->buttonRole(pushButton);
        const bool isDefault = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole;
        // Push buttons in a dialog are auto-default in Qt, and a focused one would take over
        // Enter; switched off, the default stays with the accepting button.
        pushButton->setAutoDefault(false);
        pushButton->setDefault(isDefault);
        if (isDefault)
            pushButton->setFocus(Qt::OtherFocusReason);
    }
}

int MacAlertQWidget::Run()
{
    SetUpShortcutsAndDefault();
    exec();
    // The result of exec tells only accepted from rejected, so the stored button is used instead.
    if (m_ClickedButton != 0)
        return m_ClickedButton;
    // Closed without a click, as by Escape: the answer is Cancel if the alert has it, else No,
    // else 0. An alert with Yes and No gives No, one with only OK gives 0.
    if (m_ButtonBox->button(QDialogButtonBox::Cancel) != nullptr)
        return QDialogButtonBox::Cancel;
    if (m_ButtonBox->button(QDialogButtonBox::No) != nullptr)
        return QDialogButtonBox::No;
    return 0;
}

void MacAlertQWidget::buttonClicked(QAbstractButton* button)
{
    if (button == nullptr)
        return;
    // Stored before done, which lets exec in Run return. A button of another role, such as
    // Discard, closes as Rejected, yet Run still returns it.
    m_ClickedButton = m_ButtonBox->standardButton(button);
    const QDialogButtonBox::ButtonRole role = m_ButtonBox->buttonRole(button);
    done(role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole ? Accepted : Rejected);
}

QPushButton* MacAlertQWidget::FindButtonForKey(const QKeyEvent* event) const
{
    // The box is null until the constructor has made it, and events can arrive before that.
    if (m_ButtonBox == nullptr)
        return nullptr;
    // Without the keypad flag, a digit typed on the numeric keypad matches the same shortcut as
    // one from the main keys.
    const int modifiers = static_cast<int>(event->modifiers() & ~Qt::KeypadModifier);
    const QKeySequence pressed(event->key() | modifiers);
    for (QAbstractButton* button : m_ButtonBox->buttons())
    {
        auto* pushButton = qobject_cast<QPushButton*>(button);
        if (pushButton != nullptr && pushButton->shortcut().matches(pressed) != QKeySequence::NoMatch)
            return pushButton;
    }
    return nullptr;
}

void MacAlertQWidget::keyPressEvent(QKeyEvent* event)
{
    if (QPushButton* button = FindButtonForKey(event))
    {
        event->ignore();
        button->click();
        return;
    }
    // QDialog handles the rest: Escape rejects the dialog and Enter clicks the default button.
    QDialog::keyPressEvent(event);
}

bool MacAlertQWidget::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of a
    // shortcut, so it reaches keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && FindButtonForKey(static_cast<QKeyEvent*>(event)) != nullptr)
    {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}
