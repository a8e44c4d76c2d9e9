#include "msgs/sortedmessages.h"

#include <QTest>

class TestSortedMessages : public QObject {
    Q_OBJECT
private slots:
    void ordersWithoutRegardToCase_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("case ignored") << QStringList{"banana", "Apple", "cherry", "apricot"}
                                      << QStringList{"Apple", "apricot", "banana", "cherry"};
        QTest::newRow("accents sort with their letter")
            << QStringList{"zebra", QString::fromUtf8("Éclair"), "eagle", "fig"}
            << QStringList{"eagle", QString::fromUtf8("Éclair"), "fig", "zebra"};
        QTest::newRow("duplicates kept") << QStringList{"b", "a", "b"} << QStringList{"a", "b", "b"};
        QTest::newRow("equal but for case: later goes after")
            << QStringList{"abc", "ABC", "Abc"} << QStringList{"abc", "ABC", "Abc"};
        QTest::newRow("empty entry first") << QStringList{"x", ""} << QStringList{"", "x"};
    }
    void ordersWithoutRegardToCase()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, order);
        SortedMessages list(QLocale(QLocale::English));
        for (const QString &text : added)
            list.add(text);
        QCOMPARE(list.items(), order);
    }

    // Loading a whole file at once gives the order adding its lines one by one gives.
    void assignOrdersAsAddingOneByOne()
    {
        const QStringList lines{"pear",  "Apple", "apple", "", QString::fromUtf8("Éclair"),
                                "APPLE", "eagle", "pear",  "b"};
        SortedMessages one(QLocale(QLocale::English));
        for (const QString &line : lines)
            one.add(line);
        SortedMessages all(QLocale(QLocale::English));
        all.assign(lines);
        QCOMPARE(all.items(), one.items());
    }

    void containsIsExact()
    {
        SortedMessages list(QLocale(QLocale::English));
        list.add("Hello");
        QVERIFY(list.contains("Hello"));
        QVERIFY(!list.contains("hello"));
        QVERIFY(!list.contains("Hello "));
    }

    // An edit keeps its place; the next entry is placed by binary search over the list as it
    // now stands.
    void editKeepsPlaceAndSteersTheNextInsert()
    {
        SortedMessages list(QLocale(QLocale::English));
        for (const char *text : {"b", "d", "f"})
            list.add(text);
        list.replace(0, "z");
        QCOMPARE(list.items(), (QStringList{"z", "d", "f"}));
        QCOMPARE(list.add("e"), 2);
        QCOMPARE(list.items(), (QStringList{"z", "d", "e", "f"}));
        list.remove(0);
        QCOMPARE(list.items(), (QStringList{"d", "e", "f"}));
    }
};

QTEST_APPLESS_MAIN(TestSortedMessages)
#include "tst_sortedmessages.moc"
