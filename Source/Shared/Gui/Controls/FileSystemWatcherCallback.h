// FileSystemWatcherCallback: what a FileSystemWatcherQObject reports.
#pragma once

#include <QString>

// Both handlers have empty bodies, so a listener overrides just the one it needs.
class FileSystemWatcherCallback
{
public:
    virtual ~FileSystemWatcherCallback() {}
    virtual void OnFileChanged(const QString&) {}
    virtual void OnDirectoryChanged(const QString&) {}
};
