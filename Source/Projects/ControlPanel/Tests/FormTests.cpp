// The panel's forms as the real form loader builds them: every control the pages and
// dialogs rely on, by id and object name, with its class and its text.
#include "Projects/ControlPanel/ControlPanelResources.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FormWidgetClasses.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtControlPropertyAccess.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "TestSupport/Gui/TestForm.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QMetaProperty>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace {

// One expected form. The size test compares every field with a freshly loaded window, while the
// control test takes only the number, to decide which rows of kControls to check against that
// window.
struct FormRow
{
    // Joins the tables: control and property rows carry the same number, and Load() turns it into
    // decimal text for the loader.
    int form;
    const char* className; // of the top widget
    const char* objectName;
    // Width and height serve twice: the loaded widget must have exactly this size, and the least
    // size its contents ask for may not exceed it.
    int width;
    int height;
    // An empty title is compared too, so the pages must read as having no text.
    const char* title;
};

// The first two tests walk this table, and rows of kControls are reached only through it. A form
// left out here is not loaded by those tests, and its control rows are passed over without a
// failure, so a new form needs its row here as well as its controls below.
const FormRow kForms[] = {
    {105, "QDialog", "IDD_SEND_MESSAGE_DIALOG", 422, 121, "Send Message"},
    {1840, "QDialog", "IDD_INSERT_COMMENT_DLG", 467, 189, "Insert Log Comment"},
    {1841, "QDialog", "IDD_CHANGE_PASSWORD_DIALOG", 497, 143, "Change Password"},
    {2002, "QWidget", "IDD_STATUS_PAGE", 872, 566, ""},
    {2003, "QWidget", "IDD_SERVER_OPTIONS_PAGE", 925, 518, ""},
    {2004, "QWidget", "IDD_ACCESS_CONTROL_PAGE", 875, 405, ""},
    {2005, "QWidget", "IDD_CLIENTS_PAGE", 834, 405, ""},
    {2006, "QWidget", "IDD_LOGS_PAGE", 834, 407, ""},
    {2009, "QWidget", "IDD_QV_MAINWINDOW", 855, 616, ""},
    {3001, "QDialog", "IDD_SET_HOST", 380, 204, "Set Quorvis Address"},
    {3003, "QDialog", "IDD_NEW_PORT_DIALOG", 437, 187, "Change Port"},
    {24185, "QDialog", "IDD_CHOOSE_SERVER_DIALOG", 400, 300, "Choose Quorvis"},
};

// One expected control. Ids are unique only within a form: 1018 is a label in form 105 and a push
// button in form 2002. Rows must therefore be picked by form before an id means anything.
struct ControlRow
{
    int form;
    // Zero is a real id and is looked up like the others, as for IDC_IP_ADDRESS_STATIC in form
    // 2004. The -1 is compared as well, so a control that gains an id fails until its row is
    // changed.
    int id; // -1: known by its object name only
    const char* className;
    // The key of the first lookup, within one form. Names may repeat between forms, as buttonBox
    // does.
    const char* objectName;
    // An empty string is not a skip: the control must then read as empty.
    const char* text; // as the framework reads it; null: nothing to compare (a slider's position)
};

