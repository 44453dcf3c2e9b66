/*
 * Keeps one SentWrite in a JSON file so its outcome can be settled later. save encodes it and
 * writes it whole through QSaveFile, readable by its owner only, inside a folder made owner-only
 * first; load reads it back under a size cap and decodes it strictly; remove deletes it. Any file
 * that load cannot read or decode is renamed aside and reported by a thrown base::Failure instead
 * of being taken for no save. Decoding uses Fields, whose ok flag collects every failed read so
 * the result is checked once at the end.
 */
#include "entry/UnsettledSaveFile.h"

#include "base/Failure.h"
#include "signin/UserIniLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <array>
#include <limits>
#include <utility>

namespace entry {

namespace {

// Written into every file; decode rejects any other value.
constexpr int formatVersion = 1;
// A save with nine lines takes a few kilobytes; anything far larger is not
// one of ours and is not read into memory.
constexpr qint64 largestFile = 1 << 20;

// Reads the fields of a decoded file strictly: a field missing or of another
// type makes the whole file unreadable rather than a default value.
class Fields
{
public:
    // Only ever goes from true to false: each read ANDs its own check in, so one test after all
    // reads covers them all.
    bool ok = true;

    QString text(const QJsonObject& o, const char* key)
    {
        return field(o, key, &QJsonValue::isString).toString();
    }
    int number(const QJsonObject& o, const char* key)
    {
        const double d = field(o, key, &QJsonValue::isDouble).toDouble();
        // The JSON number must be a whole number within int range: 2.5 fails because qint64(2.5)
        // is 2, and 3e9 fails as above the int maximum.
        ok = ok && d == double(qint64(d)) && d >= std::numeric_limits<int>::min() &&
             d <= std::numeric_limits<int>::max();
        // Once ok is false every later number reads as 0, which is harmless because the whole
        // decode is then discarded.
        return ok ? int(d) : 0;
    }
    bool flag(const QJsonObject& o, const char* key)
    {
        return field(o, key, &QJsonValue::isBool).toBool();
    }
    QDate date(const QJsonObject& o, const char* key)
    {
        // An absent, non-text or non-ISO value gives an invalid date and marks the read failed.
        const QDate d = QDate::fromString(text(o, key), Qt::ISODate);
        ok = ok && d.isValid();
        return d;
    }
    QJsonObject object(const QJsonObject& o, const char* key)
    {
        return field(o, key, &QJsonValue::isObject).toObject();
    }
    TSpendRecordArray lines(const QJsonObject& o, const char* key)
    {
        TSpendRecordArray lines;
        // A missing or non-array key gives an empty loop but has already cleared ok; a non-object
        // item clears it too, and its fields then read as defaults.
        for (const QJsonValue& item : field(o, key, &QJsonValue::isArray).toArray()) {
            ok = ok && item.isObject();
            const QJsonObject line = item.toObject();
            lines.append({number(line, "id"), text(line, "content"), number(line, "amount"),
                          text(line, "remark")});
        }
        return lines;
    }

private:
    // The member-function pointer is the type test; the value is returned even when it fails, so
    // callers get a default conversion while ok records the failure.
    QJsonValue field(const QJsonObject& o, const char* key, bool (QJsonValue::*is)() const)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        ok = ok && (v.*is)();
        return v;
    }
};

QJsonArray linesJson(const TSpendRecordArray& lines)
{
    QJsonArray array;
    // Every entry is written in order, index 0 included, so line n keeps index n when lines()
    // appends them back.
    for (const TSpendRecord& line : lines)
        array.append(QJsonObject{{QStringLiteral("id"), line.sSpendID},
                                 {QStringLiteral("content"), line.sSpendCont},
                                 {QStringLiteral("amount"), line.sSpendAmt},
                                 {QStringLiteral("remark"), line.sSpendEtc}});
    return array;
}

// The values by the names of their columns; the sale date apart, as a date.
constexpr std::array<std::pair<const char*, QString SalesValues::*>, 11> textColumns{{
    {"work_id", &SalesValues::workId},
    {"begin_time", &SalesValues::beginTime},
    {"end_time", &SalesValues::endTime},
    {"member_id", &SalesValues::memberId},
    {"sale_amt", &SalesValues::saleAmt},
    {"card_amt", &SalesValues::cardAmt},
    {"cash_amt", &SalesValues::cashAmt},
    {"etc_amt", &SalesValues::etcAmt},
    {"spend_hist", &SalesValues::spendHist},
    {"spend_amt", &SalesValues::spendAmt},
    {"closing_amt", &SalesValues::closingAmt},
}};

QJsonObject valuesJson(const SalesValues& v)
{
    // The sale date is stored as ISO text; the eleven text values follow under their column keys.
    QJsonObject o{{QStringLiteral("sale_date"), v.saleDate.toString(Qt::ISODate)}};
    for (const auto& [key, member] : textColumns)
        o.insert(QLatin1String(key), v.*member);
    return o;
}

SalesValues valuesOf(Fields& f, const QJsonObject& o)
{
    // Mirrors valuesJson, so a file it wrote decodes to the same values.
    SalesValues v;
    v.saleDate = f.date(o, "sale_date");
    for (const auto& [key, member] : textColumns)
        v.*member = f.text(o, key);
    return v;
}

} // namespace

