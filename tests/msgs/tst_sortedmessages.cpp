#include "sortedmessages.h"

#include <QCollator>
#include <QTest>

#include <algorithm>

namespace {

// The locales a user may start the program in: C and POSIX are what a fresh Debian, a
// container or a service gives.
const std::initializer_list<std::pair<const char *, QLocale>> Locales = {
    {"C", QLocale::c()},
    {"POSIX", QLocale(QStringLiteral("POSIX"))},
    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
    {"sv_SE", QLocale(QLocale::Swedish, QLocale::Sweden)},
    {"process", QLocale()},
};

} // namespace

class TestSortedMessages : public QObject {
    Q_OBJECT
private slots:
    void ordersWithoutRegardToCase_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("order");

        for (const auto &[name, locale] : Locales) {
            const auto row = [name = name](const char *what) -> QTestData & {
                return QTest::addRow("%s: %s", name, what);
            };
            row("case ignored") << locale << QStringList{"echo", "Bravo", "alpha", "delta", "charlie"}
                                << QStringList{"alpha", "Bravo", "charlie", "delta", "echo"};
            row("upper case does not go first")
                << locale << QStringList{"banana", "Apple", "cherry", "apricot"}
                << QStringList{"Apple", "apricot", "banana", "cherry"};
            row("duplicates kept") << locale << QStringList{"b", "a", "b"} << QStringList{"a", "b", "b"};
            row("equal but for case: later goes after")
                << locale << QStringList{"abc", "ABC", "Abc"} << QStringList{"abc", "ABC", "Abc"};
            row("empty entry first") << locale << QStringList{"x", ""} << QStringList{"", "x"};
            row("only empty entries") << locale << QStringList{"", ""} << QStringList{"", ""};
        }
        // Swedish sorts Ä after Z; the others sort it with A.
        for (const auto &[name, locale] : Locales) {
            const bool swedish = locale.language() == QLocale::Swedish;
            QTest::addRow("%s: accents", name)
                << locale << QStringList{"zebra", QString::fromUtf8("Äpfel"), "eagle", "Birne"}
                << (swedish ? QStringList{"Birne", "eagle", "zebra", QString::fromUtf8("Äpfel")}
                            : QStringList{QString::fromUtf8("Äpfel"), "Birne", "eagle", "zebra"});
        }
    }
    void ordersWithoutRegardToCase()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, added);
        QFETCH(QStringList, order);
        SortedMessages one(locale);
        for (const QString &text : added)
            one.add(text);
        QCOMPARE(one.items(), order);
        // Loading a whole file at once gives the same order.
        SortedMessages all(locale);
        all.assign(added);
        QCOMPARE(all.items(), order);
    }

    // Loading a whole file at once gives the order adding its lines one by one gives, equal
    // entries included.
    void assignOrdersAsAddingOneByOne_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const auto &[name, locale] : Locales)
            QTest::newRow(name) << locale;
    }
    void assignOrdersAsAddingOneByOne()
    {
        QFETCH(QLocale, locale);
        const QStringList lines{"pear",  "Apple", "apple", "",  QString::fromUtf8("Éclair"),
                                "APPLE", "eagle", "pear",  "b", "ÉCLAIR",
                                "éclair"};
        const auto addedOneByOne = [&locale](const QStringList &texts) {
            SortedMessages list(locale);
            for (const QString &text : texts)
                list.add(text);
            return list.items();
        };
        const auto assigned = [&locale](const QStringList &texts) {
            SortedMessages list(locale);
            list.assign(texts);
            return list.items();
        };
        QCOMPARE(assigned(lines), addedOneByOne(lines));

        // Hundreds of entries equal but for case, among others: beyond the few elements that a
        // sort puts in order by insertion, which keeps equal ones in place whether or not the
        // sort is stable.
        QStringList many;
        for (int i = 0; i < 600; ++i) {
            QString word = QStringLiteral("same");
            for (int bit = 0; bit < 4; ++bit)
                if ((i * 7 + i / 16) >> bit & 1)
                    word[bit] = word[bit].toUpper();
            many << word << (i % 5 ? QStringLiteral("other") : QStringLiteral("Other"));
        }
        QCOMPARE(assigned(many), addedOneByOne(many));

        // A file long enough to be sorted in parts: every "other" before every "same", each
        // in file order, however many parts; some counts do not divide the 1200 lines that
        // repeat, so that parts put together in the wrong order would show.
        QStringList longFile, others, sames;
        for (int i = 0; i < 40; ++i)
            longFile += many;
        for (const QString &line : longFile)
            (line.compare(QStringLiteral("other"), Qt::CaseInsensitive) == 0 ? others : sames) << line;
        for (const int parts : {0, 1, 2, 3, 7, 16}) {
            SortedMessages list(locale);
            list.assign(longFile, parts);
            QVERIFY2(list.items() == others + sames, qPrintable(QStringLiteral("%1 parts").arg(parts)));
        }
    }

    // The order is that of the platform's collator without regard to case, as the list box
    // kept it, equal entries in file order: lines that never repeat, sorted in any number of
    // parts.
    void assignOrdersAsThePlatformCollator_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const auto &[name, locale] : Locales)
            QTest::newRow(name) << locale;
    }
    void assignOrdersAsThePlatformCollator()
    {
        QFETCH(QLocale, locale);
        const QStringList pieces{"apple",
                                 "Apple",
                                 QString::fromUtf8("Äpfel"),
                                 "zebra",
                                 "ZEBRA",
                                 "eagle",
                                 QString::fromUtf8("éclair"),
                                 "Eclair",
                                 "a-b",
                                 "a b",
                                 "ab",
                                 "10",
                                 "9",
                                 "",
                                 QString::fromUtf8("straße"),
                                 "STRASSE",
                                 QString::fromUtf8("😀"),
                                 QString(QChar(QChar::ByteOrderMark)),
                                 "x.y",
                                 "Z"};
        QStringList lines;
        for (int i = 0; i < 2500; ++i) {
            QString line = pieces[(i * 7) % pieces.size()];
            if (i % 3)
                line += QLatin1Char(' ') + pieces[(i * 13 / 5) % pieces.size()];
            if (i % 4 == 0)
                line += QString::number(i % 37);
            lines << line;
        }
        QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QList<std::pair<QCollatorSortKey, qsizetype>> keys;
        for (qsizetype i = 0; i < lines.size(); ++i)
            keys.append({collator.sortKey(lines[i]), i});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        QStringList expected;
        for (const auto &key : keys)
            expected << lines[key.second];
        for (const int parts : {1, 2, 3, 7}) {
            SortedMessages list(locale);
            list.assign(lines, parts);
            QVERIFY2(list.items() == expected, qPrintable(QStringLiteral("%1 parts").arg(parts)));
        }
        // Adding places a text where loading would.
        SortedMessages list(locale);
        list.assign(lines.mid(0, 2000));
        for (const QString &line : lines.mid(2000))
            list.add(line);
        SortedMessages all(locale);
        all.assign(lines);
        QCOMPARE(list.items(), all.items());
    }

    // What goes in comes back as it was, a byte-order mark or a character outside the
    // Basic Multilingual Plane included.
    void entriesComeBackAsGiven()
    {
        const QStringList texts{QChar(QChar::ByteOrderMark) + QStringLiteral("x"),
                                QString::fromUtf8("😀 grüße"), "", "plain"};
        SortedMessages added{QLocale(QLocale::English)};
        for (const QString &text : texts)
            added.add(text);
        SortedMessages assigned{QLocale(QLocale::English)};
        assigned.assign(texts);
        QCOMPARE(added.items(), assigned.items());
        QStringList back = added.items();
        QStringList given = texts;
        std::sort(back.begin(), back.end());
        std::sort(given.begin(), given.end());
        QCOMPARE(back, given);
    }

    void containsIsExact()
    {
        SortedMessages list{QLocale(QLocale::English)};
        list.add("Hello");
        QVERIFY(list.contains("Hello"));
        QVERIFY(!list.contains("hello"));
        QVERIFY(!list.contains("Hello "));
    }

    // An edit keeps its place; the next entry is placed by binary search over the list as it
    // now stands.
    void editKeepsPlaceAndSteersTheNextInsert()
    {
        SortedMessages list{QLocale(QLocale::English)};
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