// Complete for controls with an id, since the test also walks from the widgets back to the rows:
// giving a form a control with an id of zero or more requires a row here. A control without an id
// is checked only if it is listed. Text is what the framework's accessor returns, so the spin box
// in form 2003 is expected as "5".
const ControlRow kControls[] = {
    {105, 1018, "QLabel", "IDC_SEND_MESSAGE_STATIC", "Message to send to selected client(s):"},
    {105, 1019, "QLineEdit", "IDC_MESSAGE_EDIT", ""},
    {105, -1, "QDialogButtonBox", "buttonBox", ""},

    {1840, -1, "QLabel", "IDC_INSERT_COMMENT_STATIC", "Insert comment into log:"},
    {1840, 1074, "QPlainTextEdit", "IDC_LOG_COMMENT", ""},
    {1840, -1, "QDialogButtonBox", "buttonBox", ""},

    {1841, 1095, "QLabel", "IDC_CURRENT_PASSWORD_STATIC", "Current password:"},
    {1841, 1094, "QLineEdit", "IDC_CURRENT_PASSWORD_EDIT", ""},
    {1841, 1096, "QLabel", "IDC_NEW_PASSWORD_STATIC", "New password:"},
    {1841, 1098, "QLineEdit", "IDC_NEW_PASSWORD_EDIT", ""},
    {1841, 1100, "QLabel", "IDC_CONFIRM_PASSWORD_STATIC", "Confirm password:"},
    {1841, 1103, "QLineEdit", "IDC_CONFIRM_PASSWORD_EDIT", ""},
    {1841, -1, "QDialogButtonBox", "buttonBox", ""},

    {2002, 1015, "QGroupBox", "IDC_QUORVIS_GROUP_BOX", "Quorvis Address"},
    {2002, 1011, "QLabel", "IDC_QUORVIS_STATIC", "Quorvis address:"},
    {2002, 1012, "QLineEdit", "IDC_QUORVIS_EDIT", ""},
    {2002, 1013, "QPushButton", "IDC_SET_BUTTON", "Set..."},
    {2002, 1014, "QPushButton", "IDC_FIND_BUTTON", "Find..."},
    {2002, 1084, "QLabel", "IDC_FINDING_SERVERS_STATIC", "Looking for servers on your subnet. Please wait..."},
    {2002, 1020, "QGroupBox", "IDC_SERVICE_GROUP_BOX", "Service Status"},
    {2002, 1068, "QLabel", "IDC_SERVICE_INFO_STATIC_2",
     "You can start or stop the service if the server is running on this machine"},
    {2002, 1021, "QPushButton", "IDC_INSTALL_SERVICE_BUTTON", "Install Service"},
    {2002, 1022, "QPushButton", "IDC_UNINSTALL_SERVICE_BUTTON", "Uninstall Service"},
    {2002, 1070, "QPushButton", "IDC_START_SERVICE_BUTTON", "Start Service"},
    {2002, 1076, "QPushButton", "IDC_STOP_SERVICE_BUTTON", "Stop Service"},
    {2002, 1016, "QGroupBox", "IDC_SERVER_STATUS_GROUP_BOX", "Server Status"},
    {2002, 1017, "QLabel", "IDC_SERVER_STATUS_STATIC", "Waiting for connection..."},
    {2002, 1018, "QPushButton", "IDC_START_SERVER_BUTTON", "Start"},
    {2002, 1019, "QPushButton", "IDC_STOP_SERVER_BUTTON", "Stop"},
    {2002, 2014, "QGroupBox", "IDC_LAB_CONTROL_GROUPBOX", "Classroom Control"},
    {2002, 1091, "QPushButton", "IDC_SET_DEFAULT_PASSWORD_BUTTON", "Change Teacher's Password..."},
    {2002, 1102, "QLabel", "IDC_CHANGE_PASSWORD_STATIC",
     "Click this button to change the password teachers should use to control students' computers via Marovant."},

    {2003, 1027, "QGroupBox", "IDC_SERVER_OPTIONS_GROUP_BOX", "Options"},
    {2003, 1028, "QLabel", "IDC_VERBOSITY_STATIC", "Verbosity:"},
    {2003, 1029, "QSlider", "IDC_VERBOSITY_SLIDER", nullptr},
    {2003, 1030, "QLabel", "IDC_CONCISE_STATIC", "concise"},
    {2003, 1031, "QLabel", "label", "verbose"},
    {2003, 1032, "QLabel", "IDC_TIME_OUT_STATIC", "Time out (mins.):"},
    {2003, 1077, "QSlider", "IDC_TIME_OUT_SLIDER", nullptr},
    {2003, 1080, "QLabel", "IDC_TIME_OUT_READ_OUT_STATIC", "Foo"},
    {2003, 1078, "QLabel", "label_2", "0.5 min."},
    {2003, 1079, "QLabel", "IDC_TEN_MIN_STATIC", "10 mins."},
    {2003, 1036, "QPushButton", "IDC_CHANGE_PORT_BUTTON", "Change Port..."},
    {2003, 1085, "QCheckBox", "IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX",
     "Assign same client ID to reconnecting clients"},
    {2003, 2013, "QLabel", "IDC_CLIENT_ID_STATIC",
     "Do not switch on this option if you use cloned disks in your Windows client computers"},
    {2003, 1107, "QLabel", "IDC_OPTIONS_STATE_STATIC", ""},
    {2003, 1037, "QGroupBox", "IDC_TEST_GROUP_BOX", "Test Client Connections"},
    {2003, 1043, "QLabel", "IDS_TEST_HINT_2", "hint"},
    {2003, 1038, "QLabel", "IDC_NUM_CLIENTS_TO_SIMULATE_STATIC", "Number of clients to simulate:"},
    {2003, 1039, "QSpinBox", "IDC_NUM_CLIENTS_TO_SIMULATE_EDIT", "5"},
    {2003, 1041, "QPushButton", "IDC_RUN_TEST_BUTTON", "Run Test Now"},
    {2003, 1042, "QPushButton", "IDC_CLOSE_TEST_WINDOWS_BUTTON", "Close All Test Clients"},
    {2003, 1106, "QGroupBox", "IDC_TEST_GROUP_BOX2", "About Quorvis Control Panel"},
    {2003, 1082, "QPushButton", "IDC_ABOUT", "About..."},

    {2004, 1044, "QTableView", "IDC_ACCESS_CONTROL_TABLE", ""},
    {2004, 1046, "QPushButton", "IDC_RESTORE_BUTTON", "Restore Defaults"},
    {2004, 1047, "QPushButton", "IDC_DELETE_ITEM_BUTTON", "Delete"},
    {2004, 1048, "QLineEdit", "IDC_IP1_EDIT", ""},
    {2004, 1049, "QLineEdit", "IDC_IP2_EDIT", ""},
    {2004, 1050, "QLineEdit", "IDC_IP3_EDIT", ""},
    {2004, 1051, "QLineEdit", "IDC_IP4_EDIT", ""},
    {2004, 1052, "QLabel", "IDC_DOT1_STATIC_2", "."},
    {2004, 1053, "QLabel", "IDC_DOT2_STATIC_3", "."},
    {2004, 1054, "QLabel", "IDC_DOT3_STATIC_4", "."},
    {2004, 1055, "QLabel", "IDC_CLIENT_STATIC_2", "Client:"},
    {2004, 1060, "QPushButton", "IDC_ALLOW_CLIENT_BUTTON", "Allow"},
    {2004, 1057, "QPushButton", "IDC_BLOCK_CLIENT_BUTTON", "Block"},
    {2004, 1056, "QLabel", "IDC_MANAGER_STATIC_2", "Manager:"},
    {2004, 1064, "QPushButton", "IDC_ALLOW_MANAGER_BUTTON", "Allow"},
    {2004, 1058, "QPushButton", "IDC_BLOCK_MANAGER_BUTTON", "Block"},
    {2004, 1081, "QPushButton", "IDC_APPLY_ACCESS_CONTROL_BUTTON", "Apply"},
    {2004, 1110, "QLabel", "IDC_PATTERN_REASON_STATIC", ""},
    {2004, 1111, "QLabel", "IDC_ACCESS_STATE_STATIC", ""},
    {2004, 1112, "QPushButton", "IDC_REFRESH_ACCESS_BUTTON", "Refresh"},
    {2004, 0, "QLabel", "IDC_IP_ADDRESS_STATIC", "IP address: (You can use * as a wildcard)"},
    {2004, -1, "QGroupBox", "IDC_ALLOW_BLOCK_GROUP_BOX", "Allow or Block Clients and Managers"},

    {2005, 1059, "QTableView", "IDC_CLIENTS_TABLE", ""},
    {2005, 1061, "QPushButton", "IDC_SEND_MESSAGE_BUTTON", "Send Message..."},
    {2005, 1062, "QPushButton", "IDC_CLOSE_CLIENTS_BUTTON", "Close Selected Clients"},
    {2005, 1065, "QPushButton", "IDC_REFRESH_CLIENTS_BUTTON", "Refresh"},
    {2005, 1066, "QLabel", "IDC_CLIENTS_NOTE_STATIC", ""},

    {2006, 1063, "QTableView", "IDC_LOG_TABLE", ""},
    {2006, 2022, "QPushButton", "IDC_SAVE_LOG_AS_BUTTON", "Save As..."},
    {2006, 2023, "QPushButton", "IDC_CLEAR_LOG_BUTTON", "Clear"},
    {2006, 1075, "QPushButton", "IDC_REFRESH_LOG_BUTTON", "Refresh"},
    {2006, 1069, "QPushButton", "IDC_MARK_BUTTON", "Mark"},
    {2006, 1072, "QPushButton", "IDC_STATUS_BUTTON", "Status"},
    {2006, 1071, "QPushButton", "IDC_COMMENT_BUTTON", "Comment..."},
    {2006, -1, "QGroupBox", "IDC_STATIC", "Insert"},
    {2006, 2024, "QLabel", "IDC_LOG_STATE_STATIC", ""},

    {2009, 3, "QTabWidget", "ID_TABCONTROL", ""},

    {3001, 1006, "QLabel", "IDC_SET_HOST_INFO_STATIC",
     "Specify the IP address or hostname on which the Quorvis is running. If the Quorvis and this Control Panel "
     "are running on the same machine, switch on 'Server is running on this machine'."},
    {3001, 1001, "QLabel", "IDC_HOST_STATIC", "Server address:"},
    {3001, 1002, "QLineEdit", "IDC_HOST_EDIT", ""},
    {3001, 1020, "QCheckBox", "IDC_LOCALHOST_CHECKBOX", "Server is running on this machine (localhost)"},
    {3001, 1003, "QLabel", "IDC_PORT_STATIC", "Port:"},
    {3001, 1004, "QLineEdit", "IDC_PORT_EDIT", ""},
    {3001, 1007, "QLabel", "IDC_CONNECTING_STATIC", "Connecting to the Quorvis. Please wait..."},
    {3001, -1, "QDialogButtonBox", "buttonBox", ""},

    {3003, 1013, "QLabel", "IDC_NEW_PORT_INFO_STATIC",
     "To change the port used by the Quorvis, specify the new port number below."},
    {3003, 1021, "QLabel", "IDC_NEW_PORT_INFO_CONT_STATIC",
     "Note that changing the port will disconnect any clients who are currently using Marovant. In order for "
     "clients to reconnect to the Quorvis, you will need to reconfigure each client machine to use the new port."},
    {3003, 0, "QLabel", "IDC_NEW_PORT_STATIC", "New port:"},
    {3003, 1015, "QLineEdit", "IDC_NEW_PORT_EDIT", ""},
    {3003, -1, "QDialogButtonBox", "buttonBox", ""},

    {24185, 1016, "QLabel", "IDC_NUM_SERVERS_STATIC",
     "The following Quorviss have been found on your network. Please select the correct Quorvis from the list, "
     "then click OK."},
    {24185, 1017, "QListWidget", "IDC_SERVERS_LISTBOX", ""},
    {24185, -1, "QDialogButtonBox", "buttonBox", ""},
};