UnsettledSaveFile::UnsettledSaveFile(QString path) : m_path(std::move(path)) {}

QString UnsettledSaveFile::defaultPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME is ignored, so "data" alone falls back to
    // ~/.local/share.
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(dataHome).filePath(QStringLiteral("telu-erp/unsettled-save.json"));
}

bool UnsettledSaveFile::exists() const
{
    // QFileInfo::exists follows links, so a dangling symlink counts as no file here, while load
    // treats it as present.
    return QFileInfo::exists(m_path);
}

QByteArray UnsettledSaveFile::encode(const SentWrite& sent)
{
    const SalesWrite& w = sent.write;
    const QJsonObject write{{QStringLiteral("sales_id"), w.salesId},
                            {QStringLiteral("values"), valuesJson(w.values)},
                            {QStringLiteral("today"), w.today.toString(Qt::ISODate)},
                            {QStringLiteral("shown"), linesJson(w.shown)},
                            {QStringLiteral("confirmed"), linesJson(w.confirmed)},
                            {QStringLiteral("sync_lines"), w.syncLines}};
    const QJsonObject root{{QStringLiteral("format"), formatVersion},
                           {QStringLiteral("sales_id"), sent.salesId},
                           {QStringLiteral("first_spend_id"), sent.firstSpendId},
                           {QStringLiteral("write"), write}};
    return QJsonDocument(root).toJson();
}

std::optional<SentWrite> UnsettledSaveFile::decode(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Text that does not parse, or whose top level is not an object, is no save.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    Fields f;
    SentWrite sent;
    // Reading goes on even for an unknown format; known is tested together with ok at the end.
    const bool known = f.number(root, "format") == formatVersion;
    sent.salesId = f.number(root, "sales_id");
    sent.firstSpendId = f.number(root, "first_spend_id");
    const QJsonObject write = f.object(root, "write");
    sent.write.salesId = f.number(write, "sales_id");
    sent.write.values = valuesOf(f, f.object(write, "values"));
    sent.write.today = f.date(write, "today");
    sent.write.shown = f.lines(write, "shown");
    sent.write.confirmed = f.lines(write, "confirmed");
    sent.write.syncLines = f.flag(write, "sync_lines");
    // A save always names the record it wrote.
    if (!f.ok || !known || sent.salesId <= 0)
        return std::nullopt;
    return sent;
}

std::optional<SentWrite> UnsettledSaveFile::load() const
{
    const QFileInfo info(m_path);
    // A dangling symlink passes this test, then fails isFile below and is moved aside.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.isFile())
        refuse(QStringLiteral("보통 파일이 아닙니다"));
    // The size is checked before reading so a large foreign file is never loaded into memory.
    if (info.size() > largestFile)
        refuse(QStringLiteral("이 프로그램이 쓴 파일이 아닙니다"));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(file.errorString());
    // Reading at most one byte past the cap bounds the read even if the file grew after the size
    // check.
    const QByteArray text = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        refuse(file.errorString());
    const auto sent = decode(text);
    if (!sent)
        refuse(QStringLiteral("내용이 깨졌거나 이 프로그램이 쓴 파일이 아닙니다"));
    return sent;
}

void UnsettledSaveFile::refuse(const QString& cause) const
{
    // Moved aside, so that the saves that follow are not stopped by it, and
    // kept, so that someone can still see which record it was.
    QString aside = m_path + QStringLiteral(".unreadable");
    // Tries ".unreadable", then ".unreadable.2", ".unreadable.3" and so on; a dangling link counts
    // as taken, since exists() alone misses it.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".unreadable.%1").arg(n);
    // The Failure is thrown whether or not the rename worked; the message says which.
    const bool moved = QFile::rename(m_path, aside);
    QString text =
        QStringLiteral("지난번 저장이 서버에 들어갔는지 기록해 둔 파일을 읽을 수 없습니다.\n"
                       "%1 (%2)\n그 저장은 확인하지 못했으니 매출 목록에서 확인해 주세요.")
            .arg(QDir::toNativeSeparators(m_path), cause);
    text += moved ? QStringLiteral("\n파일은 %1(으)로 옮겨 두었습니다.")
                        .arg(QDir::toNativeSeparators(aside))
                  : QStringLiteral("\n파일을 옮기지도 못했습니다. 관리자에게 알려 주세요.");
    throw base::Failure(text);
}

void UnsettledSaveFile::save(const SentWrite& sent) const
{
    // The folder is made owner-only before the file is created in it.
    signin::makeOwnerOnlyFolder(QFileInfo(m_path).path());
    const QByteArray content = encode(sent);
    // The permissions are settled before anything is written; the flush is
    // checked before commit(), which overlooks a failure of its own last one.
    QSaveFile file(m_path);
    // The chain stops at the first failing step; a QSaveFile left uncommitted is discarded, so the
    // earlier file stays as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(content) != content.size() || !file.flush() || !file.commit())
        throw base::Failure(
            QStringLiteral("저장 결과를 확인하는 데 필요한 파일을 쓸 수 없어 저장하지 "
                           "않았습니다.\n%1 (%2)")
                .arg(QDir::toNativeSeparators(m_path), file.errorString()));
}

void UnsettledSaveFile::remove() const
{
    // A file already gone is not an error here; the result is not checked.
    QFile::remove(m_path);
}

} // namespace entry
