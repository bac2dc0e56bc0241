#include "window/window.h"
#include "firstrun/firstrun.h"
#include "lookup/findtool.h"
#include "run/runtool.h"
#include "run/toolfolders.h"
#include "window/arguments.h"
#include "window/boxpaths.h"
#include "window/desktopfolder.h"
#include "window/filedropedit.h"
#include "window/runhold.h"
#include "window/runplan.h"
#include "window/specfile.h"
#include "window/textscale.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

WinDow::WinDow()
{
    setWindowTitle(QStringLiteral("Marvane-0.4"));
    // Qt would load every image plug-in looking for a missing file under other names.
    const QString icon = QStringLiteral("pussy.ico");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    wenjian_ui();
    ico_ui();
    anniu_ui();
    qingchu_ui();
    zhuomian_ui();
    tishi_ui();
    layOut();
    // The order the window reads in, not the order the controls were made in.
    setTabOrder(wenjian, ico);
    setTabOrder(ico, zhuomian);
    setTabOrder(zhuomian, anniu);
    setTabOrder(anniu, qingchu);
    wenjian->setFocus();
}

void WinDow::wenjian_ui()
{
    wenjian = new FileDropEdit(this);
    wenjian->setPlaceholderText(QStringLiteral("请拖动py文件至此："));
    // Placeholders are not read out: a screen reader needs a name of its own.
    wenjian->setAccessibleName(QStringLiteral("要打包的py文件"));
    wenjian->setAccessibleDescription(QStringLiteral("请拖动py文件至此，或输入其路径，每行一个"));
}

void WinDow::ico_ui()
{
    ico = new FileDropEdit(this);
    ico->setPlaceholderText(QStringLiteral("请拖动ico文件至此："));
    ico->setAccessibleName(QStringLiteral("exe的ico图标"));
    ico->setAccessibleDescription(QStringLiteral("可以不填。请拖动ico文件至此，或输入其路径"));
}

void WinDow::anniu_ui()
{
    anniu = new QPushButton(this);
    anniu->setText(QStringLiteral("打包生成EXE"));
    connect(anniu, &QPushButton::clicked, this, &WinDow::anniu_cao);
}

void WinDow::qingchu_ui()
{
    qingchu = new QPushButton(this);
    qingchu->setText(QStringLiteral("清空"));
    connect(qingchu, &QPushButton::clicked, this, &WinDow::qingchu_cao);
}

void WinDow::zhuomian_ui()
{
    zhuomian = new QCheckBox(this);
    zhuomian->setText(QStringLiteral("输出到桌面"));
}

void WinDow::tishi_ui()
{
    tishi = new QLabel(this);
    tishi->setText(QStringLiteral("打包到桌面"));
    // The text colour goes with the background: a dark theme's light text on the yellow
    // would be unreadable.
    tishi->setStyleSheet(QStringLiteral("background-color: rgb(255, 251, 100); color: black"));
}

// Where each control sits, and the boxes' sizes, for text of the default size; the others
// take the size their text asks for.
void WinDow::layOut()
{
    const QSize base(500, 400);
    // Larger text gets room as much larger, or it would cover the controls below it.
    scale = windowTextScale(this, base);
    const auto scaled = [this](int length) { return qRound(length * scale); };
    // Of fixed size: the user cannot resize it.
    const QSize size(scaled(base.width()), scaled(base.height()));
    if (size.width() > maximumWidth()) {
        setMaximumSize(size);
        setMinimumSize(size);
    } else {
        setMinimumSize(size);
        setMaximumSize(size);
    }
    const auto place = [&](QWidget *control, int x, int y, QSize size = QSize()) {
        control->move(scaled(x), scaled(y));
        if (size.isValid()) {
            control->resize(scaled(size.width()), scaled(size.height()));
        } else if (scale != 1 || isVisible()) {
            // Shown at the default size, it takes that size itself.
            control->ensurePolished();
            control->resize(control->sizeHint());
        }
    };
    place(wenjian, 10, 10, QSize(480, 200));
    place(ico, 10, 230, QSize(480, 100));
    place(anniu, 190, 340);
    place(qingchu, 410, 340);
    place(zhuomian, 20, 345);
    place(tishi, 10, 365);
}

void WinDow::changeEvent(QEvent *event)
{
    // The desktop's text size, changed while the window is open.
    if (event->type() == QEvent::FontChange && tishi) {
        // A label with a style sheet keeps its first font: set anew, it takes the window's.
        const QString style = tishi->styleSheet();
        tishi->setStyleSheet(QString());
        tishi->setStyleSheet(style);
        layOut();
    }
    QWidget::changeEvent(event);
}

// What a press needs from the disk, in the order the refusals come: the spec file, where
// the tool would write, then the lookup.
static PressInput gatherPress(const QString &scriptsText, const QString &iconsText, bool desktop)
{
    PressInput input;
    input.scripts = boxPaths(scriptsText);
    input.icons = boxPaths(iconsText);
    input.working = QDir::currentPath();
    if (input.scripts.size() == 1 && isSpecFile(input.scripts.first()))
        input.judgedSpec = judgedSpec(input.scripts.first(), &input.specRefusal);
    const QStringList scripts = toolScripts(input);
    if (scripts.isEmpty() && !input.scripts.isEmpty())
        return input;
    if (desktop)
        input.distFolder = desktopDistFolder(QProcessEnvironment::systemEnvironment());
    // Another user's build or dist folder, or a working folder that others may write in,
    // would have the tool write through their links or leave the executable to them.
    input.folderRefusal = toolFoldersRefusal(input.working, scripts, input.distFolder);
    if (!input.folderRefusal.isEmpty())
        return input;
    // The environment is looked up from the spec's folder, as from a script's.
    input.tool = findTool(scripts.value(0));
    return input;
}

void WinDow::anniu_cao()
{
    // One run at a time; the window stays live meanwhile, taking no input.
    if (RunHold::active())
        return;
    RunHold hold(this);
    const RunRequest request =
        planRun(gatherPress(wenjian->toPlainText(), ico->toPlainText(), zhuomian->isChecked()));
    if (!request.seed.isEmpty())
        k = request.seed;
    if (!request.refusal.isEmpty()) {
        tellTerminal(request.refusal);
        return;
    }
    runTool(toolRun(request), afterRunLines);
}

void WinDow::qingchu_cao()
{
    if (RunHold::active())
        return;
    wenjian->clear();
    ico->clear();
}
