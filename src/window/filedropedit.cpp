#include "window/filedropedit.h"
#include "window/readableprompt.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// The text that Qt makes of a drop's URLs: each in its display form, one per line, with
// a line break after each but a lone one. Empty without URLs.
static QString droppedUrlsText(const QMimeData *source)
{
    if (!source->hasUrls())
        return QString();
    const QList<QUrl> urls = source->urls();
    QString text;
    for (const QUrl &url : urls)
        text += url.toDisplayString() + QLatin1Char('\n');
    if (urls.size() == 1)
        text.chop(1);
    return text;
}

// The files of another program's drag stay where they are: a move would have the file
// manager delete them once dropped.
static void neverMoveFiles(QDropEvent *event)
{
    // A drag of our own has a source; what it moves is text within the window.
    if (event->dropAction() != Qt::MoveAction || !event->mimeData()->hasUrls() || event->source())
        return;
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        event->ignore();
}

FileDropEdit::FileDropEdit(QWidget *parent) : QTextEdit(parent)
{
    // Tab moves on, as in every other field: a typed tab is no part of a path.
    setTabChangesFocus(true);
    makePromptReadable();
}

bool FileDropEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return QTextEdit::canInsertFromMimeData(source) || !droppedUrlsText(source).isEmpty();
}

void FileDropEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->text().isEmpty() && source->hasUrls()) {
        textCursor().insertText(droppedUrlsText(source));
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void FileDropEdit::dragEnterEvent(QDragEnterEvent *event)
{
    QTextEdit::dragEnterEvent(event);
    neverMoveFiles(event);
}

void FileDropEdit::dragMoveEvent(QDragMoveEvent *event)
{
    QTextEdit::dragMoveEvent(event);
    neverMoveFiles(event);
}

void FileDropEdit::dropEvent(QDropEvent *event)
{
    QTextEdit::dropEvent(event);
    neverMoveFiles(event);
}

void FileDropEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // A theme change, Windows switching to dark, or a style of its own.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        makePromptReadable();
}

// Qt draws a prompt at half the strength of the text, below what text needs to be read.
void FileDropEdit::makePromptReadable()
{
    if (adjustingPalette)
        return;
    adjustingPalette = true;
    // The palette that the box would have without our prompt colour: the theme's own.
    if (testAttribute(Qt::WA_SetPalette))
        setPalette(QPalette());
    const QPalette readable = withReadablePrompts(palette());
    if (readable != palette())
        setPalette(readable);
    adjustingPalette = false;
}
