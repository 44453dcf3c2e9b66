#pragma once

#include "entry/SalesWrite.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace entry {

// The one save of the sales entry dialog whose outcome is not known yet: its
// COMMIT was sent and no answer came. It is kept in a small file of the
// user's own, so that neither a new showing of the dialog nor a restart of
// the program forgets it before it is settled. The file is UTF-8 JSON,
// written whole (a failed write leaves the old one) and readable by its owner
// alone; it exists only from right before a COMMIT until that COMMIT's
// outcome is known.
class UnsettledSaveFile
{
public:
    explicit UnsettledSaveFile(QString path);

    // unsettled-save.json in <data home>/telu-erp/, the data home being
    // $XDG_DATA_HOME, or ~/.local/share when that is unset or relative.
    static QString defaultPath();

    QString path() const { return m_path; }
    bool exists() const;

    // The save kept there, none when there is no file. A file that cannot be
    // read or is not one this program wrote is never taken for "no save": it
    // is moved aside (its name + ".unreadable") and reported by a failure
    // that names both files.
    std::optional<SentWrite> load() const;
    // Raises base::Failure when the file cannot be written whole.
    void save(const SentWrite& sent) const;
    void remove() const;

    static QByteArray encode(const SentWrite& sent);
    // None for a text that is not a save this program wrote, whole.
    static std::optional<SentWrite> decode(const QByteArray& text);

private:
    [[noreturn]] void refuse(const QString& cause) const;

    QString m_path;
};

} // namespace entry
