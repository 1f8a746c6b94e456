// The control panel's resource modules: "ControlPanel" (its forms, string table and main
// menu) and "Auth" (the server-choice form and the rows of that module the panel's code
// shows), installed into the window layer's module registry with "GuiWindowing".
#pragma once

#include "Utils/KelString.h"

class LocalisableMenuBar;
class ResId;

// String ids of the "ControlPanel" module's table.
namespace ControlPanelString {
enum : int
{
    IDS_SERVER_NOT_RUNNING = 4000,
    IDS_SERVER_BEING_CONFIGURED = 4002,
    IDS_SERVER_RUNNING = 4003,
    IDS_INSTALL_SERVICE = 4004,
    IDS_SERVICE_OTHER_COMPUTER = 4006,
    IDS_SERVICE_WINDOWS_ONLY = 4007,
    IDS_SERVER_ADDRESS_NOT_SET = 4008,
    IDS_LINE = 4010,
    IDS_SERVICE_INSTALLED_AND_RUNNING = 4011,
    IDS_SERVICE_INSTALLED_NOT_RUNNING = 4012,
    IDS_COULD_NOT_FIND_SERVER = 4013,
    IDS_NO_SERVERS_FOUND = 4020,
    IDS_ONE_SERVER_FOUND = 4021,
    IDS_ERROR_WHILE_CONNECTING_TO_SERVER = 4023,
    IDS_ADDRESS = 4024,
    IDS_TYPE = 4025,
    IDS_BLOCKED = 4026,
    IDS_CLIENT = 4027,
    IDS_MANAGER = 4028,
    IDS_YES = 4029,
    IDS_NO = 4030,
    IDS_REALLY_RESTORE_ACCESS_INFO = 4031,
    IDS_CLIENT_ID = 4032,
    IDS_TIME_CONNECTED = 4033,
    IDS_LAST_POLLED = 4034,
    IDS_AGO = 4035,
    IDS_SECOND = 4036,
    IDS_SECONDS = 4037,
    IDS_MINUTE = 4038,
    IDS_MINUTES = 4039,
    IDS_AND = 4040,
    IDS_TIME = 4041,
    IDS_CLIENT_ADDRESS = 4042,
    IDS_MESSAGE = 4043,
    IDS_COULD_NOT_CHANGE_PORT = 4044,
    IDS_SAVE_LOG_AS = 4045,
    IDS_STATUS = 4046,
    IDS_COMMENT = 4047,
    IDS_TESTHINT_RUNNING = 4048,
    IDS_TESTHINT_WRONGMODE = 4049,
    IDS_TESTHINT_NOTRUNNING = 4050,
    IDS_ERR_COULD_NOT_CONNECT_TO_SERVER = 4051,
    IDS_ERR_CLIENT_COM = 4052,
    IDS_ERR_NO_ACCESS = 4054,
    IDS_ERR_SOCKET_FAIL = 4055,
    IDS_ERR_CANT_FIND_MODULE = 4056,
    IDS_ERR_CANT_OPEN_SERVICEMAN = 4057,
    IDS_ERR_CANT_CREATE_SERVICE = 4058,
    IDS_ERR_SERVICE_CANT_START = 4059,
    IDS_ERR_SERVICE_CANT_OPEN = 4060,
    IDS_ERR_GENERAL_ERROR = 4061,
    IDS_RESTART_SERVER = 4062,
    IDS_MACHINE_ID = 4063,
    IDS_DUPLICATE_MACHINE_IDS = 4064,
    IDS_SERVICE_NO_ADMIN_PRIVS = 4065,
    IDS_MACHINE_NAME = 4066,
    IDS_USER_NAME = 4067,
    IDS_DIFFERENT_QV_VERSION = 4068,
    // What the server refused, when it said why (the error translator).
    IDS_SERVER_REFUSED = 4190,
    IDS_SERVER_COULD_NOT_SAVE_SETTINGS = 4191,
    IDS_SERVER_REFUSED_PATTERN = 4192,
    // A request or read the server did not answer: it may still be carried out.
    IDS_ERR_NO_ANSWER = 4193,
    IDS_REQUEST_NOT_ANSWERED = 4194,
    IDS_MESSAGE_REACHED_FEWER = 4195,
    // A log line's time while the server's start is not known.
    IDS_LOG_SECONDS_SINCE_START = 4196,
    // What the translator says when the panel knows why (the error's detail).
    IDS_ERR_UNUSABLE_ANSWER = 4197,
    IDS_ERR_REQUEST_NOT_SENT = 4198,
    // What the pages say of their requests and of the values they read.
    IDS_STARTING_SERVER = 4200,
    IDS_COULD_NOT_START_SERVER = 4201,
    IDS_START_NOT_CONFIRMED = 4202,
    IDS_STOPPING_SERVER = 4203,
    IDS_COULD_NOT_STOP_SERVER = 4204,
    IDS_STOP_NOT_CONFIRMED = 4205,
    IDS_START_REQUEST = 4206,
    IDS_STOP_REQUEST = 4207,
    IDS_UNKNOWN_COUNT = 4208,
    IDS_SENDING_MESSAGE = 4209,
    IDS_COULD_NOT_SEND_MESSAGE = 4210,
    IDS_SEND_MESSAGE_REQUEST = 4211,
    IDS_CLOSING_CLIENTS = 4212,
    IDS_COULD_NOT_CLOSE_CLIENTS = 4213,
    IDS_CLOSE_CLIENTS_REQUEST = 4214,
    IDS_PASSWORD_REQUEST = 4215,
    IDS_PASSWORD_NOT_CARRIED_OUT = 4216,
    IDS_APPLY_REQUEST = 4217,
    IDS_NOT_A_MANAGER = 4218,
    IDS_ANSWERED_WITHOUT_RUNNING_STATE = 4219,
    IDS_MARK_REQUEST = 4220,
    IDS_STATUS_REQUEST = 4221,
    IDS_COMMENT_REQUEST = 4222,
    IDS_CLEAR_REQUEST = 4223,
    IDS_READING_OPTIONS = 4224,
    IDS_SENDING_OPTION = 4225,
    IDS_OPTIONS_NOT_READ_YET = 4226,
    IDS_UNKNOWN_READOUT = 4227,
    IDS_OPTION_UNKNOWN = 4228,
    IDS_OPTIONS_UNKNOWN = 4229,
    IDS_TIMEOUT_OUTSIDE_SLIDER = 4230,
    IDS_OPTION_CHANGED_ELSEWHERE = 4231,
    IDS_OPTION_NOT_CHANGED = 4232,
    IDS_TEST_NOT_RUN = 4233,
    IDS_OPTION_VERBOSITY = 4234,
    IDS_OPTION_TIMEOUT = 4235,
    IDS_OPTION_IDENTIFY = 4236,
    IDS_OPTION_PORT = 4237,
    IDS_VERBOSITY_REQUEST = 4238,
    IDS_TIMEOUT_REQUEST = 4239,
    IDS_IDENTIFY_REQUEST = 4240,
    IDS_CHANGE_PORT_REQUEST = 4241,
    IDS_READING_ACCESS_LISTS = 4242,
    IDS_APPLYING_ACCESS_LISTS = 4243,
    IDS_LISTS_UNKNOWN = 4244,
    IDS_LIST_READ_FAILED = 4245,
    IDS_LISTS_AFTER_NOT_READ = 4246,
    IDS_APPLY_READ_FAILED = 4247,
    IDS_APPLY_WRITE_FAILED = 4248,
    IDS_LISTS_CHANGED_ELSEWHERE = 4249,
    IDS_LIST_ALLOWED_CLIENTS = 4250,
    IDS_LIST_BLOCKED_CLIENTS = 4251,
    IDS_LIST_ALLOWED_MANAGERS = 4252,
    IDS_LIST_BLOCKED_MANAGERS = 4253,
    IDS_LOG_LOADING = 4254,
    IDS_LOG_SHOWING_ROWS = 4255,
    IDS_LOG_READ_FAILING = 4256,
    IDS_LOG_RECOVERED = 4257,
    IDS_LOG_ROWS_DROPPED = 4258,
    IDS_LOG_SAVED_FROM = 4259,
    IDS_LOG_READ_FAILED = 4260,
    IDS_LOG_MARK_FAILED = 4261,
    IDS_LOG_STATUS_FAILED = 4262,
    IDS_LOG_COMMENT_FAILED = 4263,
    IDS_LOG_CLEAR_FAILED = 4264,
    IDS_LOG_REPLACE_QUESTION = 4265,
    IDS_LOG_SAVE_FAILED = 4266,
    IDS_LOG_TEXT_FILES = 4267,
    IDS_LOG_NOT_ANSWERED_OR_NOT_SENT = 4268,
};
} // namespace ControlPanelString

