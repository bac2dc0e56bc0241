#include "window/window.h"
#include "lookup/findtool.h"
#include "run/runtool.h"
#include "window/arguments.h"
#include "window/boxpaths.h"
#include "window/desktopfolder.h"
#include "window/filedropedit.h"
#include "window/runhold.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

WinDow::WinDow()
{
    setWindowTitle(QStringLiteral("Marvane-0.4"));
    setMinimumSize(500, 400);
    setMaximumSize(500, 400);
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
    wenjian->resize(480, 200);
    wenjian->move(10, 10);
    wenjian->setPlaceholderText(QStringLiteral("请拖动py文件至此："));
    // Tab moves on, as in every other field: a typed tab is no part of a path.
    wenjian->setTabChangesFocus(true);
    // Placeholders are not read out: a screen reader needs a name of its own.
    wenjian->setAccessibleName(QStringLiteral("要打包的py文件"));
    wenjian->setAccessibleDescription(QStringLiteral("请拖动py文件至此，或输入其路径，每行一个"));
}

void WinDow::ico_ui()
{
    ico = new FileDropEdit(this);
    ico->resize(480, 100);
    ico->move(10, 230);
    ico->setPlaceholderText(QStringLiteral("请拖动ico文件至此："));
    ico->setTabChangesFocus(true);
    ico->setAccessibleName(QStringLiteral("exe的ico图标"));
    ico->setAccessibleDescription(QStringLiteral("可以不填。请拖动ico文件至此，或输入其路径"));
}

void WinDow::anniu_ui()
{
    anniu = new QPushButton(this);
    anniu->move(190, 340);
    anniu->setText(QStringLiteral("打包生成EXE"));
    connect(anniu, &QPushButton::clicked, this, &WinDow::anniu_cao);
}

void WinDow::qingchu_ui()
{
    qingchu = new QPushButton(this);
    qingchu->move(410, 340);
    qingchu->setText(QStringLiteral("清空"));
    connect(qingchu, &QPushButton::clicked, this, &WinDow::qingchu_cao);
}

void WinDow::zhuomian_ui()
{
    zhuomian = new QCheckBox(this);
    zhuomian->move(20, 345);
    zhuomian->setText(QStringLiteral("输出到桌面"));
}

void WinDow::tishi_ui()
{
    tishi = new QLabel(this);
    tishi->move(10, 365);
    tishi->setText(QStringLiteral("打包到桌面"));
    // The text colour goes with the background: a dark theme's light text on the yellow
    // would be unreadable.
    tishi->setStyleSheet(QStringLiteral("background-color: rgb(255, 251, 100); color: black"));
}

void WinDow::anniu_cao()
{
    // One run at a time; the window stays live meanwhile, taking no input.
    if (RunHold::active())
        return;
    RunHold hold(this);
    const bool desktop = zhuomian->isChecked();
    const QStringList icons = boxPaths(ico->toPlainText());
    const QStringList scripts = boxPaths(wenjian->toPlainText());
    const QString distFolder =
        desktop ? desktopDistFolder(QProcessEnvironment::systemEnvironment()) : QString();
    const QStringList arguments = packagingArguments(icons, scripts, distFolder);
    k = QStringList(QStringLiteral("pyinstaller")) + arguments;
    const FoundTool tool = findTool(scripts.value(0));
    QStringList notices = tool.passedOver;
    if (tool.program.isEmpty()) {
        tellTerminal((notices << toolMissingMessage(toolFallbacks(), tool.environment, tool.kind,
                                                    tool.project))
                         .join(QLatin1Char('\n')));
    } else {
        if (!tool.environment.isEmpty() && !tool.fromEnvironment)
            notices << environmentLacksToolMessage(tool.environment, tool.kind, tool.project);
        runTool(tool.program, arguments, notices.join(QLatin1Char('\n')),
                firstRunCheck(scripts, tool.program,
                              tool.fromEnvironment ? tool.environment : QString(), tool.kind,
                              tool.project));
    }
}

void WinDow::qingchu_cao()
{
    if (RunHold::active())
        return;
    wenjian->clear();
    ico->clear();
}