// Properties the pages and dialogs take from their forms, as text (enum keys by name).
struct PropertyRow
{
    int form;
    const char* objectName; // null: the top widget
    // A name in Qt's property system, inherited properties included. A misspelt name fails its row
    // with the text PropertyText() gives for an unknown property.
    const char* property;
    // Must be spelled as PropertyText() writes it: "Password" for an enum, "true" or "false" for a
    // bool, "50" for a number.
    const char* value;
};

// Compared character for character with the form's styleSheet property, so the line feed between
// the imports, the quotes and the order all count. The last test opens the same two paths.
const char kImportedStyleSheets[] = "@import url(\":/Path.qss\");\n@import url(\":/Marovant.qss\");";

// Each row stands alone and loads its own form, so their order does not matter. The tab widget's
// count of "0" states that form 2009 arrives without tabs.
const PropertyRow kProperties[] = {
    {105, "IDC_MESSAGE_EDIT", "maxLength", "32767"},
    {1840, nullptr, "modal", "true"},
    {1840, "IDC_LOG_COMMENT", "lineWrapMode", "WidgetWidth"},
    {1841, "IDC_CURRENT_PASSWORD_EDIT", "echoMode", "Password"},
    {1841, "IDC_NEW_PASSWORD_EDIT", "echoMode", "Password"},
    {1841, "IDC_CONFIRM_PASSWORD_EDIT", "echoMode", "Password"},
    {2002, "IDC_QUORVIS_EDIT", "readOnly", "true"},
    {2003, "IDC_VERBOSITY_SLIDER", "orientation", "Horizontal"},
    {2003, "IDC_TIME_OUT_SLIDER", "orientation", "Horizontal"},
    {2003, "IDC_NUM_CLIENTS_TO_SIMULATE_EDIT", "minimumWidth", "50"},
    {2003, "IDC_NUM_CLIENTS_TO_SIMULATE_EDIT", "maximumWidth", "50"},
    {2005, nullptr, "styleSheet", kImportedStyleSheets},
    {2005, "IDC_CLIENTS_TABLE", "selectionMode", "ExtendedSelection"},
    {2005, "IDC_CLIENTS_TABLE", "sortingEnabled", "true"},
    {2005, "IDC_CLIENTS_TABLE", "showGrid", "true"},
    {2006, nullptr, "styleSheet", kImportedStyleSheets},
    {2006, "IDC_LOG_TABLE", "selectionMode", "SingleSelection"},
    {2006, "IDC_LOG_TABLE", "sortingEnabled", "true"},
    {2006, "IDC_LOG_TABLE", "showGrid", "true"},
    {2009, nullptr, "styleSheet", kImportedStyleSheets},
    {2009, nullptr, "minimumWidth", "855"},
    {2009, nullptr, "minimumHeight", "430"},
    {2009, "ID_TABCONTROL", "tabPosition", "North"},
    {2009, "ID_TABCONTROL", "tabsClosable", "false"},
    {2009, "ID_TABCONTROL", "movable", "false"},
    {2009, "ID_TABCONTROL", "count", "0"},
    {2004, "IDC_PATTERN_REASON_STATIC", "textFormat", "PlainText"},
    {2004, "IDC_ACCESS_STATE_STATIC", "textFormat", "PlainText"},
    {3001, "IDC_SET_HOST_INFO_STATIC", "wordWrap", "true"},
    {24185, "IDC_SERVERS_LISTBOX", "selectionMode", "SingleSelection"},
    {24185, "IDC_SERVERS_LISTBOX", "sortingEnabled", "false"},
};

