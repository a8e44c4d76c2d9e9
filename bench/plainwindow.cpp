// The yardstick for start-up time and memory: a plain Qt Widgets window with the kinds and
// numbers of widgets of the program's main window (a menu bar with two menus, seven labels, a
// line edit, six push buttons), laid out by hand, without icons.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("plain"));

    auto *menu = new QMenuBar(&window);
    QMenu *program = menu->addMenu(QStringLiteral("Program"));
    program->addAction(QStringLiteral("Start"));
    program->addAction(QStringLiteral("Stop"));
    program->addAction(QStringLiteral("Exit"));
    QMenu *options = menu->addMenu(QStringLiteral("Options"));
    options->addAction(QStringLiteral("Settings"));
    options->addAction(QStringLiteral("About"));

    auto *client = new QWidget(&window);
    client->setFixedSize(402, 206);
    const struct {
        const char *text;
        int x, y, w;
    } labels[] = {{"Interval between messages:", 8, 8, 169},
                  {"30", 192, 8, 49},
                  {"sec", 248, 8, 33},
                  {"Message duration:", 8, 32, 169},
                  {"40", 184, 32, 57},
                  {"ms", 248, 32, 33},
                  {"Message", 8, 80, 57}};
    for (const auto &l : labels)
        (new QLabel(QString::fromLatin1(l.text), client))->setGeometry(l.x, l.y, l.w, 25);
    (new QLineEdit(client))->setGeometry(8, 104, 385, 24);
    const struct {
        const char *text;
        int x, y, w;
    } buttons[] = {{"Settings", 296, 20, 97},
                   {"Select &message from list", 8, 136, 161},
                   {"&Add message to list", 232, 136, 161},
                   {"&Start", 8, 176, 75},
                   {"St&op", 88, 176, 75},
                   {"&Exit", 319, 176, 75}};
    for (const auto &b : buttons)
        (new QPushButton(QString::fromLatin1(b.text), client))->setGeometry(b.x, b.y, b.w, 25);

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(menu);
    layout->addWidget(client);
    window.show();
    return app.exec();
}
