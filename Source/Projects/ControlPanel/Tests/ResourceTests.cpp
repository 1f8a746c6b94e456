// The panel's resource modules through the window layer's registries: every string
// byte for byte, the main menu, and the error translator's texts.
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"
#include "TestSupport/Gui/AlertRecorder.h"
#include "Utils/Error.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns the window layer's string into UTF-8 bytes by way of QString, so that a comparison with a
// plain literal is by content and a failure prints readable text.
std::string Utf8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

// Base of the tests that need the modules' strings, menu and files. The two tests at the end use
// plain TEST instead: one needs no registry, the other needs the strings not to be registered.
class ControlPanelResources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts carry this name wherever the stored string has "%app". Another name
        // here would break rows 18706 and 18708 as well as the translator's rows for codes 304,
        // 306 and 308, which show the same two sentences.
        SetApplicationName(L"Panel");
        // This runs again before each test of the fixture, so installing has to be repeatable;
        // InstallingTwiceRegistersEachModuleOnce holds it to that.
        InstallControlPanelModules();
    }
};

// One expected string, found by its number. Numbered placeholders stay as they are, because the
// lookup is given no values to fill in: row 4003 expects the text to end in "Connected clients:
// %1."
struct StringRow
{
    int id;
    const char* text; // with "%app" already replaced by "Panel"
};

