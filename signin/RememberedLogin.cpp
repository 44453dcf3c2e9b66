#include "signin/RememberedLogin.h"

#include "signin/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace signin {

namespace {
const QString passwordKey = QStringLiteral("PASSWORD");
}

QString& RememberedLogin::pathOverride()
{
    static QString path;
    return path;
}

void RememberedLogin::setPathForTests(const QString& path)
{
    pathOverride() = path;
}

QString RememberedLogin::filePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("User.ini"));
}

bool RememberedLogin::exists()
{
    return QFile::exists(filePath());
}

std::optional<RememberedLogin::Entry> RememberedLogin::load()
{
    IniFile file(filePath());
    if (!file.load())
        return std::nullopt;
    const QStringList sections = file.sections();
    if (sections.isEmpty())
        return std::nullopt;
    return Entry{sections.first(), file.value(sections.first(), passwordKey)};
}

void RememberedLogin::save(const QString& id, const QString& password)
{
    IniFile file(filePath());
    file.setValue(id, passwordKey, password);
    file.save();
}

void RememberedLogin::remove()
{
    QFile::remove(filePath());
}

} // namespace signin
