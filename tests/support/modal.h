#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Answers the next modal window to come up: `answer` runs with it as soon as it is the
// application's active modal widget, from inside its modal loop.
void whenModal(std::function<void(QWidget *)> answer);

// The text a message box or error box shows.
QString boxText(const QWidget *box);

// Clicks the box's only button, or the button with this text.
void clickButton(QWidget *window, const QString &text = {});

// The widget that has the keyboard focus once it is inside `window` (null if it never is):
// keys are sent there, as a user's keys go.
QWidget *focusIn(QWidget *window);

// How a user dismisses a box: Enter or Esc on its focused button, or a click on its button.
enum class Dismiss { Enter, Esc, Click };
void dismissBox(QWidget *box, Dismiss how);

// Records the text of every box that comes up while it lives, and dismisses each.
class BoxRecorder : public QObject {
    Q_OBJECT
public:
    BoxRecorder();
    QStringList texts;
    // Off: the test dismisses the boxes itself; they are still recorded.
    bool dismiss = true;

private:
    void poll();
    QPointer<QWidget> answered_;
};
