/*
 * Registers the strings, menus and resources of two modules, "Auth" and "ControlPanel".
 * InstallControlPanelModules is the entry point that does so once: it runs RegisterAuthModule, the
 * windowing module's install and RegisterControlPanelModule in that order. The string tables are
 * static rows handed over by pointer and count, while the main menu is built afresh from kMainMenu
 * whenever ControlPanelMenuProvider is asked for it. ThisSystemSentence stands apart and rewords a
 * finished sentence.
 */
#include "Projects/ControlPanel/ControlPanelModules.h"

#include "Gui/Windows/GuiWindowingModule.h"
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/LocalisableStringRecord.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Utils/ResId.h"

#include <memory>
#include <mutex>
#include <string>

namespace {

// Both module names go to RegisterModuleName as the last step of their module's registration.
const char kAuthModuleName[] = "Auth";
const char kControlPanelModuleName[] = "ControlPanel";
// The menu bar gets this name together with the number IDM_MAINMENU; ControlPanelMenuProvider
// compares the number, not the name.
const char kMainMenuName[] = "IDM_MAINMENU";

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// rows are added or removed: the four rows of kAuthStrings give 4. A plain pointer has no N to
// deduce and does not compile, so a wrong count cannot slip in that way.
template <size_t N>
int CountOf(const LocalisableStringRecord (&)[N])
{
    return static_cast<int>(N);
}

using namespace ControlPanelString;

// In the order of their keys, as every module keeps its table.
const LocalisableStringRecord kControlPanelStrings[] = {
    {"Address", "IDS_ADDRESS", IDS_ADDRESS},
    {"ago", "IDS_AGO", IDS_AGO},
    {"and", "IDS_AND", IDS_AND},
    {"Blocked", "IDS_BLOCKED", IDS_BLOCKED},
    {"Client", "IDS_CLIENT", IDS_CLIENT},
    {"Client Address", "IDS_CLIENT_ADDRESS", IDS_CLIENT_ADDRESS},
    {"Client ID", "IDS_CLIENT_ID", IDS_CLIENT_ID},
    {"(Comment)", "IDS_COMMENT", IDS_COMMENT},
    {"An error occured while trying to change the Quorvis's port.", "IDS_COULD_NOT_CHANGE_PORT",
     IDS_COULD_NOT_CHANGE_PORT},
    {"A Quorvis could not be found at this address.", "IDS_COULD_NOT_FIND_SERVER", IDS_COULD_NOT_FIND_SERVER},
    {"Unable to connect to quorvis: it is a different version.", "IDS_DIFFERENT_QV_VERSION", IDS_DIFFERENT_QV_VERSION},
    {"Error: a machine ID is being shared by more than one client. This should never happen.",
     "IDS_DUPLICATE_MACHINE_IDS", IDS_DUPLICATE_MACHINE_IDS},
    {"An error occured while attempting to connect to the Quorvis.  Ensure that this IP address is allowed as a "
     "manager.",
     "IDS_ERROR_WHILE_CONNECTING_TO_SERVER", IDS_ERROR_WHILE_CONNECTING_TO_SERVER},
    {"An error occured while trying to create the service.", "IDS_ERR_CANT_CREATE_SERVICE",
     IDS_ERR_CANT_CREATE_SERVICE},
    {"The service could not be installed as the Quorvis couldn't be found.", "IDS_ERR_CANT_FIND_MODULE",
     IDS_ERR_CANT_FIND_MODULE},
    {"An error occured while trying to open the Service Manager.", "IDS_ERR_CANT_OPEN_SERVICEMAN",
     IDS_ERR_CANT_OPEN_SERVICEMAN},
    {"An error occured while communicating with the client.", "IDS_ERR_CLIENT_COM", IDS_ERR_CLIENT_COM},
    {"An error occured while trying to connect to the Quorvis.", "IDS_ERR_COULD_NOT_CONNECT_TO_SERVER",
     IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
    {"An unknown error occured while trying to communicate with the Quorvis.", "IDS_ERR_GENERAL_ERROR",
     IDS_ERR_GENERAL_ERROR},
    {"No access settings available.", "IDS_ERR_NO_ACCESS", IDS_ERR_NO_ACCESS},
    {"An error occured while trying to open the service.", "IDS_ERR_SERVICE_CANT_OPEN", IDS_ERR_SERVICE_CANT_OPEN},
    {"An error occured while trying to start the service.", "IDS_ERR_SERVICE_CANT_START", IDS_ERR_SERVICE_CANT_START},
    {"Could not connect/bind to socket.", "IDS_ERR_SOCKET_FAIL", IDS_ERR_SOCKET_FAIL},
    {"Click the Install button to install the service on this computer.", "IDS_INSTALL_SERVICE", IDS_INSTALL_SERVICE},
    {"Last Polled", "IDS_LAST_POLLED", IDS_LAST_POLLED},
    {"Line", "IDS_LINE", IDS_LINE},
    {"Machine ID", "IDS_MACHINE_ID", IDS_MACHINE_ID},
    {"Machine name", "IDS_MACHINE_NAME", IDS_MACHINE_NAME},
    {"Manager", "IDS_MANAGER", IDS_MANAGER},
    {"Message", "IDS_MESSAGE", IDS_MESSAGE},
    {"minute", "IDS_MINUTE", IDS_MINUTE},
    {"minutes", "IDS_MINUTES", IDS_MINUTES},
    {"No", "IDS_NO", IDS_NO},
    {"No Quorviss were found on your subnet.", "IDS_NO_SERVERS_FOUND", IDS_NO_SERVERS_FOUND},
    {"One Quorvis was found, with the IP address %1. Would you like to connect to it now?", "IDS_ONE_SERVER_FOUND",
     IDS_ONE_SERVER_FOUND},
    {"Are you sure you wish to set the Quorvis's access settings back to their defaults?",
     "IDS_REALLY_RESTORE_ACCESS_INFO", IDS_REALLY_RESTORE_ACCESS_INFO},
    {"Please restart the Quorvis. The change you have made will not take effect until you restart.",
     "IDS_RESTART_SERVER", IDS_RESTART_SERVER},
    {"Save Log", "IDS_SAVE_LOG_AS", IDS_SAVE_LOG_AS},
    {"second", "IDS_SECOND", IDS_SECOND},
    {"seconds", "IDS_SECONDS", IDS_SECONDS},
    {"Quorvis address not set.", "IDS_SERVER_ADDRESS_NOT_SET", IDS_SERVER_ADDRESS_NOT_SET},
    {"Quorvis is in configuration mode. Click Start to let it accept client connections.",
     "IDS_SERVER_BEING_CONFIGURED", IDS_SERVER_BEING_CONFIGURED},
    {"Quorvis is not responding.", "IDS_SERVER_NOT_RUNNING", IDS_SERVER_NOT_RUNNING},
    {"Quorvis is running. Connected clients: %1.", "IDS_SERVER_RUNNING", IDS_SERVER_RUNNING},
    {"The service is currently installed and running on this computer.", "IDS_SERVICE_INSTALLED_AND_RUNNING",
     IDS_SERVICE_INSTALLED_AND_RUNNING},
    {"The service is currently installed on this computer, but not running. Click the Start button to activate the "
     "service.",
     "IDS_SERVICE_INSTALLED_NOT_RUNNING", IDS_SERVICE_INSTALLED_NOT_RUNNING},
    {"You must have administrative privileges to start or stop the service.", "IDS_SERVICE_NO_ADMIN_PRIVS",
     IDS_SERVICE_NO_ADMIN_PRIVS},
    {"You cannot install/uninstall the service as the Quorvis is not running on this computer.",
     "IDS_SERVICE_OTHER_COMPUTER", IDS_SERVICE_OTHER_COMPUTER},
    {"You cannot install/uninstall the service on a Mac.", "IDS_SERVICE_WINDOWS_ONLY", IDS_SERVICE_WINDOWS_ONLY},
    {"(Status)", "IDS_STATUS", IDS_STATUS},
    {"Quorvis is not running.", "IDS_TESTHINT_NOTRUNNING", IDS_TESTHINT_NOTRUNNING},
    {"The test opens simulated copies of Marovant that connect to the Quorvis; each turns green when the Quorvis "
     "accepts it, else stays red.",
     "IDS_TESTHINT_RUNNING", IDS_TESTHINT_RUNNING},
    {"Quorvis is not yet in a mode that accepts clients.", "IDS_TESTHINT_WRONGMODE", IDS_TESTHINT_WRONGMODE},
    {"Time", "IDS_TIME", IDS_TIME},
    {"Time Connected", "IDS_TIME_CONNECTED", IDS_TIME_CONNECTED},
    {"Type", "IDS_TYPE", IDS_TYPE},
    {"User name", "IDS_USER_NAME", IDS_USER_NAME},
    {"Yes", "IDS_YES", IDS_YES},
    // What the server refused, when it said why (the error translator).
    {"The Quorvis refused the request.", "IDS_SERVER_REFUSED", IDS_SERVER_REFUSED},
    {"The Quorvis could not save its settings.", "IDS_SERVER_COULD_NOT_SAVE_SETTINGS",
     IDS_SERVER_COULD_NOT_SAVE_SETTINGS},
    {"The Quorvis refused an address pattern; its access list is unchanged.", "IDS_SERVER_REFUSED_PATTERN",
     IDS_SERVER_REFUSED_PATTERN},
    // What got no answer: sent, and perhaps carried out later.
    {"The Quorvis did not answer.", "IDS_ERR_NO_ANSWER", IDS_ERR_NO_ANSWER},
    {"%1: no answer within %2 s; the Quorvis may still carry it out.", "IDS_REQUEST_NOT_ANSWERED",
     IDS_REQUEST_NOT_ANSWERED},
    {"The message reached %1 of the %2 selected clients: the others are no longer connected to the Quorvis.",
     "IDS_MESSAGE_REACHED_FEWER", IDS_MESSAGE_REACHED_FEWER},
    {"%1 s after start", "IDS_LOG_SECONDS_SINCE_START", IDS_LOG_SECONDS_SINCE_START},
    {"The Quorvis's answer could not be used.", "IDS_ERR_UNUSABLE_ANSWER", IDS_ERR_UNUSABLE_ANSWER},
    {"The request could not be sent to the Quorvis.", "IDS_ERR_REQUEST_NOT_SENT", IDS_ERR_REQUEST_NOT_SENT},
    // What the pages say of their requests and of the values they read.
    {"Starting Quorvis...", "IDS_STARTING_SERVER", IDS_STARTING_SERVER},
    {"Quorvis could not be started.", "IDS_COULD_NOT_START_SERVER", IDS_COULD_NOT_START_SERVER},
    {"Quorvis did not confirm that it started.", "IDS_START_NOT_CONFIRMED", IDS_START_NOT_CONFIRMED},
    {"Stopping Quorvis...", "IDS_STOPPING_SERVER", IDS_STOPPING_SERVER},
    {"Quorvis could not be stopped.", "IDS_COULD_NOT_STOP_SERVER", IDS_COULD_NOT_STOP_SERVER},
    {"Quorvis did not confirm that it stopped.", "IDS_STOP_NOT_CONFIRMED", IDS_STOP_NOT_CONFIRMED},
    {"Start", "IDS_START_REQUEST", IDS_START_REQUEST},
    {"Stop", "IDS_STOP_REQUEST", IDS_STOP_REQUEST},
    {"unknown", "IDS_UNKNOWN_COUNT", IDS_UNKNOWN_COUNT},
    {"Sending the message...", "IDS_SENDING_MESSAGE", IDS_SENDING_MESSAGE},
    {"The message could not be sent to the selected clients.", "IDS_COULD_NOT_SEND_MESSAGE",
     IDS_COULD_NOT_SEND_MESSAGE},
    {"Send Message", "IDS_SEND_MESSAGE_REQUEST", IDS_SEND_MESSAGE_REQUEST},
    {"Closing the selected clients...", "IDS_CLOSING_CLIENTS", IDS_CLOSING_CLIENTS},
    {"The selected clients could not be closed.", "IDS_COULD_NOT_CLOSE_CLIENTS", IDS_COULD_NOT_CLOSE_CLIENTS},
    {"Close Selected Clients", "IDS_CLOSE_CLIENTS_REQUEST", IDS_CLOSE_CLIENTS_REQUEST},
    {"Change Teacher's Password", "IDS_PASSWORD_REQUEST", IDS_PASSWORD_REQUEST},
    {"The Quorvis did not answer the change at first; it has answered since, and the password has not been changed",
     "IDS_PASSWORD_NOT_CARRIED_OUT", IDS_PASSWORD_NOT_CARRIED_OUT},
    {"Apply", "IDS_APPLY_REQUEST", IDS_APPLY_REQUEST},
    {"This computer is not on the server's manager list", "IDS_NOT_A_MANAGER", IDS_NOT_A_MANAGER},
    {"The server answered without a running state", "IDS_ANSWERED_WITHOUT_RUNNING_STATE",
     IDS_ANSWERED_WITHOUT_RUNNING_STATE},
    {"Mark", "IDS_MARK_REQUEST", IDS_MARK_REQUEST},
    {"Status", "IDS_STATUS_REQUEST", IDS_STATUS_REQUEST},
    {"Comment", "IDS_COMMENT_REQUEST", IDS_COMMENT_REQUEST},
    {"Clear", "IDS_CLEAR_REQUEST", IDS_CLEAR_REQUEST},
    {"Reading the options from the Quorvis...", "IDS_READING_OPTIONS", IDS_READING_OPTIONS},
    {"Sending the change to the Quorvis...", "IDS_SENDING_OPTION", IDS_SENDING_OPTION},
    {"not read from the Quorvis yet.", "IDS_OPTIONS_NOT_READ_YET", IDS_OPTIONS_NOT_READ_YET},
    {"unknown", "IDS_UNKNOWN_READOUT", IDS_UNKNOWN_READOUT},
    {"The %1 is unknown: %2", "IDS_OPTION_UNKNOWN", IDS_OPTION_UNKNOWN},
    {"The options are unknown: %1", "IDS_OPTIONS_UNKNOWN", IDS_OPTIONS_UNKNOWN},
    {"The Quorvis holds %1 s, outside the %2 to %3 s this page sets.", "IDS_TIMEOUT_OUTSIDE_SLIDER",
     IDS_TIMEOUT_OUTSIDE_SLIDER},
    {"Another manager changed the %1 from %2 to %3 since this page read it.\nReplace it with %4?",
     "IDS_OPTION_CHANGED_ELSEWHERE", IDS_OPTION_CHANGED_ELSEWHERE},
    {"The %1 could not be changed.", "IDS_OPTION_NOT_CHANGED", IDS_OPTION_NOT_CHANGED},
    {"The simulated clients could not be opened.", "IDS_TEST_NOT_RUN", IDS_TEST_NOT_RUN},
    {"verbosity", "IDS_OPTION_VERBOSITY", IDS_OPTION_VERBOSITY},
    {"time-out", "IDS_OPTION_TIMEOUT", IDS_OPTION_TIMEOUT},
    {"client id of reconnecting clients", "IDS_OPTION_IDENTIFY", IDS_OPTION_IDENTIFY},
    {"port", "IDS_OPTION_PORT", IDS_OPTION_PORT},
    {"Verbosity", "IDS_VERBOSITY_REQUEST", IDS_VERBOSITY_REQUEST},
    {"Time out", "IDS_TIMEOUT_REQUEST", IDS_TIMEOUT_REQUEST},
    {"Assign same client ID to reconnecting clients", "IDS_IDENTIFY_REQUEST", IDS_IDENTIFY_REQUEST},
    {"Change Port", "IDS_CHANGE_PORT_REQUEST", IDS_CHANGE_PORT_REQUEST},
    {"Reading the access lists from the Quorvis...", "IDS_READING_ACCESS_LISTS", IDS_READING_ACCESS_LISTS},
    {"Applying the access lists to the Quorvis...", "IDS_APPLYING_ACCESS_LISTS", IDS_APPLYING_ACCESS_LISTS},
    {"Not known, so not shown: %1.", "IDS_LISTS_UNKNOWN", IDS_LISTS_UNKNOWN},
    {"Reading the %1 failed.", "IDS_LIST_READ_FAILED", IDS_LIST_READ_FAILED},
    {" The lists after it were not read.", "IDS_LISTS_AFTER_NOT_READ", IDS_LISTS_AFTER_NOT_READ},
    {"Apply: reading the %1 again before writing failed, so no list was written.", "IDS_APPLY_READ_FAILED",
     IDS_APPLY_READ_FAILED},
    {"Apply: writing the %1 failed; the changes not written stay to be applied.", "IDS_APPLY_WRITE_FAILED",
     IDS_APPLY_WRITE_FAILED},
    {"Another manager changed the Quorvis's access lists since this page read them.\nThe page now shows the lists the "
     "Quorvis holds, with your changes made on top of them.\n\nApply your changes to these lists now?",
     "IDS_LISTS_CHANGED_ELSEWHERE", IDS_LISTS_CHANGED_ELSEWHERE},
    {"allowed clients", "IDS_LIST_ALLOWED_CLIENTS", IDS_LIST_ALLOWED_CLIENTS},
    {"blocked clients", "IDS_LIST_BLOCKED_CLIENTS", IDS_LIST_BLOCKED_CLIENTS},
    {"allowed managers", "IDS_LIST_ALLOWED_MANAGERS", IDS_LIST_ALLOWED_MANAGERS},
    {"blocked managers", "IDS_LIST_BLOCKED_MANAGERS", IDS_LIST_BLOCKED_MANAGERS},
    {"Reading the server's log...", "IDS_LOG_LOADING", IDS_LOG_LOADING},
    {"Showing the log: %1 of %2 rows", "IDS_LOG_SHOWING_ROWS", IDS_LOG_SHOWING_ROWS},
    {"The server's log could not be read; the page tries again at each refresh.", "IDS_LOG_READ_FAILING",
     IDS_LOG_READ_FAILING},
    {"The server's log can be read again.", "IDS_LOG_RECOVERED", IDS_LOG_RECOVERED},
    {"Older lines were dropped: the rows start at row %1 (line %2 of the server's log).", "IDS_LOG_ROWS_DROPPED",
     IDS_LOG_ROWS_DROPPED},
    {"The page keeps only the newest lines of the log: the file saved starts at line %2 of the server's log (row %1).",
     "IDS_LOG_SAVED_FROM", IDS_LOG_SAVED_FROM},
    {"The server's log could not be read.", "IDS_LOG_READ_FAILED", IDS_LOG_READ_FAILED},
    {"The mark could not be written into the server's log.", "IDS_LOG_MARK_FAILED", IDS_LOG_MARK_FAILED},
    {"The server's status could not be written into its log.", "IDS_LOG_STATUS_FAILED", IDS_LOG_STATUS_FAILED},
    {"The comment could not be written into the server's log.", "IDS_LOG_COMMENT_FAILED", IDS_LOG_COMMENT_FAILED},
    {"The server's log could not be cleared.", "IDS_LOG_CLEAR_FAILED", IDS_LOG_CLEAR_FAILED},
    {"\"%1\" already exists. Do you want to replace it?", "IDS_LOG_REPLACE_QUESTION", IDS_LOG_REPLACE_QUESTION},
    {"The log could not be saved as \"%1\".", "IDS_LOG_SAVE_FAILED", IDS_LOG_SAVE_FAILED},
    {"Text files", "IDS_LOG_TEXT_FILES", IDS_LOG_TEXT_FILES},
    {"The server did not answer, or the request could not be sent.", "IDS_LOG_NOT_ANSWERED_OR_NOT_SENT",
     IDS_LOG_NOT_ANSWERED_OR_NOT_SENT},
};

} // namespace

namespace {

using namespace AuthString;

// Each row holds the English text, the identifier spelled as a string, and the same identifier as
// a number; nothing here checks that the last two agree, so change them together. %1 is the place
// of a value supplied by the caller: ChooseServerDialog passes the number of servers, so with 3
// the prompt begins "3 Quorviss have been found". Keep the placeholder when rewording a text, or
// the value has nowhere to appear.
const LocalisableStringRecord kAuthStrings[] = {
    {"There was a problem with file permissions. Are you logged in as an administrator?", "IDS_AUTH_ACCESS_DENIED",
     IDS_AUTH_ACCESS_DENIED},
    {"%1 Quorviss have been found on your network. Choose the Quorvis to which you would like to connect below, then "
     "click OK.",
     "IDS_NUM_SERVERS_FOUND", IDS_NUM_SERVERS_FOUND},
    {"%app cannot run because the network Quorvis already serves a copy from this address. %app will now exit.",
     "NETWORK_COPY_ON_THIS_MACHINE", NETWORK_COPY_ON_THIS_MACHINE},
    {"The network Quorvis is not compatible with this version of %app. %app will now exit.", "NETWORK_OLD_QUORVIS",
     NETWORK_OLD_QUORVIS},
};

// "Auth" describes no menus the panel uses.
LocalisableMenuBar* NoMenu(const ResId&)
{
    // Null is also what ControlPanelMenuProvider returns for an id it does not know, so a caller
    // of either provider has to expect it.
    return nullptr;
}

using namespace ControlPanelMenu;

// One row of the main menu: a pop-up title (text null), an item, or a separator
// (text "").
struct MenuRow
{
    // Set only in title rows. ControlPanelMenuProvider tests this field first, and a non-null
    // value starts a new pop-up that takes the item and separator rows up to the next title.
    const char* popup;
    // The builder does not use this field to tell the kinds of row apart: it recognises a
    // separator by its null commandName, not by the "" here.
    const char* text;
    // Null in title and separator rows. An item needs a name here: with null it would become a
    // separator, and its text and id would be dropped without notice.
    const char* commandName;
    // Read only for item rows; the 0 in the other rows just fills the column.
    int commandId;
};

// The order of the rows is the order on screen. The first row must be a title, since items go into
// the pop-up opened last and before the first title there is none. An ampersand marks the next
// character as the keyboard mnemonic, which should differ within one pop-up: beside "&Start" stand
// "S&top" and "S&etup access lists...". A new command goes under its title with both its name and
// its id filled in.
const MenuRow kMainMenu[] = {
    {"&File", nullptr, nullptr, 0},
    {nullptr, "E&xit", "ID_FILE_EXIT", ID_FILE_EXIT},
    {"&Server", nullptr, nullptr, 0},
    {nullptr, "&Open server...", "ID_SERVER_OPENSERVER", ID_SERVER_OPENSERVER},
    {nullptr, "", nullptr, 0},
    {nullptr, "&Install service", "ID_SERVER_INSTALLSERVICE", ID_SERVER_INSTALLSERVICE},
    {nullptr, "&Uninstall service", "ID_SERVER_UNINSTALLSERVICE", ID_SERVER_UNINSTALLSERVICE},
    {nullptr, "&Start", "ID_SERVER_START", ID_SERVER_START},
    {nullptr, "S&top", "ID_SERVER_STOP", ID_SERVER_STOP},
    {nullptr, "", nullptr, 0},
    {nullptr, "Show log...", "ID_SERVER_SHOWLOG", ID_SERVER_SHOWLOG},
    {nullptr, "S&etup access lists...", "ID_SERVER_SETUPACCESSLISTS", ID_SERVER_SETUPACCESSLISTS},
    {"&Clients", nullptr, nullptr, 0},
    {nullptr, "Show...", "ID_CLIENTS_SHOW", ID_CLIENTS_SHOW},
    {nullptr, "&Close all...", "ID_CLIENTS_CLOSEALL", ID_CLIENTS_CLOSEALL},
    {"&Test", nullptr, nullptr, 0},
    {nullptr, "&Create Test Client", "ID_TEST_CREATETESTCLIENT", ID_TEST_CREATETESTCLIENT},
    {nullptr, "Create &5 clients", "ID_TEST_CREATE5CLIENTS", ID_TEST_CREATE5CLIENTS},
    {nullptr, "Close &All", "ID_TEST_CLOSEALL", ID_TEST_CLOSEALL},
};

// The items of this menu all get the same value, so the table has no column for flags.
const int kNoMenuFlags = 0;

} // namespace

// Builds the bar in one pass over kMainMenu, remembering the pop-up opened last. Traced: "&File"
// opens a pop-up and "E&xit" goes into it; "&Server" opens the second, and the next nine rows fill
// that one, two of them as separators; "&Clients" and "&Test" follow, which makes four pop-ups.
// Each call with the right id creates a new bar, so two callers do not share one.
LocalisableMenuBar* ControlPanelMenuProvider(const ResId& id)
{
    // Another id is turned away before anything is allocated.
    if (id.GetId() != IDM_MAINMENU)
        return nullptr;
    // The unique_ptr holds the bar while the rows are added, so an exception on the way does not
    // leak it.
    std::unique_ptr<LocalisableMenuBar> bar(new LocalisableMenuBar(kMainMenuName, IDM_MAINMENU));
    // Stays null until the first title row. The item and separator branches use it without a test
    // and rely on the table beginning with a title.
    LocalisablePopupMenu* popup = nullptr;
    for (const MenuRow& row : kMainMenu)
    {
        if (row.popup)
        {
            // The pointer stays in use after AddPopup, for the rows that follow, so the bar has to
            // keep this very object and not a copy of it.
            popup = new LocalisablePopupMenu(row.popup, row.popup);
            bar->AddPopup(popup);
        }
        else if (row.commandName)
            popup->AddItem(new LocalisableMenuItem(row.text, row.commandName, row.commandId, kNoMenuFlags));
        else
            popup->AddItem(new LocalisableMenuItem());
    }
    // Ownership passes to the caller as a bare pointer; from here on the unique_ptr no longer
    // frees the bar.
    return bar.release();
}

// Registers resources, strings, menu provider and name in the same sequence as
// RegisterControlPanelModule. It has no guard of its own against a second run; that lies in
// InstallControlPanelModules.
void RegisterAuthModule()
{
    RegisterAuthResources();
    // The table has static storage, so the pointer handed over stays valid while the program runs.
    // Moving the rows into a local array would take that away.
    RegisterLocalisableStrings(kAuthStrings, CountOf(kAuthStrings));
    RegisterMenuResourceProvider(NoMenu);
    RegisterModuleName(kAuthModuleName);
}

void RegisterControlPanelModule()
{
    RegisterControlPanelResources();
    RegisterLocalisableStrings(kControlPanelStrings, CountOf(kControlPanelStrings));
    // Only the function is registered here; no menu is built until it is called with IDM_MAINMENU.
    RegisterMenuResourceProvider(ControlPanelMenuProvider);
    RegisterModuleName(kControlPanelModuleName);
}

// May be called repeatedly and from several threads: the first call registers, a call arriving
// meanwhile waits until that has finished, and later ones return without registering again.
// main.cpp depends on this, as it calls here while its static objects are initialised, before main
// starts, and expects a further call to cost nothing.
void InstallControlPanelModules()
{
    // The constructor of once_flag is constexpr, so the flag is ready even when the call comes
    // from a static initialiser in another source file.
    static std::once_flag installed;
    // If one of the three steps throws, the flag stays unset and the next call starts again at
    // RegisterAuthModule, repeating the steps that had succeeded. None of the steps may call
    // InstallControlPanelModules itself, since call_once must not be entered again on a flag whose
    // call is still running.
    std::call_once(installed, [] {
        RegisterAuthModule();
        InstallGuiWindowingModule();
        RegisterControlPanelModule();
    });
}

// Traced: "You cannot install/uninstall the service on a Mac." loses its last 10 characters and
// gains 16, so it ends in "the service on this system." A sentence with another ending comes back
// with its text unchanged, so a caller need not know which one it holds. The match is exact,
// including case and full stop, and looks only at the end; a translated or reworded ending is
// therefore left alone.
Kel::String ThisSystemSentence(const Kel::String& sentence)
{
    // The tables keep the product's texts; the Linux build names no Mac.
    static const std::wstring kMacEnding = L" on a Mac.";
    // Begins with a blank and ends with a full stop just as kMacEnding does, so the swap needs no
    // repair of spacing or punctuation.
    static const std::wstring kThisSystemEnding = L" on this system.";
    std::wstring text = sentence.c_str();
    // The length test has to come first. Sizes are unsigned, so for "No" the start 2 - 10 would
    // wrap round to a huge position and compare would throw std::out_of_range.
    if (text.size() >= kMacEnding.size() &&
        text.compare(text.size() - kMacEnding.size(), kMacEnding.size(), kMacEnding) == 0)
        text.replace(text.size() - kMacEnding.size(), kMacEnding.size(), kThisSystemEnding);
    return Kel::String(text.c_str());
}