// Typed from the product's text list, independently of the module's table.
const StringRow kStrings[] = {
    {4000, "Quorvis is not responding."},
    {4002, "Quorvis is in configuration mode. Click Start to let it accept client connections."},
    {4003, "Quorvis is running. Connected clients: %1."},
    {4004, "Click the Install button to install the service on this computer."},
    {4006, "You cannot install/uninstall the service as the Quorvis is not running on this computer."},
    {4007, "You cannot install/uninstall the service on a Mac."},
    {4008, "Quorvis address not set."},
    {4010, "Line"},
    {4011, "The service is currently installed and running on this computer."},
    {4012, "The service is currently installed on this computer, but not running. Click the Start button to activate "
           "the service."},
    {4013, "A Quorvis could not be found at this address."},
    {4020, "No Quorviss were found on your subnet."},
    {4021, "One Quorvis was found, with the IP address %1. Would you like to connect to it now?"},
    {4023, "An error occured while attempting to connect to the Quorvis.  Ensure that this IP address is allowed as a "
           "manager."},
    {4024, "Address"},
    {4025, "Type"},
    {4026, "Blocked"},
    {4027, "Client"},
    {4028, "Manager"},
    {4029, "Yes"},
    {4030, "No"},
    {4031, "Are you sure you wish to set the Quorvis's access settings back to their defaults?"},
    {4032, "Client ID"},
    {4033, "Time Connected"},
    {4034, "Last Polled"},
    {4035, "ago"},
    {4036, "second"},
    {4037, "seconds"},
    {4038, "minute"},
    {4039, "minutes"},
    {4040, "and"},
    {4041, "Time"},
    {4042, "Client Address"},
    {4043, "Message"},
    {4044, "An error occured while trying to change the Quorvis's port."},
    {4045, "Save Log"},
    {4046, "(Status)"},
    {4047, "(Comment)"},
    {4048, "The test opens simulated copies of Marovant that connect to the Quorvis; each turns green when the Quorvis "
           "accepts it, else stays red."},
    {4049, "Quorvis is not yet in a mode that accepts clients."},
    {4050, "Quorvis is not running."},
    {4051, "An error occured while trying to connect to the Quorvis."},
    {4052, "An error occured while communicating with the client."},
    {4054, "No access settings available."},
    {4055, "Could not connect/bind to socket."},
    {4056, "The service could not be installed as the Quorvis couldn't be found."},
    {4057, "An error occured while trying to open the Service Manager."},
    {4058, "An error occured while trying to create the service."},
    {4059, "An error occured while trying to start the service."},
    {4060, "An error occured while trying to open the service."},
    {4061, "An unknown error occured while trying to communicate with the Quorvis."},
    {4062, "Please restart the Quorvis. The change you have made will not take effect until you restart."},
    {4063, "Machine ID"},
    {4064, "Error: a machine ID is being shared by more than one client. This should never happen."},
    {4065, "You must have administrative privileges to start or stop the service."},
    {4066, "Machine name"},
    {4067, "User name"},
    {4068, "Unable to connect to quorvis: it is a different version."},
    {4193, "The Quorvis did not answer."},
    {4194, "%1: no answer within %2 s; the Quorvis may still carry it out."},
    {4195, "The message reached %1 of the %2 selected clients: the others are no longer connected to the Quorvis."},
    {4196, "%1 s after start"},
    {4197, "The Quorvis's answer could not be used."},
    {4198, "The request could not be sent to the Quorvis."},
    {4200, "Starting Quorvis..."},
    {4201, "Quorvis could not be started."},
    {4202, "Quorvis did not confirm that it started."},
    {4203, "Stopping Quorvis..."},
    {4204, "Quorvis could not be stopped."},
    {4205, "Quorvis did not confirm that it stopped."},
    {4206, "Start"},
    {4207, "Stop"},
    {4208, "unknown"},
    {4209, "Sending the message..."},
    {4210, "The message could not be sent to the selected clients."},
    {4211, "Send Message"},
    {4212, "Closing the selected clients..."},
    {4213, "The selected clients could not be closed."},
    {4214, "Close Selected Clients"},
    {4215, "Change Teacher's Password"},
    {4216,
     "The Quorvis did not answer the change at first; it has answered since, and the password has not been changed"},
    {4217, "Apply"},
    {4218, "This computer is not on the server's manager list"},
    {4219, "The server answered without a running state"},
    {4220, "Mark"},
    {4221, "Status"},
    {4222, "Comment"},
    {4223, "Clear"},
    {4224, "Reading the options from the Quorvis..."},
    {4225, "Sending the change to the Quorvis..."},
    {4226, "not read from the Quorvis yet."},
    {4227, "unknown"},
    {4228, "The %1 is unknown: %2"},
    {4229, "The options are unknown: %1"},
    {4230, "The Quorvis holds %1 s, outside the %2 to %3 s this page sets."},
    {4231, "Another manager changed the %1 from %2 to %3 since this page read it.\nReplace it with %4?"},
    {4232, "The %1 could not be changed."},
    {4233, "The simulated clients could not be opened."},
    {4234, "verbosity"},
    {4235, "time-out"},
    {4236, "client id of reconnecting clients"},
    {4237, "port"},
    {4238, "Verbosity"},
    {4239, "Time out"},
    {4240, "Assign same client ID to reconnecting clients"},
    {4241, "Change Port"},
    {4242, "Reading the access lists from the Quorvis..."},
    {4243, "Applying the access lists to the Quorvis..."},
    {4244, "Not known, so not shown: %1."},
    {4245, "Reading the %1 failed."},
    {4246, " The lists after it were not read."},
    {4247, "Apply: reading the %1 again before writing failed, so no list was written."},
    {4248, "Apply: writing the %1 failed; the changes not written stay to be applied."},
    {4249, "Another manager changed the Quorvis's access lists since this page read them.\nThe page now shows the "
           "lists the Quorvis holds, with your changes made on top of them.\n\nApply your changes to these lists now?"},
    {4250, "allowed clients"},
    {4251, "blocked clients"},
    {4252, "allowed managers"},
    {4253, "blocked managers"},
    {4254, "Reading the server's log..."},
    {4255, "Showing the log: %1 of %2 rows"},
    {4256, "The server's log could not be read; the page tries again at each refresh."},
    {4257, "The server's log can be read again."},
    {4258, "Older lines were dropped: the rows start at row %1 (line %2 of the server's log)."},
    {4259,
     "The page keeps only the newest lines of the log: the file saved starts at line %2 of the server's log (row %1)."},
    {4260, "The server's log could not be read."},
    {4261, "The mark could not be written into the server's log."},
    {4262, "The server's status could not be written into its log."},
    {4263, "The comment could not be written into the server's log."},
    {4264, "The server's log could not be cleared."},
    {4265, "\"%1\" already exists. Do you want to replace it?"},
    {4266, "The log could not be saved as \"%1\"."},
    {4267, "Text files"},
    {4268, "The server did not answer, or the request could not be sent."},
    {18706,
     "Panel cannot run because the network Quorvis already serves a copy from this address. Panel will now exit."},
    {18708, "The network Quorvis is not compatible with this version of Panel. Panel will now exit."},
    {24175, "There was a problem with file permissions. Are you logged in as an administrator?"},
    {24184, "%1 Quorviss have been found on your network. Choose the Quorvis to which you would like to connect below, "
            "then click OK."},
};

} // namespace

