/*
 * Checks how settings are read from lines of text and written back. The read rows feed lines to
 * parseSettings and compare the outcome as one string made by describe(), so a key that was set by
 * mistake shows up as well as one that is missing. Writing is checked byte for byte, and the round
 * trip then sends messages that look like keys, comments or quotes through formatting, encoding
 * and parsing together.
 */
#include "settingsfile.h"

#include "textfile.h"

#include <QTest>

namespace {

// One line per read: "invalid", or the values the file set, as "key=value" words.
QString describe(const ReadSettings &read)
{
    // An invalid read prints nothing else, so the rows don't say what the other fields hold then.
    if (!read.valid)
        return QStringLiteral("invalid");
    QStringList words;
    // The condition asks whether the file set the key, the star reads its value: save=false is
    // thus told apart from a key that never came.
    if (read.SaveOnExit)
        words << QStringLiteral("save=%1").arg(*read.SaveOnExit ? "true" : "false");
    // The brackets make blanks at the ends visible, and an empty message, [], distinct from none.
    if (read.Message)
        words << QStringLiteral("message=[%1]").arg(*read.Message);
    // The number and the text it was read from are both printed, as the text can differ: "  +12"
    // gives 12.
    if (read.Interval)
        words << QStringLiteral("interval=%1[%2]").arg(read.Interval->value).arg(read.Interval->text);
    if (read.Duration)
        words << QStringLiteral("duration=%1[%2]").arg(read.Duration->value).arg(read.Duration->text);
    return words.join(u' ');
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("read");

        QTest::newRow("as written") << QStringList{";",
                                                   ";  Settings for Quorvane V1.0",
                                                   ";",
                                                   "SaveSettings=true",
                                                   "Message=\"Hello\"",
                                                   "Interval=30",
                                                   "Duration=40"}
                                    << "save=true message=[Hello] interval=30[30] duration=40[40]";
        QTest::newRow("empty file") << QStringList{} << "";
        QTest::newRow("only comments") << QStringList{";", "; Interval=abc", ";Message=\""} << "";
        QTest::newRow("unknown lines ignored")
            << QStringList{"colour=red", "", "Interval=5"} << "interval=5[5]";
        QTest::newRow("last occurrence wins") << QStringList{"Interval=5", "Interval=7"} << "interval=7[7]";
        QTest::newRow("save false") << QStringList{"SaveSettings=false"} << "save=false";
        // Only the start of the value has to match, and in lower case, as the next row shows.
        QTest::newRow("save true with more letters") << QStringList{"SaveSettings=trueish"} << "save=true";
        QTest::newRow("save capital True") << QStringList{"SaveSettings=True"} << "invalid";
        QTest::newRow("save empty") << QStringList{"SaveSettings="} << "invalid";
        QTest::newRow("key anywhere in the line") << QStringList{"xx SaveSettings=false"} << "save=false";
        QTest::newRow("interval letters") << QStringList{"Interval=abc"} << "invalid";
        // The good Interval before the bad Duration doesn't rescue the read, nor does the good
        // line after it.
        QTest::newRow("invalid stops everything")
            << QStringList{"Interval=5", "Duration=x", "SaveSettings=false"} << "invalid";
        // Parsing checks that a value is a number, not that it is in range.
        QTest::newRow("out of range accepted")
            << QStringList{"Interval=0", "Duration=5000"} << "interval=0[0] duration=5000[5000]";
        // The dollar sign marks hexadecimal: $1E is 16 + 14 = 30.
        QTest::newRow("value text kept as written")
            << QStringList{"Interval=  +12", "Duration=$1E"} << "interval=12[  +12] duration=30[$1E]";
        // The key includes its equals sign, so "Interval " followed by a blank is an unknown line,
        // not an invalid one.
        QTest::newRow("blanks around equals ignored") << QStringList{"Interval = 5"} << "";
        QTest::newRow("trailing blank invalid") << QStringList{"Interval=5 "} << "invalid";
        // Nine characters, the length of Message=", are dropped from the start of the line
        // wherever the key stands. Here that leaves "hello" with its opening quote, and the text
        // before the first quote is empty.
        QTest::newRow("message blank before key") << QStringList{" Message=\"hello\""} << "message=[]";
        // Dropping "abcMessag" leaves e="hi", which is cut at its first quote to e=.
        QTest::newRow("message key later in line drops nine characters")
            << QStringList{"abcMessage=\"hi\""} << "message=[e=]";
        // Found by fuzzing: the ninth unit of UTF-16 was half of this emoji.
        QTest::newRow("nine characters, an emoji among them")
            << QStringList{QString::fromUtf8("12345678😀Message=\"hi\"")} << "message=[Message=]";
        QTest::newRow("message without closing quote") << QStringList{"Message=\"open"} << "invalid";
        QTest::newRow("message empty") << QStringList{"Message=\"\""} << "message=[]";
        // A line that begins with the key and ends with a quote is taken whole between the two, so
        // quotes inside the message survive.
        QTest::newRow("message up to the last quote")
            << QStringList{"Message=\"say \"hi\" now\""} << "message=[say \"hi\" now]";
        // The line both begins with the key and ends with a quote, but it is the same quote, so
        // nothing closes the message.
        QTest::newRow("message key alone") << QStringList{"Message=\""} << "invalid";
        QTest::newRow("message up to the first quote when the line ends otherwise")
            << QStringList{"Message=\"abc\"def\"ghi"} << "message=[abc]";
        // The semicolon is judged before the missing quote: the line is skipped, and Duration
        // after it is still read.
        QTest::newRow("message with semicolon and no closing quote is a comment")
            << QStringList{"Interval=5", "Message=\"abc ; no closing quote", "Duration=7"}
            << "interval=5[5] duration=7[7]";
        QTest::newRow("message then a semicolon is a comment") << QStringList{"Message=\"hi\"; note"} << "";
        // This line doesn't end with a quote, so the message stops at its first one and the other
        // keys are looked for too.
        QTest::newRow("message then another key sets both")
            << QStringList{"Message=\"hi\" Interval=5"} << "message=[hi] interval=5[5]";
        QTest::newRow("message with semicolon kept") << QStringList{"Message=\"a; b\""} << "message=[a; b]";
        // Duration=x would make the read invalid if keys inside a whole message were looked at.
        QTest::newRow("message with other keys only a message")
            << QStringList{"Message=\"Interval=5 SaveSettings=false Duration=x\""}
            << "message=[Interval=5 SaveSettings=false Duration=x]";
        QTest::newRow("long message read whole: the main window cuts it")
            << QStringList{"Message=\"" + QString(100, 'm') + "\""} << "message=[" + QString(100, 'm') + "]";
        QTest::newRow("keys in one line all apply")
            << QStringList{"SaveSettings=false Interval=9"} << "save=false interval=9[9]";
    }
    void read()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, read);
        QCOMPARE(describe(parseSettings(lines)), read);
    }

    void writesTheSevenLines()
    {
        // The values go in as save, message, interval and duration; -3 shows that writing doesn't
        // check the range either.
        const QStringList lines = formatSettings({false, "Hi", 1800, -3});
        QCOMPARE(
            kuvo::formatTextLines(lines),
            QByteArray(";\r\n;  Settings for Quorvane V1.0\r\n;\r\nSaveSettings=false\r\nMessage=\"Hi\"\r\n"
                       "Interval=1800\r\nDuration=-3\r\n"));
    }

    // Every message the user can type comes back, and nothing else changes with it.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "Hello";
        QTest::newRow("empty") << "";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("quotes") << "\"quoted\" and \"";
        QTest::newRow("interval key") << "Interval=5";
        QTest::newRow("duration key") << "Duration=";
        QTest::newRow("save key") << "SaveSettings=false";
        QTest::newRow("message key") << "Message=\"x";
        QTest::newRow("ampersand and markup") << "a < b & c > d";
        QTest::newRow("non-ascii") << QString::fromUtf8("Grüße, 世界 😀");
        QTest::newRow("80 characters") << QString(80, 'z');
        QTest::newRow("blanks") << "  spaced  ";
    }
    void roundTrip()
    {
        QFETCH(QString, message);
        // The true, 17 and 250 differ from what the key-like messages contain, so a message read
        // as a setting would change the result.
        const Settings saved{true, message, 17, 250};
        // Going through the bytes of the file, not just its lines, puts the encoding of the
        // non-ASCII row to the test as well.
        const ReadSettings read =
            parseSettings(kuvo::parseTextLines(kuvo::formatTextLines(formatSettings(saved))));
        QCOMPARE(describe(read),
                 QStringLiteral("save=true message=[%1] interval=17[17] duration=250[250]").arg(message));
    }
};

// No application object is created; the tests work on strings and bytes alone.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
