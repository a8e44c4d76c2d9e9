/*
 * Pins down which texts are taken as a 32-bit integer and how a value is written back. The table
 * pairs each text with its verdict and value; the last test sends values through formatInteger and
 * back through parseInteger. Decimal and $ hexadecimal have different ranges, which matters for
 * the smallest value.
 */
#include "inttext.h"

#include <QTest>

class TestIntText : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");

        QTest::newRow("plain") << "30" << true << 30;
        QTest::newRow("leading blanks") << "   7" << true << 7;
        QTest::newRow("plus") << "+12" << true << 12;
        QTest::newRow("minus") << "-12" << true << -12;
        QTest::newRow("leading zeros") << "000000000000042" << true << 42;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("smallest") << "-2147483647" << true << -2147483647;
        // The decimal range is symmetric: this value would fit 32 bits, but a magnitude above
        // 2147483647 is refused with either sign.
        QTest::newRow("below smallest") << "-2147483648" << false << 0;
        QTest::newRow("above largest") << "2147483648" << false << 0;
        QTest::newRow("far above") << "99999999999999999999" << false << 0;
        QTest::newRow("hex") << "$1E" << true << 30;
        QTest::newRow("hex lower case") << "$ff" << true << 255;
        QTest::newRow("hex blanks first") << "  $10" << true << 16;
        QTest::newRow("hex top positive") << "$7FFFFFFF" << true << 2147483647;
        // Hexadecimal gives the bit pattern, so eight digits from $80000000 up come out negative:
        // this one is -2147483648.
        QTest::newRow("hex wraps") << "$80000000" << true << int(0x80000000u);
        QTest::newRow("hex all ones") << "$FFFFFFFF" << true << -1;
        // The limit is on the value, not the digit count: nine digits pass here, while $100000000
        // needs a 33rd bit and fails.
        QTest::newRow("hex leading zeros") << "$000000001" << true << 1;
        QTest::newRow("hex nine digits") << "$100000000" << false << 0;
        QTest::newRow("hex with sign") << "-$10" << false << 0;
        QTest::newRow("dollar alone") << "$" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("trailing blank") << "30 " << false << 0;
        QTest::newRow("tab first") << "\t30" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("digits then letters") << "30s" << false << 0;
        QTest::newRow("hex digit in decimal") << "1E" << false << 0;
        // A is worth the base itself: the first letter a check against the base lets through.
        QTest::newRow("A in decimal") << "1A" << false << 0;
        QTest::newRow("a alone in decimal") << "a" << false << 0;
        QTest::newRow("A after a sign") << "-A" << false << 0;
        QTest::newRow("C hex prefix") << "0x10" << false << 0;
        QTest::newRow("two signs") << "+-1" << false << 0;
        QTest::newRow("blank after sign") << "- 1" << false << 0;
        // Unicode counts this as a decimal digit, so a test with QChar::isDigit would let it
        // through.
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto parsed = kuvo::parseInteger(text);
        QCOMPARE(parsed.has_value(), valid);
        // Refused rows carry a 0 that is not compared, since an empty optional must not be
        // dereferenced.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void formatRoundTrips()
    {
        // The smallest value comes from hexadecimal text only, and goes back as it (found by
        // fuzzing).
        for (const int value : {0, 1, -1, 1800, 2147483647, -2147483647, int(0x80000000u)}) {
            const QString text = kuvo::formatInteger(value);
            QCOMPARE(kuvo::parseInteger(text), std::optional<std::int32_t>(value));
        }
        QCOMPARE(kuvo::formatInteger(-5), QStringLiteral("-5"));
        // In decimal this would be -2147483648, which parseInteger refuses, so it is written in
        // hexadecimal to stay readable.
        QCOMPARE(kuvo::formatInteger(int(0x80000000u)), QStringLiteral("$80000000"));
    }
};

QTEST_APPLESS_MAIN(TestIntText)
#include "tst_inttext.moc"