// The forms whose top widget must be a QDialog holding a button box named buttonBox. The list is
// kept by hand, not taken from kForms, so a new dialog has to be added in both.
const int kDialogForms[] = {105, 1840, 1841, 3001, 3003, 24185};

// Gives the tests a std::string, which compares by content with the tables' char pointers and
// prints readably when an expectation fails.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Reads through the framework's accessor and not a Qt getter, so one call serves labels, edits,
// buttons and the title of a top widget, and the tests see the text as framework code would.
std::string TextOf(const QObject* object)
{
    return Utf8(ToQString(QtControlPropertyAccess::GetText(object)));
}

// Makes an id from an object name, where ControlId(row.id) makes one from a number. The control
// test uses both forms and expects them to lead to the same object.
ControlId NamedId(const char* name)
{
    return ControlId(FromQString(QString::fromUtf8(name)));
}

// The class the form names, or, where the loader makes a framework class in its place
// (a dialog, and the controls' classes once they are registered), one derived from it.
bool IsOfFormClass(const QObject* object, const char* className)
{
    // inherits() accepts the class itself and anything derived from it, so it passes whether or
    // not the loader put a derived class in place.
    if (FindFormWidgetClass(QString::fromLatin1(className)) != nullptr)
        return object->inherits(className);
    // For a class without a registration the name must match exactly, so an unexpected subclass
    // fails. The std::string makes this a comparison of characters, not of pointers.
    return std::string(object->metaObject()->className()) == className;
}

