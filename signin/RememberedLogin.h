#pragma once

#include <QString>
#include <optional>

namespace signin {

// The remembered sign-in, User.ini beside the executable: one section named by
// the ID, holding the password under the key PASSWORD.
class RememberedLogin
{
public:
    struct Entry
    {
        QString id;
        QString password;
    };

    static QString filePath();
    static bool exists();

    // The first section and its password; nothing when the file is missing or
    // holds no section.
    static std::optional<Entry> load();

    // Replaces the file with this one sign-in. Raises store::Failure
    // "Unable to write to <path>" when it cannot; the file then stays as it was.
    static void save(const QString& id, const QString& password);

    // A failed deletion is ignored: the next run loads the old file again.
    static void remove();

    // Tests keep their files away from the build's executable directory. The
    // program never calls this.
    static void setPathForTests(const QString& path);

private:
    static QString& pathOverride();
};

} // namespace signin
