// FileSystemWatcherQObject: forwards Qt's file and folder change notifications to a
// callback, on the GUI thread. Without callback they are dropped.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>

class FileSystemWatcherCallback;

class FileSystemWatcherQObject : public QObject
{
    Q_OBJECT

public:
    // parent: Qt parent, null allowed. callback: not owned, null allowed.
    FileSystemWatcherQObject(QObject* parent, FileSystemWatcherCallback* callback);

    // False when the path does not exist or is watched already.
    bool AddPath(const QString& path);
    bool AddFilePath(const QString& path) { return AddPath(path); }

public slots:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);

private:
    FileSystemWatcherCallback* m_Callback;
    QPointer<QFileSystemWatcher> m_Watcher;
};
