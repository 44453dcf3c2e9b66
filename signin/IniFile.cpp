#include "signin/IniFile.h"

#include "store/Failure.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace signin {

namespace {

bool isSpecial(QChar c)
{
    return c == u'\\' || c == u'[' || c == u']' || c == u'=' || c == u';' || c == u'#';
}

// Blanks are judged as QString::trimmed() judges them, since the reader trims lines.
bool needsCode(QChar c, bool atEnd)
{
    return c.category() == QChar::Other_Control || (atEnd && c.isSpace());
}

// Index of the first unescaped occurrence of ch from start, or -1.
qsizetype findUnescaped(QStringView text, QChar ch, qsizetype start = 0)
{
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == ch)
            return i;
    }
    return -1;
}

void failWrite(const QString& path)
{
    throw store::Failure(
        QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString IniFile::escape(const QString& text)
{
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    qsizetype trail = text.size();
    while (trail > lead && text[trail - 1].isSpace())
        --trail;

    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (needsCode(c, i < lead || i >= trail))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else if (isSpecial(c))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

QString IniFile::unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u'u' && i + 4 < text.size()) {
            bool ok = false;
            const ushort code = text.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 4;
                continue;
            }
        }
        out += next;
    }
    return out;
}

bool IniFile::load()
{
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    const QStringList lines = content.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = findUnescaped(line, u']', 1);
            if (end < 0)
                continue;
            m_sections.append({unescape(QStringView(line).mid(1, end - 1)), {}});
            continue;
        }
        // Keys before the first section belong to no section and are not used.
        if (m_sections.isEmpty())
            continue;
        const qsizetype eq = findUnescaped(line, u'=');
        if (eq < 0)
            continue;
        m_sections.last().entries.append({unescape(QStringView(line).left(eq).trimmed()),
                                          unescape(QStringView(line).mid(eq + 1).trimmed())});
    }
    return true;
}

void IniFile::save() const
{
    QByteArray content;
    for (const Section& section : m_sections) {
        content += '[' + escape(section.name).toUtf8() + "]\n";
        for (const Entry& entry : section.entries)
            content += escape(entry.key).toUtf8() + '=' + escape(entry.value).toUtf8() + '\n';
    }

    // The file holds a password in plain text: nobody but its owner may read it.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        failWrite(m_path);
    if (!file.setPermissions(ownerOnly) || file.write(content) != content.size() || !file.flush())
        failWrite(m_path);
    file.close();
    if (file.error() != QFileDevice::NoError)
        failWrite(m_path);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    for (const Section& s : m_sections) {
        if (s.name != section)
            continue;
        for (const Entry& entry : s.entries) {
            if (entry.key == key)
                return entry.value;
        }
    }
    return fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    auto s = std::find_if(m_sections.begin(), m_sections.end(),
                          [&](const Section& each) { return each.name == section; });
    if (s == m_sections.end()) {
        m_sections.append({section, {}});
        s = m_sections.end() - 1;
    }
    for (Entry& entry : s->entries) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    s->entries.append({key, value});
}

} // namespace signin
