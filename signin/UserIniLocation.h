#pragma once

#include <QString>

namespace signin {

// The two folders that may hold User.ini.
struct UserIniFolders
{
    QString program;    // the folder of the executable
    QString configHome; // the user's configuration folder

    // This program's folder, and $XDG_CONFIG_HOME, or ~/.config when that is
    // unset or not an absolute path (the XDG rule).
    static UserIniFolders ofThisProgram();
};

// Where User.ini is read and written: beside the executable when its folder is
// writable (a portable install), otherwise in <configHome>/telu-erp/, as for an
// installed package whose program folder belongs to the system.
QString userIniPath(const UserIniFolders& folders);

// Creates the folder and any missing parent, each open to its owner only, as
// the XDG rule asks of configuration folders. A folder it cannot make shows up
// as the failure of the write that needs it.
void makeOwnerOnlyFolder(const QString& path);

} // namespace signin
