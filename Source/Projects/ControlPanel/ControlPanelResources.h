// The Qt resources of the control panel's two modules, compiled into this library.
// "ControlPanel": the forms below under ":/" + decimal id, the style sheets
// ":/Path.qss" and ":/Marovant.qss" that some forms import, and the application icon
// ":/bitmaps/AppIcon" (48 x 48 and 32 x 32). "Auth": the form 24185.
#pragma once

// The forms' resource ids.
namespace ControlPanelForm {
enum : int
{
    IDD_SEND_MESSAGE_DIALOG = 105,
    IDD_INSERT_COMMENT_DLG = 1840,
    IDD_CHANGE_PASSWORD_DIALOG = 1841,
    IDD_STATUS_PAGE = 2002,
    IDD_SERVER_OPTIONS_PAGE = 2003,
    IDD_ACCESS_CONTROL_PAGE = 2004,
    IDD_CLIENTS_PAGE = 2005,
    IDD_LOGS_PAGE = 2006,
    IDD_QV_MAINWINDOW = 2009,
    IDD_SET_HOST = 3001,
    IDD_NEW_PORT_DIALOG = 3003,
    IDD_CHOOSE_SERVER_DIALOG = 24185, // of the "Auth" module
};
} // namespace ControlPanelForm

// Each makes its module's resources reachable. A static library may drop the static
// initialisers that would do it, so the module's registration calls these. Calling
// one again changes nothing. Main thread, before the forms are loaded.
void RegisterControlPanelResources();
void RegisterAuthResources();
