#include "window/runplan.h"
#include "window/arguments.h"
#include "window/specfile.h"

#include <algorithm>

static QStringList::const_iterator specFile(const QStringList &scripts)
{
    return std::find_if(scripts.begin(), scripts.end(), isSpecFile);
}

QStringList toolScripts(const PressInput &input)
{
    if (specFile(input.scripts) == input.scripts.end())
        return input.scripts;
    if (input.scripts.size() > 1 || input.judgedSpec.isEmpty())
        return QStringList();
    return QStringList{input.judgedSpec};
}

// The tool found, or the line that says where it was looked for in vain.
static void planTool(const PressInput &input, RunRequest &request)
{
    const FoundTool &tool = input.tool;
    request.environment = tool.environment;
    if (tool.program.isEmpty()) {
        request.refusal = (request.notices << toolMissingMessage(toolFallbacks(), tool.environment))
                              .join(QLatin1Char('\n'));
        request.notices.clear();
        return;
    }
    if (!tool.environment.folder.isEmpty() && !tool.fromEnvironment)
        request.notices << environmentLacksToolMessage(tool.environment);
    request.program = tool.program;
    // What the executable lacks is told in the environment's terms only when it ran.
    ScriptEnvironment ran = tool.environment;
    if (!tool.fromEnvironment)
        ran.folder.clear();
    request.check = firstRunCheck(toolScripts(input), tool.program, ran, input.distFolder);
}

RunRequest planRun(const PressInput &input)
{
    RunRequest request;
    const auto spec = specFile(input.scripts);
    if (spec != input.scripts.end() && input.scripts.size() > 1) {
        request.refusal = specWithScriptsLine(*spec);
        return request;
    }
    if (spec != input.scripts.end() && input.judgedSpec.isEmpty()) {
        request.refusal = input.specRefusal;
        return request;
    }
    const QStringList scripts = toolScripts(input);
    // A spec file says its own icon.
    const bool specAlone = spec != input.scripts.end();
    const QStringList icons = specAlone ? QStringList() : input.icons;
    request.arguments = packagingArguments(icons, scripts, input.distFolder);
    request.seed = QStringList(QStringLiteral("pyinstaller")) + request.arguments;
    if (!input.folderRefusal.isEmpty()) {
        request.refusal = input.folderRefusal;
        return request;
    }
    request.notices = input.tool.passedOver;
    if (specAlone && !input.icons.isEmpty())
        request.notices << specIconLine(input.icons);
    planTool(input, request);
    return request;
}

ToolRun toolRun(const RunRequest &request)
{
    ToolRun run;
    run.program = request.program;
    run.arguments = request.arguments;
    // No working folder: where the window is, as the system names it. Qt's text of a name
    // that is no UTF-8 leads nowhere.
    run.notices = request.notices;
    run.check = checkFields(request.check);
    return run;
}
