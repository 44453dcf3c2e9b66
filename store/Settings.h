#pragma once

#include "store/Tls.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace store {

// The connection settings in force: the built-in constants, each key of
// which an optional settings file may override.
struct Settings
{
    QString host;
    unsigned int port = 0;
    QString user;
    QString password;
    QString name;
    // Seconds a statement may go without a byte from the server before it
    // counts as a lost connection; 0 waits as long as the user does.
    int timeout = 30;
    // The encrypted link (store/Tls.h). Unset: `verify` for a server
    // across a network, `off` on this computer; `verify` whenever a CA file or
    // a fingerprint is given. Every host of a list is under the same rule.
    std::optional<tls::Mode> tls;
    QString ca;
    QByteArray fingerprint; // SHA-256, 64 upper-case hex digits

    // What a connect to `server` (one host of the list) asks of the link.
    tls::Mode tlsFor(const QString& server) const;
};

// The constants the program is built with.
Settings builtInSettings();

// Where telu-erp.conf is looked for, in order: beside the executable, the
// user's configuration folder, the system's.
QStringList settingsFolders();

// The built-in settings with the keys of the first telu-erp.conf found in
// `folders` laid over them. A file that cannot be read, holds a line that is
// not a setting, or holds a password while others than its owner may read
// it, raises base::Failure naming the file (and the line): the program must
// not start half configured. `found` receives the file used, if any.
Settings loadSettings(const QStringList& folders, QString* found = nullptr);

// The settings every Connection::configureFromSettings() uses.
const Settings& settings();
void setSettings(const Settings& settings);

} // namespace store
