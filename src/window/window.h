#ifndef WINDOW_WINDOW_H
#define WINDOW_WINDOW_H

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class WinDow : public QWidget
{
    Q_OBJECT

public:
    WinDow();

    QTextEdit *wenjian = nullptr;
    QTextEdit *ico = nullptr;
    QPushButton *anniu = nullptr;
    QPushButton *qingchu = nullptr;
    QCheckBox *zhuomian = nullptr;
    QLabel *tishi = nullptr;
    QStringList k;
    // How much larger than the default the text is, and so every place and size.
    qreal scale = 1;

public slots:
    void anniu_cao();
    void qingchu_cao();

protected:
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    void wenjian_ui();
    void ico_ui();
    void anniu_ui();
    void qingchu_ui();
    void zhuomian_ui();
    void tishi_ui();
};

#endif