// Reads each listed string through the registry, then ids that must have none. The loops visit
// only the ids written here, so a new string is covered once it has its own row in kStrings, and
// an id given a string must leave the second list.
TEST_F(ControlPanelResources, EveryStringReadsByteForByteAndOthersAreEmpty)
{
    for (const StringRow& row : kStrings)
    {
        // A failed comparison prints just the two texts; the trace adds which id they belong to.
        SCOPED_TRACE(row.id);
        // The left side is a char pointer and the right a std::string, so this compares characters
        // and not addresses. Being an EXPECT, it lets the loop go on and report each wrong row in
        // one run.
        EXPECT_EQ(row.text, Utf8(LoadResIdString(ResId(row.id))));
    }
    // Mostly gaps between used ids or right beside them: 4001 lies between 4000 and 4002, 4069
    // follows 4068, and 18707 lies between 18706 and 18708. A table shifted by one would show up
    // here. 0 and -1 check that ids far outside the table are taken without a crash.
    for (int id : {4001, 4005, 4009, 4014, 4022, 4053, 4069, 18707, 0, -1})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ("", Utf8(LoadResIdString(ResId(id))));
    }
}

// SetUp has already installed the modules once, so the call in the body is the second one.
TEST_F(ControlPanelResources, InstallingTwiceRegistersEachModuleOnce)
{
    InstallControlPanelModules();
    std::string names;
    // Joining the names with a closing ";" checks the count, the order and the spelling in one
    // comparison. A module registered twice would appear twice in the string, as in "Auth;Auth;".
    for (const char* name : GetRegisteredModuleNames())
        names += std::string(name) + ";";
    EXPECT_EQ("Auth;GuiWindowing;ControlPanel;", names);
    // The ":/" prefix is Qt's path for files built into the program. These two checks show that
    // such files, named by their number, can be opened by path after the install.
    EXPECT_TRUE(QFile::exists(":/2009"));
    EXPECT_TRUE(QFile::exists(":/24185"));
}

