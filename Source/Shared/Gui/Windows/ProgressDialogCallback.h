#pragma once

// Told when the user cancels a progress dialog (ProgressDialogCallbackQObject).
class ProgressDialogCallback
{
public:
    virtual ~ProgressDialogCallback() {}
    virtual void OnCancelled() = 0;
};
