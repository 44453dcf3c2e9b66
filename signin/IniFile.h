#pragma once

#include <QList>
#include <QString>

namespace signin {

// A small INI text file in UTF-8. Names and values are escaped so that any
// text comes back exactly as it was written: a backslash introduces "\\",
// "\[", "\]", "\=", "\;", "\#" for those characters, and "\uXXXX" for control
// characters and for blanks at either end (which a reader would otherwise
// trim). Sections keep their file order; section and key names are found
// without regard to case.
class IniFile
{
public:
    explicit IniFile(const QString& path) : m_path(path) {}

    QString path() const { return m_path; }

    // Reads the file; a missing or unreadable file reads as empty.
    bool load();
    // Replaces the file whole, readable and writable by its owner only. Raises
    // base::Failure "Unable to write to <path>" when it cannot; the old file
    // then stays as it was.
    void save() const;

    QStringList sections() const;
    QString value(const QString& section, const QString& key,
                  const QString& fallback = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    static QString escape(const QString& text);
    static QString unescape(QStringView text);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    QString m_path;
    QList<Section> m_sections;
};

} // namespace signin
