#pragma once

#include "signin/UserIniLocation.h"

#include <QString>
#include <optional>

namespace signin {

// The remembered sign-in, User.ini (see userIniPath for where it lives): one
// section named by the ID, holding the password under the key PASSWORD.
class RememberedLogin
{
public:
    struct Entry
    {
        QString id;
        QString password;
    };

    explicit RememberedLogin(UserIniFolders folders = UserIniFolders::ofThisProgram())
        : m_folders(std::move(folders))
    {
    }

    QString filePath() const;
    bool exists() const;

    // The first section and its password; nothing when the file is missing or
    // holds no section.
    std::optional<Entry> load() const;

    // Replaces the file with this one sign-in, creating its folder when it is
    // missing. Raises base::Failure "Unable to write to <path>" when it
    // cannot; the file then stays as it was.
    void save(const QString& id, const QString& password) const;

    // A failed deletion is ignored: the next run loads the old file again.
    void remove() const;

private:
    UserIniFolders m_folders;
};

} // namespace signin
