#ifndef WINDOW_FILEDROPEDIT_H
#define WINDOW_FILEDROPEDIT_H

#include <QTextEdit>

// A text edit that takes dropped files as their URLs' text, as Qt does where the drag
// offers no text of its own, and never lets a drop move a file away from where it lies.
// On X11 a drag that offers only text/uri-list (Thunar's) answers an empty text, which
// QTextEdit refuses. Its prompt is drawn readable against its background in any palette,
// and Tab moves on to the next control.
class FileDropEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit FileDropEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void makePromptReadable();
    bool adjustingPalette = false;
};

#endif
