<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>marvane</name>
    <message>
        <source>marvane: pyinstaller ended with exit status %1; press Enter to close this window.</source>
        <translation>marvane: pyinstaller 以退出状态 %1 结束；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>Press Enter to close this window.</source>
        <translation>按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>marvane: %1 could not be started: %2; press Enter to close this window.</source>
        <translation>marvane: 无法启动 %1：%2；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>marvane: %1 could not be started: %2</source>
        <translation>marvane: 无法启动 %1：%2</translation>
    </message>
    <message>
        <source>marvane: pyinstaller has ended; press Enter to close this window.</source>
        <translation>marvane: pyinstaller 已结束；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>with: %1</source>
        <translation>，命令：%1</translation>
    </message>
    <message>
        <source>%1 (%2&apos;s)</source>
        <translation>%1（%2 的）</translation>
    </message>
    <message>
        <source>marvane: the script&apos;s environment %1 has no %2, so the executable is made without its packages; install the tool there %3</source>
        <translation>marvane: 脚本的环境 %1 中没有 %2，因此生成的可执行文件不含该环境的包；请把打包工具安装到那里%3</translation>
    </message>
    <message>
        <source>marvane: %1 was not found on PATH; no Python is registered; install it with: %2</source>
        <translation>marvane: 在 PATH 中找不到 %1；也没有已登记的 Python；安装命令：%2</translation>
    </message>
    <message>
        <source>marvane: %1 was not found on PATH nor in %2; install it with: %3</source>
        <translation>marvane: 在 PATH 和 %2 中都找不到 %1；安装命令：%3</translation>
    </message>
    <message>
        <source>; the script&apos;s environment %1 lacks it too; for an executable with that environment&apos;s packages, install it there %2</source>
        <translation>；脚本的环境 %1 中也没有它；若要让可执行文件带上该环境的包，请把它安装到那里%2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>by running in the project&apos;s folder %1: %2</source>
        <translation>，在项目文件夹 %1 中运行：%2</translation>
    </message>
    <message>
        <source>the tool ran in the script&apos;s environment %1, with %2</source>
        <translation>打包工具在脚本的环境 %1 中运行，所用 Python 为 %2</translation>
    </message>
    <message>
        <source>the tool ran in the script&apos;s environment %1 (%2&apos;s), with %3</source>
        <translation>打包工具在脚本的环境 %1（%2 的）中运行，所用 Python 为 %3</translation>
    </message>
    <message>
        <source>the tool ran in pipx&apos;s environment for it, with %1</source>
        <translation>打包工具在 pipx 为它建的环境中运行，所用 Python 为 %1</translation>
    </message>
    <message>
        <source>the tool ran in uv&apos;s environment for it, with %1</source>
        <translation>打包工具在 uv 为它建的环境中运行，所用 Python 为 %1</translation>
    </message>
    <message>
        <source>the tool ran with %1</source>
        <translation>打包工具所用 Python 为 %1</translation>
    </message>
    <message>
        <source>which Python ran the tool could not be told</source>
        <translation>无法判断运行打包工具的是哪个 Python</translation>
    </message>
    <message>
        <source>%1 (imported by %2)</source>
        <translation>%1（由 %2 导入）</translation>
    </message>
    <message>
        <source>%1 (%2, imported by %3)</source>
        <translation>%1（%2，由 %3 导入）</translation>
    </message>
    <message>
        <source>marvane: %1 comes with Python, but this system ships it apart: install it with: %2</source>
        <translation>marvane: %1 本是 Python 自带的，但本系统把它单独打包；安装命令：%2</translation>
    </message>
    <message>
        <source>marvane: the executable will stop at its start: it lacks %1</source>
        <translation>marvane: 可执行文件启动时就会停止：它缺少 %1</translation>
    </message>
    <message>
        <source>marvane: the executable lacks, for code that imports them only when it runs: %1</source>
        <translation>marvane: 可执行文件缺少以下模块，只在运行到导入它们的代码时才需要：%1</translation>
    </message>
    <message>
        <source>marvane: it also lacks, for code that imports them only when it runs: %1</source>
        <translation>marvane: 它还缺少以下模块，只在运行到导入它们的代码时才需要：%1</translation>
    </message>
    <message>
        <source>marvane: %1; install %2 where the tool&apos;s Python finds them</source>
        <translation>marvane: %1；请把 %2 安装到打包工具的 Python 能找到的地方</translation>
    </message>
    <message>
        <source>marvane: %1; install %2 there %3</source>
        <translation>marvane: %1；请把 %2 安装到那里%3</translation>
    </message>
    <message>
        <source>marvane: no package known here provides %1, and none is guessed: a wrong name can install someone else&apos;s package</source>
        <translation>marvane: 这里不知道哪个包提供 %1，也不作猜测：名字猜错可能会装上别人的包</translation>
    </message>
    <message>
        <source>marvane: passed over the environment %1: %2</source>
        <translation>marvane: 跳过了环境 %1：它是%2</translation>
    </message>
    <message>
        <source>marvane: passed over the environment %1: %2 %3</source>
        <translation>marvane: 跳过了环境 %1：%2 %3</translation>
    </message>
    <message>
        <source>marvane: passed over the environment %1, owned by %2: %3 leads to %4, which %5</source>
        <translation>marvane: 跳过了环境 %1（属于 %2）：%3 指向 %4，而后者%5</translation>
    </message>
    <message>
        <source>marvane: passed over the environment %1, owned by %2: %3 %4</source>
        <translation>marvane: 跳过了环境 %1（属于 %2）：%3 %4</translation>
    </message>
    <message>
        <source>by adding &quot;%1&quot; to dependencies in %2 (Hatch&apos;s default environment), then running in the project&apos;s folder %3: hatch run pyinstaller --version</source>
        <translation>，方法：把 &quot;%1&quot; 加入 %2 的 dependencies（Hatch 的默认环境），然后在项目文件夹 %3 中运行：hatch run pyinstaller --version</translation>
    </message>
    <message>
        <source>[envs.default] of hatch.toml</source>
        <translation>hatch.toml 的 [envs.default]</translation>
    </message>
    <message>
        <source>[tool.hatch.envs.default] of pyproject.toml</source>
        <translation>pyproject.toml 的 [tool.hatch.envs.default]</translation>
    </message>
    <message>
        <source>marvane: no folder for the tool&apos;s terminal window (%1); the tool&apos;s output goes to standard error</source>
        <translation>marvane: 无法为打包工具的终端窗口建立文件夹（%1）；打包工具的输出改写到标准错误</translation>
    </message>
    <message>
        <source>marvane: no terminal was found for the tool&apos;s output (looked for %1 on PATH); it goes to standard error</source>
        <translation>marvane: 找不到可显示打包工具输出的终端（在 PATH 中找过 %1）；输出改写到标准错误</translation>
    </message>
    <message>
        <source>marvane: the terminal %1 could not be started: %2; the tool&apos;s output goes to standard error</source>
        <translation>marvane: 无法启动终端 %1：%2；打包工具的输出改写到标准错误</translation>
    </message>
    <message>
        <source>marvane: the terminal %1 ended with exit status %2 before it ran the tool; the tool&apos;s output goes to standard error</source>
        <translation>marvane: 终端 %1 在运行打包工具之前就以退出状态 %2 结束了；打包工具的输出改写到标准错误</translation>
    </message>
    <message>
        <source>marvane: the terminal %1 did not run the tool within %2 s; the tool&apos;s output goes to standard error</source>
        <translation>marvane: 终端 %1 在 %2 秒内没有运行打包工具；打包工具的输出改写到标准错误</translation>
    </message>
    <message>
        <source>marvane: pyinstaller could not be started: %1; press Enter to close this window.</source>
        <translation>marvane: 无法启动 pyinstaller：%1；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>marvane: pyinstaller was ended by signal %1 (%2); press Enter to close this window.</source>
        <translation>marvane: pyinstaller 被信号 %1（%2）终止；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>marvane: the window that asked for this run is gone; press Enter to close this window.</source>
        <translation>marvane: 发起这次运行的窗口已经不在了；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>marvane: the run that this window was given is not whole: nothing was run; press Enter to close this window.</source>
        <translation>marvane: 此窗口收到的运行请求不完整：什么也没有运行；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>cannot be examined (%1)</source>
        <translation>无法检查（%1）</translation>
    </message>
    <message>
        <source>is writable by everyone and not sticky, so anyone may rename or remove what it holds</source>
        <translation>人人可写且没有粘滞位，所以任何人都能改名或删除其中的内容</translation>
    </message>
    <message>
        <source>a link made by %1, who may point it elsewhere at any time</source>
        <translation>%1 创建的链接，%1 随时可以把它指向别处</translation>
    </message>
    <message>
        <source>is %1</source>
        <translation>是%1</translation>
    </message>
    <message>
        <source>belongs to %1, neither you nor the system</source>
        <translation>属于 %1，既不是你也不是系统</translation>
    </message>
    <message>
        <source>is writable by everyone</source>
        <translation>人人可写</translation>
    </message>
    <message>
        <source>cannot be examined (error %1)</source>
        <translation>无法检查（错误 %1）</translation>
    </message>
    <message>
        <source>cannot be examined (no user)</source>
        <translation>无法检查（没有用户）</translation>
    </message>
    <message>
        <source>lets %1 delete or rename it or what it holds</source>
        <translation>允许 %1 删除或改名它本身或其中的内容</translation>
    </message>
    <message>
        <source>has no access list, so anyone may rename what it holds</source>
        <translation>没有访问控制列表，所以任何人都能给其中的内容改名</translation>
    </message>
    <message>
        <source>a link that %1 may point elsewhere at any time</source>
        <translation>%1 随时可以指向别处的链接</translation>
    </message>
    <message>
        <source>a link that anyone may point elsewhere at any time</source>
        <translation>任何人都随时可以指向别处的链接</translation>
    </message>
    <message>
        <source>is writable by %1</source>
        <translation>%1 可写</translation>
    </message>
    <message>
        <source>has no access list, so everyone may write to it</source>
        <translation>没有访问控制列表，所以人人都能写入</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1；%2</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it and have the environment taken, run in a console: %1</source>
        <translation>要让其他账户无法改动它、并使用这个环境，请在命令提示符中运行：%1</translation>
    </message>
    <message>
        <source>it is not your own folder: move the environment to a folder of your own, such as one in your profile</source>
        <translation>这不是你自己的文件夹：请把环境移到你自己的文件夹中，例如你的用户文件夹里</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 及另外 %2 个</translation>
    </message>
    <message>
        <source>marvane: passed over Pipenv&apos;s .venv file %1: %2</source>
        <translation>marvane: 跳过了 Pipenv 的 .venv 文件 %1：它是%2</translation>
    </message>
    <message>
        <source>marvane: passed over Pipenv&apos;s .venv file %1: %2 %3</source>
        <translation>marvane: 跳过了 Pipenv 的 .venv 文件 %1：%2 %3</translation>
    </message>
    <message>
        <source>marvane: passed over Pipenv&apos;s .venv file %1, owned by %2: it leads to %3, which %4</source>
        <translation>marvane: 跳过了 Pipenv 的 .venv 文件 %1（属于 %2）：它指向 %3，而后者%4</translation>
    </message>
    <message>
        <source>marvane: passed over Pipenv&apos;s .venv file %1, owned by %2: it %3</source>
        <translation>marvane: 跳过了 Pipenv 的 .venv 文件 %1（属于 %2）：它%3</translation>
    </message>
    <message>
        <source>its folder is a link</source>
        <translation>它的文件夹是一个链接</translation>
    </message>
    <message>
        <source>its folder belongs to %1</source>
        <translation>它的文件夹属于 %1</translation>
    </message>
    <message>
        <source>others may enter its folder</source>
        <translation>其他用户可以进入它的文件夹</translation>
    </message>
    <message>
        <source>a program of %1&apos;s listens on it</source>
        <translation>在它上面监听的是 %1 的程序</translation>
    </message>
    <message>
        <source>marvane: the socket %1 that this window was to take its run from is not your own (%2): nothing was run; press Enter to close this window.</source>
        <translation>marvane: 此窗口本应从套接字 %1 取得这次运行，但它不是你自己的（%2）：什么也没有运行；按 Enter 键关闭此窗口。</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it and have the environment taken, open its Properties in Explorer, then Security, Advanced: disable inheritance, keeping the entries, give yourself Modify and remove Everyone, Authenticated Users, Users and INTERACTIVE (no command typed in a console can name it)</source>
        <translation>要让其他账户无法改动它、并使用这个环境，请在资源管理器中打开它的“属性”，再点“安全”、“高级”：禁用继承并保留现有的权限项，给你自己“修改”权限，然后删除 Everyone、Authenticated Users、Users 和 INTERACTIVE（在命令提示符中输入的命令无法指明它）</translation>
    </message>
    <message>
        <source>marvane: nothing was run: the tool would write in %1, %2</source>
        <translation>marvane: 什么也没有运行：打包工具要写入的 %1 是%2</translation>
    </message>
    <message>
        <source>marvane: nothing was run: the tool would write in %1, but %2 %3</source>
        <translation>marvane: 什么也没有运行：打包工具要写入 %1，但 %2 %3</translation>
    </message>
    <message>
        <source>marvane: nothing was run: the tool would write in %1, which leads to %2, owned by %3, which %4</source>
        <translation>marvane: 什么也没有运行：打包工具要写入的 %1 指向 %2（属于 %3），而后者%4</translation>
    </message>
    <message>
        <source>marvane: nothing was run: the tool would write in %1, owned by %2, which %3</source>
        <translation>marvane: 什么也没有运行：打包工具要写入的 %1（属于 %2）%3</translation>
    </message>
    <message>
        <source>%1; start Marvane in a folder of your own</source>
        <translation>%1；请在你自己的文件夹中启动 Marvane</translation>
    </message>
    <message>
        <source>marvane: nothing was run: the tool would write in %1, which %2</source>
        <translation>marvane: 什么也没有运行：打包工具要写入的 %1 %2</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it, open its Properties in Explorer, then Security, Advanced: disable inheritance, keeping the entries, give yourself Modify and remove Everyone, Authenticated Users, Users and INTERACTIVE (no command typed in a console can name it)</source>
        <translation>要让其他账户无法改动它，请在资源管理器中打开它的“属性”，再点“安全”、“高级”：禁用继承并保留现有的权限项，给你自己“修改”权限，然后删除 Everyone、Authenticated Users、Users 和 INTERACTIVE（在命令提示符中输入的命令无法指明它）</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it and have the environment taken, start cmd /d /v:off in a console and run there: %1</source>
        <translation>要让其他账户无法改动它、并使用这个环境，请在命令提示符中先启动 cmd /d /v:off，再在其中运行：%1</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it, start cmd /d /v:off in a console and run there: %1</source>
        <translation>要让其他账户无法改动它，请在命令提示符中先启动 cmd /d /v:off，再在其中运行：%1</translation>
    </message>
    <message>
        <source>to keep the other accounts out of it, run in a console: %1</source>
        <translation>要让其他账户无法改动它，请在命令提示符中运行：%1</translation>
    </message>
    <message>
        <source>marvane: and %1 more</source>
        <translation>marvane: 还有 %1 处</translation>
    </message>
    <message>
        <source>marvane: the executable will not find the folder %1, named in %2 at line %3 and found from the working folder only</source>
        <translation>marvane: 可执行文件将找不到文件夹 %1，它在 %2 第 %3 行被提到，且只能从工作文件夹找到</translation>
    </message>
    <message>
        <source>marvane: the executable will not find %1, named in %2 at line %3 and found from the working folder only</source>
        <translation>marvane: 可执行文件将找不到 %1，它在 %2 第 %3 行被提到，且只能从工作文件夹找到</translation>
    </message>
    <message>
        <source>marvane: the executable will not find the folder %1, named in %2 at line %3</source>
        <translation>marvane: 可执行文件将找不到文件夹 %1，它在 %2 第 %3 行被提到</translation>
    </message>
    <message>
        <source>marvane: the executable will not find %1, named in %2 at line %3</source>
        <translation>marvane: 可执行文件将找不到 %1，它在 %2 第 %3 行被提到</translation>
    </message>
    <message>
        <source>marvane: a one-file executable runs from a temporary folder and carries only the files it is told of: add %1 to datas=[...] in %2, then drop %2 onto the upper box to build from it</source>
        <translation>marvane: 单文件的可执行文件在一个临时文件夹中运行，只带上告诉它的文件：请把 %1 加到 %2 的 datas=[...] 中，再把 %2 拖到上方的框中，按它打包</translation>
    </message>
    <message>
        <source>marvane: what the script opens by a relative name is looked for in the folder the executable starts in, its own when it is started from the file manager: copy %1 into %2</source>
        <translation>marvane: 脚本按相对名称打开的文件，会在可执行文件启动时所在的文件夹中查找，从文件管理器启动时就是它自己的文件夹：请把 %1 复制到 %2</translation>
    </message>
    <message>
        <source>marvane: started from Explorer, the executable will stop at %1 in %2 at line %3: a windowed executable has no console, and input() fails with &quot;lost sys.stdin&quot;</source>
        <translation>marvane: 从资源管理器启动时，可执行文件会停在 %2 第 %3 行的 %1：窗口程序没有控制台，input() 会以“lost sys.stdin”失败</translation>
    </message>
    <message>
        <source>marvane: started from Explorer, the executable will stop at %1 in %2 at line %3: a windowed executable has no console, and %4 is None</source>
        <translation>marvane: 从资源管理器启动时，可执行文件会停在 %2 第 %3 行的 %1：窗口程序没有控制台，%4 为 None</translation>
    </message>
    <message>
        <source>marvane: to give it a console, set console=True in %1, then drop %1 onto the upper box to build from it</source>
        <translation>marvane: 要给它一个控制台，请在 %1 中设置 console=True，再把 %1 拖到上方的框中，按它打包</translation>
    </message>
    <message>
        <source>marvane: refused the spec file %1: %2 %3; a spec file is a program that the tool runs</source>
        <translation>marvane: 拒绝了 spec 文件 %1：%2 %3；spec 文件是打包工具会运行的程序</translation>
    </message>
    <message>
        <source>marvane: the spec file %1 was not found</source>
        <translation>marvane: 找不到 spec 文件 %1</translation>
    </message>
    <message>
        <source>marvane: %1 is a spec file, which builds alone: drop either it or the scripts onto the upper box, not both; nothing was run</source>
        <translation>marvane: %1 是 spec 文件，它只能单独打包：请只把它、或只把那些脚本拖到上方的框中，不要同时拖入；什么都没有运行</translation>
    </message>
    <message>
        <source>marvane: the icon %1 is not passed with a spec file: the spec&apos;s own icon= decides</source>
        <translation>marvane: 使用 spec 文件时不传递图标 %1：由 spec 自己的 icon= 决定</translation>
    </message>
</context>
</TS>