// Flattens the whole menu bar into one string per pop-up and compares those, then checks that
// neighbouring ids give no menu, whether the provider is asked directly or through the registry.
TEST_F(ControlPanelResources, MainMenuComesFromTheProviderForItsIdOnly)
{
    // The test takes ownership of the bar it gets; the pop-ups and items below are reached through
    // plain pointers and are not deleted here.
    std::unique_ptr<LocalisableMenuBar> bar(GetMenuResource(ResId(ControlPanelMenu::IDM_MAINMENU)));
    // Must be an ASSERT, since the lines after it use the bar.
    ASSERT_TRUE(bar);
    EXPECT_STREQ("IDM_MAINMENU", bar->GetName().c_str());
    EXPECT_EQ(101, bar->GetResourceId());
    // Each pop-up as "title: text=name=id, ..." with "-" for a separator.
    const char* const kExpected[] = {
        "&File: E&xit=ID_FILE_EXIT=40001",
        "&Server: &Open server...=ID_SERVER_OPENSERVER=40017, -, "
        "&Install service=ID_SERVER_INSTALLSERVICE=40002, &Uninstall service=ID_SERVER_UNINSTALLSERVICE=40003, "
        "&Start=ID_SERVER_START=40011, S&top=ID_SERVER_STOP=40012, -, "
        "Show log...=ID_SERVER_SHOWLOG=40009, S&etup access lists...=ID_SERVER_SETUPACCESSLISTS=40021",
        "&Clients: Show...=ID_CLIENTS_SHOW=40005, &Close all...=ID_CLIENTS_CLOSEALL=40008",
        "&Test: &Create Test Client=ID_TEST_CREATETESTCLIENT=40013, "
        "Create &5 clients=ID_TEST_CREATE5CLIENTS=40014, Close &All=ID_TEST_CLOSEALL=40015",
    };
    // Also an ASSERT: the loop indexes kExpected by pop-up number, and a fifth pop-up would read
    // past its four entries.
    ASSERT_EQ(4u, bar->GetPopupCount());
    for (size_t p = 0; p < bar->GetPopupCount(); ++p)
    {
        const LocalisablePopupMenu* popup = bar->GetPopup(p);
        // A pop-up has no separate identifier: its name is the title itself, with the ampersand,
        // such as "&File".
        EXPECT_EQ(popup->GetTitle(), popup->GetName());
        std::string text = std::string(popup->GetTitle().c_str()) + ": ";
        for (size_t i = 0; i < popup->GetItemCount(); ++i)
        {
            const LocalisableMenuItem* item = popup->GetItem(i);
            EXPECT_EQ(0, item->GetFlags());
            EXPECT_FALSE(item->GetSubmenu());
            // The comma goes before each item but the first. For "&Server" item 0 adds "&Open
            // server...=ID_SERVER_OPENSERVER=40017" and item 1, a separator, adds ", -".
            text += i ? ", " : "";
            if (item->IsSeparator())
                text += "-";
            else
                text += std::string(item->GetText().c_str()) + "=" + item->GetCommandName().c_str() + "=" +
                        std::to_string(item->GetCommandId());
        }
        // One comparison covers the order, text, command name and command number of the items, so
        // a renumbered command fails here even if its label is unchanged.
        EXPECT_EQ(kExpected[p], text);
    }
    // 100 and 102 are the neighbours of the menu's own id, 101. 2009 is the number of a built-in
    // file, which must not be taken for a menu.
    for (int id : {0, 100, 102, 2009})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, ControlPanelMenuProvider(ResId(id)));
        EXPECT_EQ(nullptr, GetMenuResource(ResId(id)));
    }
}

