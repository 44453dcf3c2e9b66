/*
 * Chooses where User.ini lives: in the program's folder when that is a writable directory,
 * otherwise in telu-erp under the user's configuration home. makeOwnerOnlyFolder creates any
 * missing folders on that path.
 */
#include "signin/UserIniLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace signin {

UserIniFolders UserIniFolders::ofThisProgram()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (!QDir::isAbsolutePath(configHome))
        configHome = QDir::home().filePath(QStringLiteral(".config"));
    return {QCoreApplication::applicationDirPath(), configHome};
}

QString userIniPath(const UserIniFolders& folders)
{
    const QString name = QStringLiteral("User.ini");
    // Judged by the access rights, not by a trial file: asking leaves nothing
    // behind in a folder that others share.
    const QFileInfo program(folders.program);
    if (program.isDir() && program.isWritable())
        return QDir(folders.program).filePath(name);
    return QDir(QDir(folders.configHome).filePath(QStringLiteral("telu-erp"))).filePath(name);
}

void makeOwnerOnlyFolder(const QString& path)
{
    // Resolved against the current folder and cleaned, so that taking the parent ends at the root.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (QFileInfo::exists(clean))
        return;
    const QString parent = QFileInfo(clean).path();
    // The root is its own parent, which stops the recursion.
    if (parent == clean)
        return;
    // Parents are made first, so each new level is owner-only, while folders that already exist
    // keep their rights.
    makeOwnerOnlyFolder(parent);
    // A failed mkdir is not reported here; it shows up when the file is written.
    QDir().mkdir(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace signin
