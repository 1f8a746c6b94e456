// How the command bridges of a window end a dialog with OK or Cancel. A window is a
// dialog when it is a ManagedWindow answering IsDialog; the dialog layer registers the
// handler that runs the dialog's OK or Cancel handling. Until a handler is registered,
// a dialog's button box and its buttons 1 and 2 end nothing. GUI thread only.
#pragma once

class EventWindow;
class ManagedWindow;

// ok: true for OK (button box accepted, button 1), false for Cancel.
using DialogResultHandler = void (*)(ManagedWindow* dialog, bool ok);

// Null removes the handler.
void SetDialogResultHandler(DialogResultHandler handler);
DialogResultHandler GetDialogResultHandler();

// The window as a dialog, or null when it is none.
ManagedWindow* AsDialog(EventWindow* window);
