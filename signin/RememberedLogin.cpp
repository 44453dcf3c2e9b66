/*
 * Reads, writes and deletes the remembered sign-in at the path userIniPath picks for the stored
 * folders. Nothing is cached: each call works on the file as it is at that moment.
 */
#include "signin/RememberedLogin.h"

#include "signin/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace signin {

namespace {

const QString passwordKey = QStringLiteral("PASSWORD");

} // namespace

QString RememberedLogin::filePath() const
{
    return userIniPath(m_folders);
}

bool RememberedLogin::exists() const
{
    return QFile::exists(filePath());
}

std::optional<RememberedLogin::Entry> RememberedLogin::load() const
{
    IniFile file(filePath());
    if (!file.load())
        return std::nullopt;
    const QStringList sections = file.sections();
    if (sections.isEmpty())
        return std::nullopt;
    // A section without PASSWORD yields an empty password through value's default fallback.
    return Entry{sections.first(), file.value(sections.first(), passwordKey)};
}

void RememberedLogin::save(const QString& id, const QString& password) const
{
    const QString path = filePath();
    makeOwnerOnlyFolder(QFileInfo(path).path());
    // The old file is not loaded first, so the saved file holds only this ID's section and any
    // earlier ID is dropped.
    IniFile file(path);
    file.setValue(id, passwordKey, password);
    file.save();
}

void RememberedLogin::remove() const
{
    QFile::remove(filePath());
}

} // namespace signin
