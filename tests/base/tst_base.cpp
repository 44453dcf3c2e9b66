/*
 * Checks the base library's conversions: decimal text to 32-bit and 64-bit integers, UTF-8 bytes
 * to text, and day numbers whose fraction holds the time of day. Each integer row states whether
 * the text is accepted and what value it gives. The same rows test three entry points:
 * strToIntDef's default, parseInt's empty optional, and strToInt's Failure with its message. That
 * way all three are held to one rule.
 */
#include "base/DateTime.h"
#include "base/Failure.h"
#include "base/Utf8Text.h"
#include "base/WholeNumber.h"

#include <QtTest>

class TestBase : public QObject
{
    Q_OBJECT

private slots:
    void integerConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "12000" << true << 12000;
        QTest::newRow("negative") << "-5" << true << -5;
        // A leading sign and leading blanks are accepted. Grouping commas, a trailing blank, an
        // empty text, a bare sign and full-width digits are not.
        QTest::newRow("plus sign") << "+5" << true << 5;
        QTest::newRow("leading blanks") << "  7" << true << 7;
        QTest::newRow("grouped") << "12,000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("trailing blank") << "7 " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("full-width digits") << "１２" << false << 0;
        // Both limits of int are accepted exactly, and one past either limit is refused rather
        // than wrapped. The 23-digit row shows that overflow is also caught far beyond 64 bits.
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        // The value is written as a long long cast because the literal 2147483648 does not fit in
        // int before it is negated.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("underflow") << "-2147483649" << false << 0;
        QTest::newRow("far beyond 64 bits") << "99999999999999999999999" << false << 0;
    }

    void integerConversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // On a refused text, strToIntDef returns the default it was given, here 0, which is why
        // every invalid row carries the value 0.
        QCOMPARE(base::strToIntDef(text, 0), value);
        QCOMPARE(base::parseInt(text).has_value(), valid);
        if (valid) {
            QCOMPARE(base::strToInt(text), value);
        } else {
            try {
                base::strToInt(text);
                QFAIL("no failure raised");
            } catch (const base::Failure& f) {
                // The message quotes the input between single quotes, and the whole text is
                // compared.
                QCOMPARE(f.text(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }

    // Sums of long lists and the server's digits are read in 64 bits, with
    // the same rules.
    void wideConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("beyond 32 bits") << "99999999999" << true << qint64(99999999999LL);
        QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << true
                             << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("underflow") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("grouped") << "1,000" << false << qint64(0);
        QTest::newRow("decimal") << "1.5" << false << qint64(0);
    }

    void wideConversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto fromText = base::parseInt64(text);
        // toUtf8 yields a temporary byte array that lives until the end of the full expression,
        // long enough for the view passed to parseInt64. Both overloads must agree on every row.
        const auto fromBytes = base::parseInt64(QByteArrayView(text.toUtf8()));
        QCOMPARE(fromText.has_value(), valid);
        QCOMPARE(fromBytes.has_value(), valid);
        if (valid) {
            QCOMPARE(*fromText, value);
            QCOMPARE(*fromBytes, value);
        }
    }

    void storedTextKeepsItsByteOrderMark()
    {
        // A leading UTF-8 byte order mark is kept as the character U+FEFF rather than dropped, so
        // stored text comes back unchanged. An empty input gives empty text.
        QCOMPARE(base::textFromUtf8("\xEF\xBB\xBFkim"), QString(QChar(0xFEFF)) + "kim");
        QCOMPARE(base::textFromUtf8("김"), QStringLiteral("김"));
        QCOMPARE(base::textFromUtf8({}), QString());
    }

    void dateTimeValues()
    {
        // dayZero is 0.0 and dates count whole days from it: 17 January 2014 is day 41656. 9:30 is
        // 34200 of 86400 seconds, so it adds 0.395833. timeOfDayAsHhmm reads the fraction back as
        // hours times 100 plus minutes: 0.375, which is 9 of 24 hours, gives 900. The whole day
        // part is ignored, so 41656.3958 gives 930.
        QCOMPARE(base::toDateTime(base::dayZero), 0.0);
        QCOMPARE(base::toDateTime(QDate(2014, 1, 17), 9 * 3600 + 30 * 60),
                 41656.0 + 0.3958333333333333);
        QCOMPARE(base::timeOfDayAsHhmm(0.375), 900);
        QCOMPARE(base::timeOfDayAsHhmm(41656.0 + 0.3958333333333333), 930);
    }
};

QTEST_GUILESS_MAIN(TestBase)
#include "tst_base.moc"