// String ids of the "Auth" module's rows that the panel uses.
namespace AuthString {
enum : int
{
    NETWORK_COPY_ON_THIS_MACHINE = 18706,
    NETWORK_OLD_QUORVIS = 18708,
    IDS_AUTH_ACCESS_DENIED = 24175,
    IDS_NUM_SERVERS_FOUND = 24184,
};
} // namespace AuthString

// The main menu the "ControlPanel" module describes, and its command ids. The panel
// builds no menu bar from it: it is there for the menu layer to ask for.
namespace ControlPanelMenu {
enum : int
{
    IDM_MAINMENU = 101,
    ID_FILE_EXIT = 40001,
    ID_SERVER_INSTALLSERVICE = 40002,
    ID_SERVER_UNINSTALLSERVICE = 40003,
    ID_CLIENTS_SHOW = 40005,
    ID_CLIENTS_CLOSEALL = 40008,
    ID_SERVER_SHOWLOG = 40009,
    ID_SERVER_START = 40011,
    ID_SERVER_STOP = 40012,
    ID_TEST_CREATETESTCLIENT = 40013,
    ID_TEST_CREATE5CLIENTS = 40014,
    ID_TEST_CLOSEALL = 40015,
    ID_SERVER_OPENSERVER = 40017,
    ID_SERVER_SETUPACCESSLISTS = 40021,
};
} // namespace ControlPanelMenu

// The sentence as this system shows it: a table text that gives the Mac as its reason
// ("...on a Mac.") ends "...on this system." instead; any other text stays as it is.
Kel::String ThisSystemSentence(const Kel::String& sentence);

// The "ControlPanel" module's menu-resource provider: a new menu bar (the caller owns
// it) for IDM_MAINMENU, null for every other id.
LocalisableMenuBar* ControlPanelMenuProvider(const ResId& id);

// Each registers one module: its Qt resources, string table, menu provider and name.
// Complete alone (no static initialiser needed). Main thread, before the GUI runs.
void RegisterAuthModule();
void RegisterControlPanelModule();

// "Auth", "GuiWindowing", "ControlPanel" in this order, once per process: later calls
// do nothing, so the tables hold each module's provider and name once.
void InstallControlPanelModules();
