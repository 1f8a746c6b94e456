/*
 * Checks how the text and the value of a Qt object are read and written through its properties,
 * with the rules that differ by widget class. Two small helpers turn the strings into std::string
 * and back, so the cases can compare plain text. Reading and writing are not mirror images: some
 * classes accept a text they do not give back, and others show one that can't be set. Objects
 * without a fitting property, and null, are tried as well.
 */
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtControlPropertyAccess.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <string>

namespace {

// Takes any QObject, null included, since the tests also pass objects that are not widgets.
std::string Text(const QObject* object)
{
    return ToQString(QtControlPropertyAccess::GetText(object)).toStdString();
}

void SetText(QObject* object, const char* text)
{
    QtControlPropertyAccess::SetText(object, FromQString(QString::fromUtf8(text)));
}

} // namespace

TEST(QtControlPropertyAccess, ReadsTheFirstTextPropertyOfEachClass)
{
    QMainWindow topLevel;
    // [*] is Qt's place for the mark of unsaved changes. It is removed on reading from a top-level
    // window; the child below keeps it.
    topLevel.setWindowTitle(QStringLiteral("Report[*]"));
    QMainWindow child(&topLevel);
    child.setWindowTitle(QStringLiteral("Child[*]"));
    // The title is set and still not returned as text, although SetText on a menu does write the
    // title.
    QMenu menu;
    menu.setTitle(QStringLiteral("File"));
    QGroupBox group(QStringLiteral("Options"));
    QPushButton button(QStringLiteral("Press"));
    QSpinBox spin;
    spin.setValue(5);
    QSlider slider;
    slider.setValue(42);
    QPlainTextEdit plain(QStringLiteral("plain\ntext"));
    QComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    combo.setCurrentIndex(1);
    QWidget bare;
    QObject notAWidget;
    struct Case
    {
        const char* trace;
        const QObject* object;
        std::string text;
    } cases[] = {
        {"top-level main window: the marker goes", &topLevel, "Report"},
        {"child main window: as it is", &child, "Child[*]"},
        {"a menu has no text", &menu, ""},
        {"group box: its title", &group, "Options"},
        {"push button", &button, "Press"},
        {"spin box: its shown text", &spin, "5"},
        {"slider: its value", &slider, "42"},
        {"plain-text edit", &plain, "plain\ntext"},
        {"combo box: the current item", &combo, "Beta"},
        {"bare widget: its empty title", &bare, ""},
        {"no property at all", &notAWidget, ""},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(Text(c.object), c.text);
    }
}

TEST(QtControlPropertyAccess, WritesByClass)
{
    QMainWindow topLevel;
    // Writing to a top-level window adds the marker at the end if the text has none; a child
    // window gets the text unchanged.
    SetText(&topLevel, "Report");
    EXPECT_EQ(topLevel.windowTitle().toStdString(), "Report[*]");
    SetText(&topLevel, "Draft [*] copy");
    EXPECT_EQ(topLevel.windowTitle().toStdString(), "Draft [*] copy") << "a marker anywhere is kept";
    QMainWindow child(&topLevel);
    SetText(&child, "Child");
    EXPECT_EQ(child.windowTitle().toStdString(), "Child");

    QSpinBox spin;
    // Starts at 5 so that a text of "7" taken by mistake would show; SetValue is the way to change
    // this widget.
    spin.setValue(5);
    SetText(&spin, "7");
    EXPECT_EQ(spin.value(), 5) << "text never sets an integer spin box";
    QtControlPropertyAccess::SetValue(&spin, 7);
    EXPECT_EQ(spin.value(), 7);

    QDoubleSpinBox doubleSpin;
    SetText(&doubleSpin, "2.5");
    EXPECT_DOUBLE_EQ(doubleSpin.value(), 2.5);
    // The earlier 2.5 is not kept: unreadable text counts as 0 and is written.
    SetText(&doubleSpin, "$ 3");
    EXPECT_DOUBLE_EQ(doubleSpin.value(), 0.0) << "text that is no number reads 0";

    QComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    SetText(&combo, "Beta");
    EXPECT_EQ(combo.currentIndex(), 1);
    // A match that ignored case would select index 0, so staying at 1 shows that nothing matched.
    SetText(&combo, "alpha");
    EXPECT_EQ(combo.currentIndex(), 1) << "letter case counts";
    SetText(&combo, "Gamma");
    EXPECT_EQ(combo.currentIndex(), 1);
    // An unknown text is ignored by a fixed list; once editable, the box takes it into its line
    // edit, without adding an item.
    combo.setEditable(true);
    SetText(&combo, "Gamma");
    EXPECT_EQ(combo.lineEdit()->text().toStdString(), "Gamma");
    EXPECT_EQ(combo.count(), 2);

    QMenu menu;
    SetText(&menu, "Edit");
    EXPECT_EQ(menu.title().toStdString(), "Edit");
    QGroupBox group;
    SetText(&group, "Options");
    EXPECT_EQ(group.title().toStdString(), "Options");

    QLabel label;
    // A frame smaller than the label, so that the reset made by setting the text can be seen.
    label.setFrameRect(QRect(1, 1, 5, 5));
    SetText(&label, "Caption");
    EXPECT_EQ(label.text().toStdString(), "Caption");
    EXPECT_EQ(label.frameRect(), label.rect()) << "the frame covers the label again";
    QPlainTextEdit plain;
    SetText(&plain, "line");
    EXPECT_EQ(plain.toPlainText().toStdString(), "line");

    // Nothing to compare here: writing to an object without a text, or to null, must just return.
    QObject notAWidget;
    SetText(&notAWidget, "ignored");
    SetText(nullptr, "ignored");
}

TEST(QtControlPropertyAccess, ValuesAndWhichPropertiesCount)
{
    QSlider slider;
    slider.setValue(12);
    EXPECT_EQ(QtControlPropertyAccess::GetValue(&slider), 12);
    QLabel label;
    EXPECT_EQ(QtControlPropertyAccess::GetValue(&label), 0);
    // QLabel declares no "value", so this makes a dynamic property on the one object.
    label.setProperty("value", 9);
    EXPECT_EQ(QtControlPropertyAccess::GetValue(&label), 9) << "a dynamic property is read";
    QtControlPropertyAccess::SetValue(&label, 3);
    EXPECT_EQ(label.property("value").toInt(), 9) << "but never written";
    // Only properties declared by the class or its bases count, which is why SetValue left the 9
    // alone.
    EXPECT_FALSE(QtControlPropertyAccess::HasReadWriteProperty(&label, "value"));

    QSpinBox spin;
    // The declared text of a spin box can be read but not written, in line with the "7" that was
    // ignored above.
    EXPECT_FALSE(QtControlPropertyAccess::HasReadWriteProperty(&spin, "text")) << "read-only";
    EXPECT_TRUE(QtControlPropertyAccess::HasReadWriteProperty(&spin, "value"));
    EXPECT_TRUE(QtControlPropertyAccess::HasReadWriteProperty(&spin, "objectName")) << "inherited";
    EXPECT_EQ(QtControlPropertyAccess::GetValue(nullptr), 0);
}