// Reads a property by name through the meta-object and spells it as kProperties does, so that one
// test can cover enums, bools, numbers and strings without knowing the widget's type.
std::string PropertyText(const QObject* object, const char* name)
{
    const QMetaObject* meta = object->metaObject();
    int index = meta->indexOfProperty(name);
    // The index is -1 for an unknown property. Returning a text that no row expects turns that
    // into an ordinary failed comparison that names the cause.
    if (index < 0)
        return "(no such property)";
    QMetaProperty property = meta->property(index);
    QVariant value = property.read(object);
    // Enums are handled first, because the table holds key names: echoMode has to come out as
    // "Password", not as its number.
    if (property.isEnumType())
        return property.enumerator().valueToKey(value.toInt());
    if (value.type() == QVariant::Bool)
        return value.toBool() ? "true" : "false";
    // Strings pass through unchanged and integers become decimal text, so a minimumWidth of 50
    // gives "50".
    return Utf8(value.toString());
}

class ControlPanelForms : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so within one process both registrations are called
    // repeatedly and have to allow for that. They come before any Load().
    void SetUp() override
    {
        RegisterControlPanelResources();
        RegisterAuthResources();
    }

    // Builds a new window on each call, so a test cannot see changes made by another: 105 is asked
    // for as L"105". The wide string is a temporary that ends with this statement. The caller owns
    // the window and keeps it in a local while using the widget taken from it.
    static std::unique_ptr<GuiWindow> Load(int form)
    {
        return TestSupport::LoadTestForm(std::to_wstring(form).c_str());
    }
};

} // namespace

