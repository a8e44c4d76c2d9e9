#include "application.h"
#include "tfscreen.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

class TestScreenWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kuvo::initApplication(); }

    // A thin border the same all round, a caption bar right above the client area, and the
    // label filling the client area of 479 x 213.
    void captionBarAndClientArea()
    {
        TfScreen screen;
        const QRect client = screen.clientRect();
        const QRect caption = screen.captionRect();
        QCOMPARE(client.size(), QSize(479, 213));
        QCOMPARE(screen.lfMessage->geometry(), client);
        const int border = client.left();
        QVERIFY(border > 0 && border <= 6);
        QCOMPARE(screen.size(), QSize(479 + 2 * border, caption.height() + 213 + 2 * border));
        QCOMPARE(caption.topLeft(), QPoint(border, border));
        QCOMPARE(caption.width(), 479);
        QCOMPARE(caption.bottom() + 1, client.top());
        QVERIFY(caption.height() >= 14);

        screen.lfMessage->setText("Hi");
        const QImage image = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int lit = 0;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                lit += qGray(image.pixel(x, y)) > 96;
        QVERIFY2(lit > caption.width() * caption.height() / 2, qPrintable(QString::number(lit)));
        QCOMPARE(image.pixel(client.topLeft()), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(client.bottomRight()), qRgb(0, 0, 0));
    }

    // Centred as a whole, and back at the same place at every showing.
    void centredAndSteady()
    {
        TfScreen screen;
        QVERIFY(screen.ShowNow());
        const QRect first = screen.frameGeometry();
        screen.HideNow();
        QVERIFY(screen.ShowNow());
        QCOMPARE(screen.frameGeometry(), first);
        screen.HideNow();
        QVERIFY(!screen.isVisible());
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2((first.center() - centre).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(first.center().x()).arg(first.center().y())));
    }

    void holdsForTheDuration()
    {
        TfScreen screen;
        // Duration counts from the moment the content is on screen, inside ShowNow, so a
        // timer started after it would see a hold a fraction of a millisecond short.
        QElapsedTimer held;
        held.start();
        QVERIFY(screen.ShowNow());
        screen.HoldFor(80);
        QVERIFY(screen.isVisible());
        QVERIFY2(held.elapsed() >= 80 && held.elapsed() < 120, qPrintable(QString::number(held.elapsed())));
        screen.HideNow();
    }

    // A window the window system never shows: given up after a quarter second, and hidden.
    void unshownFlashIsSkipped()
    {
        TfScreen screen;
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!screen.ShowNow());
        QVERIFY2(waited.elapsed() >= 250 && waited.elapsed() < 300,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!screen.isVisible());
    }
};

QTEST_MAIN(TestScreenWindow)
#include "tst_tfscreen.moc"
