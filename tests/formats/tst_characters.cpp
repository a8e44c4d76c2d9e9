/*
 * Checks that cutting a text to a limit counts whole Unicode characters, not UTF-16 units or
 * bytes. Each row goes through both the QString and the UTF-8 overload against one expected text,
 * so the two must agree.
 */
#include "characters.h"

#include <QTest>

class TestCharacters : public QObject {
    Q_OBJECT
private slots:
    void cutToLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");

        QTest::newRow("short stays") << "abc" << 80 << "abc";
        QTest::newRow("exactly the limit") << QString(80, 'x') << 80 << QString(80, 'x');
        QTest::newRow("longer is cut") << QString(100, 'x') << 80 << QString(80, 'x');
        QTest::newRow("accents count once") << QString::fromUtf8("ééé") << 2 << QString::fromUtf8("éé");
        // The emoji takes two UTF-16 units, so the text has four; a limit of 2 ends after the
        // third unit, not inside the pair.
        QTest::newRow("astral never split") << QString::fromUtf8("a😀b") << 2 << QString::fromUtf8("a😀");
        QTest::newRow("astral counts once") << QString::fromUtf8("😀😀😀") << 2 << QString::fromUtf8("😀😀");
        QTest::newRow("empty") << "" << 80 << "";
    }
    void cutToLength()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        QCOMPARE(kuvo::cutToLength(text, limit), cut);
        // The same cut in UTF-8, as the long list is read.
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(kuvo::cutToLength(QByteArrayView(utf8), limit), cut.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestCharacters)
#include "tst_characters.moc"