// Checks both directions: each row must lead to its control, then each child widget with an id
// must lead back to a row. For form 105 the set holds 1018, 1019 and -1 with their names, so a
// child with id 1020 would be reported.
TEST_F(ControlPanelForms, EveryRowOfTheControlTablesIsFoundByIdAndNameWithItsClassAndText)
{
    for (const FormRow& form : kForms)
    {
        SCOPED_TRACE("form " + std::to_string(form.form));
        auto window = Load(form.form);
        QWidget* top = window->GetWidget().Get();
        // A failed ASSERT leaves the whole test, so later forms are not checked either. It is used
        // where going on would dereference null; the EXPECT checks let the loop continue.
        ASSERT_NE(top, nullptr);

        // Holds id and name as a pair, so an id moved to a different control is noticed even
        // though the number itself is still listed.
        std::set<std::pair<int, std::string>> listed;
        for (const ControlRow& row : kControls)
        {
            if (row.form != form.form)
                continue;
            SCOPED_TRACE(row.objectName);
            listed.insert({row.id, row.objectName});
            QObject* control = FindControl(top, NamedId(row.objectName), nullptr);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(GetKelId(control), row.id);
            // Rows with -1 have no number to look up. For the rest, finding a different object by
            // id than by name means that two controls in the form share the number.
            if (row.id >= 0)
            {
                EXPECT_EQ(FindControl(top, ControlId(row.id), nullptr), control) << "another control has the id";
            }
            EXPECT_TRUE(IsOfFormClass(control, row.className)) << control->metaObject()->className();
            if (row.text != nullptr)
            {
                EXPECT_EQ(TextOf(control), row.text);
            }
        }

        // No control carries an id the tables do not list.
        QObjectList children;
        CollectChildWidgets(top, children);
        for (QObject* child : children)
        {
            int id = GetKelId(child);
            // Widgets with a negative id are passed over, so plain containers and helpers need no
            // row.
            if (id >= 0)
            {
                EXPECT_TRUE(listed.count({id, Utf8(child->objectName())}))
                    << "unlisted id " << id << " on " << Utf8(child->objectName());
            }
        }
    }
}

