/*
 * Joins a QFileSystemWatcher to a plain callback object. The constructor connects the watcher's
 * two signals to the slots here, and each slot hands the path on. The callback is held as a bare
 * pointer, so it has to stay alive as long as notifications can arrive.
 */
#include "Gui/Controls/FileSystemWatcherQObject.h"

#include "Gui/Controls/FileSystemWatcherCallback.h"

FileSystemWatcherQObject::FileSystemWatcherQObject(QObject* parent, FileSystemWatcherCallback* callback) :
    QObject(parent),
    m_Callback(callback),
    m_Watcher(new QFileSystemWatcher(this))
{
    connect(m_Watcher.data(), &QFileSystemWatcher::directoryChanged, this, &FileSystemWatcherQObject::directoryChanged);
    connect(m_Watcher.data(), &QFileSystemWatcher::fileChanged, this, &FileSystemWatcherQObject::fileChanged);
}

bool FileSystemWatcherQObject::AddPath(const QString& path)
{
    return m_Watcher && m_Watcher->addPath(path);
}

void FileSystemWatcherQObject::directoryChanged(const QString& path)
{
    if (m_Callback)
        m_Callback->OnDirectoryChanged(path);
}

void FileSystemWatcherQObject::fileChanged(const QString& path)
{
    if (m_Callback)
        m_Callback->OnFileChanged(path);
}
