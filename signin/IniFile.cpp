#include "signin/IniFile.h"

#include "base/Failure.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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

// Section and key names match without regard to case, as they do for the
// Windows profile functions that first read and wrote these files.
template <typename List, typename Member> auto named(List& list, const QString& name, Member member)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& each) {
        return (each.*member).compare(name, Qt::CaseInsensitive) == 0;
    });
}

void failWrite(const QString& path)
{
    throw base::Failure(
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

    // Written beside the file and renamed over it, so that a write that fails
    // half-way leaves the old file whole. The file holds a password in plain
    // text: nobody but its owner may read it, whatever the old file allowed, and
    // that is settled before anything is written. Qt 6.4's commit() overlooks a
    // failure of its own last flush (a full disk) and would put a cut file in
    // place, so the flush is checked first.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(content) != content.size() || !file.flush() || !file.commit())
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
    // The first section of that name is the one read, as Windows reads it.
    const auto s = named(m_sections, section, &Section::name);
    if (s == m_sections.cend())
        return fallback;
    const auto entry = named(s->entries, key, &Entry::key);
    return entry == s->entries.cend() ? fallback : entry->value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    auto s = named(m_sections, section, &Section::name);
    if (s == m_sections.end()) {
        m_sections.append({section, {}});
        s = m_sections.end() - 1;
    }
    const auto entry = named(s->entries, key, &Entry::key);
    if (entry == s->entries.end())
        s->entries.append({key, value});
    else
        entry->value = value;
}

} // namespace signin