// The expected form is the sentence, if the code has one, then a space, "E" and the code, then the
// server's message and the detail, each on its own line if present. With a detail alone no blank
// line is left for the message, as the E309 row shows.
TEST_F(ControlPanelResources, TranslatorExplainsProtocolCodesAndMarksEveryCode)
{
    QVControlPanelErrorTranslator translator;
    struct Row
    {
        Error error;
        const char* text;
    };
    // Category and code together choose the sentence: PROTOCOL_NOT_CONNECTED has one under the
    // protocol category, but under category 3 the same code gives just " E302". Different codes
    // may share a sentence, as 306 and 308 do. The row with SetNoAnswer expects the sentence about
    // a missing answer.
    const Row kRows[] = {
        {Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED),
         "An error occured while trying to connect to the Quorvis. E302"},
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY),
         "An unknown error occured while trying to communicate with the Quorvis. E301"},
        {Error(kProtocolErrorCategory, PROTOCOL_DUPLICATE_ID),
         "Panel cannot run because the network Quorvis already serves a copy from this address. Panel will now "
         "exit. E304"},
        {Error(kProtocolErrorCategory, PROTOCOL_SESSION_CLOSED),
         "The network Quorvis is not compatible with this version of Panel. Panel will now exit. E306"},
        {Error(kProtocolErrorCategory, PROTOCOL_NO_CLIENT_ID),
         "The network Quorvis is not compatible with this version of Panel. Panel will now exit. E308"},
        {Error(kProtocolErrorCategory, PROTOCOL_NO_PERMISSION),
         "There was a problem with file permissions. Are you logged in as an administrator? E312"},
        {Error(kProtocolErrorCategory, PROTOCOL_SERVICE_NOT_OPENED),
         "An error occured while trying to open the service. E319"},
        {Error(kProtocolErrorCategory, PROTOCOL_WRONG_PASSWORD), " E320"}, // the password dialog has its own sentence
        {Error(kProtocolErrorCategory, 0), " E0"},
        {kNoError, " E0"},
        {Error(3, PROTOCOL_NOT_CONNECTED), " E302"},
        // The reasons follow, each on a line of its own: the server's message, then the detail.
        {Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT, Kel::String(),
               Kel::String(L"No answer from 10.0.0.5:7312 within 5 s"))
             .SetNoAnswer(),
         "The Quorvis did not answer. E309\nNo answer from 10.0.0.5:7312 within 5 s"},
        {Error(kProtocolErrorCategory, PROTOCOL_SOCKET_FAILED, Kel::String(L"Error creating socket: 98"),
               Kel::String(L"Address already in use (error 98)")),
         "Could not connect/bind to socket. E314\nError creating socket: 98\nAddress already in use (error 98)"},
        {Error(kProtocolErrorCategory, PROTOCOL_WRONG_PASSWORD, Kel::String(L"said")), " E320\nsaid"},
    };
    for (const Row& row : kRows)
    {
        // The trace is the expected text and not the code, because 302 and 320 each occur in more
        // than one row.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.text, Utf8(translator.Translate(row.error)));
    }
    // System errors go through a method of their own and get a prefix and the number, without a
    // sentence or the "E" mark.
    EXPECT_EQ("SYSERR: 13", Utf8(translator.TranslateSystemError(13)));
    EXPECT_FALSE(translator.HandlesDisplay());

    // Shown only for protocol errors.
    TestSupport::AlertRecorder alerts;
    // The recorder has to exist before these calls, so that it catches what they show. Both errors
    // have the same code and differ only in category.
    translator.Display(Error(kProtocolErrorCategory, PROTOCOL_SOCKET_FAILED));
    translator.Display(Error(3, PROTOCOL_SOCKET_FAILED));
    // Comparing the whole list proves both halves: the protocol error was shown once, and the
    // error of category 3 added no entry.
    EXPECT_EQ(std::vector<std::string>{"Message|Could not connect/bind to socket. E314"}, alerts.Shown());
}

// The rewording is a step apart from the lookup: row 4007 of kStrings still reads "on a Mac", and
// only ThisSystemSentence turns it into "on this system".
TEST(ControlPanelTexts, ASentenceThatGivesTheMacAsItsReasonNamesThisSystem)
{
    // Each pair is the input and the text expected back. The words are replaced only where they
    // end a text that has something before them; in the third pair another sentence follows, and
    // in the fourth "on" is missing, so both come back unchanged.
    const std::pair<const wchar_t*, const char*> kCases[] = {
        {L"You cannot install/uninstall the service on a Mac.",
         "You cannot install/uninstall the service on this system."},
        {L"on a Mac.", "on a Mac."}, // no sentence before it
        {L"Runs on a Mac. Really.", "Runs on a Mac. Really."},
        {L"A Mac.", "A Mac."},
        {L"", ""},
    };
    for (const auto& [text, shown] : kCases)
        EXPECT_EQ(shown, Utf8(ThisSystemSentence(Kel::String(text)))) << shown;
}

// Kept off the fixture on purpose, since its SetUp would install the strings whose absence is
// tested here.
TEST(ControlPanelTranslator, ACodeWhoseStringIsMissingGivesTheCodeAlone)
{
    // No module installed: every sentence is missing.
    QVControlPanelErrorTranslator translator;
    // The space before the mark stays even without a sentence. With the modules installed the same
    // error reads "An error occured while trying to connect to the Quorvis. E302", so a lost
    // string still leaves the user a code to report.
    EXPECT_EQ(" E302", Utf8(translator.Translate(Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED))));
}
