#ifndef WINDOW_RUNHOLD_H
#define WINDOW_RUNHOLD_H

#include <QObject>

class QWidget;

// While a run is under way the window stays a live window (it redraws, answers the
// desktop, can be moved, minimised and closed) but takes no input: presses, clicks,
// keys and drops given to it then are dropped, none of them answered later, and a drop
// is refused to the file manager. A close asked for meanwhile hides the window at once
// and ends the program once the run is over, so the tool still finishes its build.
class RunHold : public QObject
{
public:
    explicit RunHold(QWidget *window);
    ~RunHold() override;

    // Whether a hold is in force: a press that still reaches a slot meanwhile (a screen
    // reader's) is not a second run.
    static bool active();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    bool quitOnLastWindowClosed;
    bool closeAsked = false;
};

#endif