// The contents are measured in a 9-point DejaVu Sans, a common desktop default; with a
// larger font a dialog grows when it is shown.
TEST_F(ControlPanelForms, EachFormHasItsSizeAndTitleAndItsContentsFitThatSize)
{
    // Set before any form is loaded, so that the widgets are created and measured with this font.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (const FormRow& form : kForms)
    {
        SCOPED_TRACE("form " + std::to_string(form.form));
        auto window = Load(form.form);
        QWidget* top = window->GetWidget().Get();
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(IsOfFormClass(top, form.className)) << top->metaObject()->className();
        EXPECT_EQ(Utf8(top->objectName()), form.objectName);
        // Taken before the window is shown, so this is the size from the form and not one adjusted
        // on screen.
        EXPECT_EQ(top->size(), QSize(form.width, form.height));
        // The least size in which the layout can place the contents. For form 105 it may be at
        // most 422 by 121; a longer label text that pushes it past either bound fails here.
        QSize least = top->minimumSizeHint();
        EXPECT_LE(least.width(), form.width);
        EXPECT_LE(least.height(), form.height);
        EXPECT_EQ(TextOf(top), form.title);
    }
}

TEST_F(ControlPanelForms, StatedPropertiesComeFromTheForms)
{
    for (const PropertyRow& row : kProperties)
    {
        SCOPED_TRACE(std::to_string(row.form) + " " + (row.objectName ? row.objectName : "(top)") + " " + row.property);
        auto window = Load(row.form);
        QWidget* top = window->GetWidget().Get();
        ASSERT_NE(top, nullptr);
        // A null name selects the top widget and also keeps null from reaching NamedId().
        QObject* object = row.objectName == nullptr ? top : FindControl(top, NamedId(row.objectName), nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(PropertyText(object, row.property), row.value);
    }
}

// OK and Cancel must reach the dialog's own command handling, which decides whether the
// dialog ends; a box wired to accept() or reject() would end it behind its back.
TEST_F(ControlPanelForms, ButtonBoxesOfferOkAndCancelAndEndNoDialogByThemselves)
{
    for (int form : kDialogForms)
    {
        SCOPED_TRACE("form " + std::to_string(form));
        auto window = Load(form);
        // The cast gives null when the top widget is not a QDialog, so the next check covers both
        // a missing widget and a wrong class.
        auto* dialog = qobject_cast<QDialog*>(window->GetWidget().Get());
        ASSERT_NE(dialog, nullptr);
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(box, nullptr);
        // An exact comparison: an additional standard button fails as much as a missing one.
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

        // Needed for the visibility check below, as a dialog never shown would be invisible
        // anyway. Unlike exec(), show() returns at once, even for the modal form 1840, so the
        // clicks can follow.
        dialog->show();
        box->button(QDialogButtonBox::Ok)->click();
        box->button(QDialogButtonBox::Cancel)->click();
        // Both accept() and reject() hide the dialog, so this catches either button being wired to
        // them.
        EXPECT_TRUE(dialog->isVisible());
        // An OK button alone wired to accept() would leave 1 here. A rejected dialog also has the
        // result 0, so for Cancel the visibility check is the one that decides.
        EXPECT_EQ(dialog->result(), 0);
    }
}

TEST_F(ControlPanelForms, StyleSheetsAndIconAreCompiledIn)
{
    for (const char* path : {":/Path.qss", ":/Marovant.qss"})
    {
        SCOPED_TRACE(path);
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An import may only name another resource, never a file outside the program.
        QString text = QString::fromUtf8(file.readAll());
        // Matches an import whose target does not begin with ":/". The possessive ?+ keeps the
        // optional url( and quote once taken; otherwise the engine could give the quote back, find
        // it is not ":/" and report a good import. With url(":/Path.qss") it takes url(" and stops
        // at ":/", so there is no match; with url("Path.qss") the next character is P and it
        // matches.
        QRegularExpression outside(QStringLiteral("@import\\s+(?:url\\(\\s*)?+[\"']?+(?!:/)"));
        EXPECT_FALSE(outside.match(text).hasMatch()) << Utf8(text);
    }

    QList<QSize> sizes = QIcon(QStringLiteral(":/bitmaps/AppIcon")).availableSizes();
    // Asks only that these sizes are present, so the icon may hold others as well.
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}
