// Stands in for the packaging tool: writes down what it was given.
// RECORDER_OUT names a folder for "args" (NUL-separated, UTF-8), "cwd", "program" (the
// path it was started by, UTF-8), a line appended
// to "runs" as each run starts and, last, "marker". It works for 200 ms, or as many as
// a file "sleep-ms" in that folder says. It writes RECORDER_SAY to its standard output
// and RECORDER_WARN to its standard error; with RECORDER_ECHO it echoes a line of its
// input there. It exits with RECORDER_EXIT, or aborts with RECORDER_CRASH set, or with
// RECORDER_CRASH=segv dies of an access violation. With RECORDER_LIST it writes that text,
// @SCRIPT@ standing for its first .py argument made absolute, as the tool writes its list
// of modules not found: build/<name>/warn-<name>.txt in its working folder. With
// RECORDER_DIST, last of all, it leaves dist/<name> (.exe on Windows) there, as the tool
// leaves the executable.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

static std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

// Split as Python on Windows sees its command line; argv would go through the ANSI
// code page and lose what it cannot hold.
static std::vector<std::string> arguments(int, char **)
{
    int count = 0;
    wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(utf8(list[i]));
    LocalFree(list);
    return result;
}

// What the tool was given to write its progress to.
static std::string console()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool valid = output && output != INVALID_HANDLE_VALUE;
    return std::string(GetConsoleWindow() ? "console window" : "no console window") +
           (valid ? ", output" : ", no output");
}

static std::string program(char **)
{
    wchar_t path[32768];
    const DWORD size = GetModuleFileNameW(nullptr, path, 32768);
    path[size < 32768 ? size : 0] = L'\0';
    return utf8(path);
}

static std::filesystem::path outFolder()
{
    const wchar_t *out = _wgetenv(L"RECORDER_OUT");
    return out ? std::filesystem::path(out) : std::filesystem::path();
}
#else
static std::vector<std::string> arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

static std::string program(char **argv)
{
    return argv[0];
}

static std::filesystem::path outFolder()
{
    const char *out = std::getenv("RECORDER_OUT");
    return out ? std::filesystem::path(out) : std::filesystem::path();
}
#endif

int main(int argc, char **argv)
{
    const std::filesystem::path dir = outFolder();
    if (!dir.empty())
        std::ofstream(dir / "runs", std::ios::app | std::ios::binary) << "run\n";
    int sleep = 200;
    if (std::ifstream file{dir / "sleep-ms"})
        file >> sleep;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep));

    if (const char *say = std::getenv("RECORDER_SAY"))
        std::cout << say << std::endl;
    if (const char *warn = std::getenv("RECORDER_WARN"))
        std::cerr << warn << std::endl;
    if (std::getenv("RECORDER_ECHO")) {
        std::string line;
        std::getline(std::cin, line);
        std::cout << "tool read: " << line << std::endl;
        std::cerr << "tool error line" << std::endl;
    }

    if (!dir.empty()) {
        std::ofstream args(dir / "args", std::ios::binary);
        for (const std::string &argument : arguments(argc, argv))
            args << argument << '\0';
        args.close();
        std::ofstream(dir / "cwd", std::ios::binary)
            << std::filesystem::current_path().generic_u8string();
        std::ofstream(dir / "program", std::ios::binary) << program(argv);
#ifdef _WIN32
        std::ofstream(dir / "console", std::ios::binary) << console();
#endif
        std::ofstream(dir / "marker") << "done";
    }

    if (const char *list = std::getenv("RECORDER_LIST")) {
        for (const std::string &argument : arguments(argc, argv)) {
            if (argument.size() < 3 || argument.compare(argument.size() - 3, 3, ".py") != 0)
                continue;
            const std::filesystem::path script =
                std::filesystem::absolute(std::filesystem::u8path(argument)).lexically_normal();
            const std::string name = script.stem().u8string();
            const std::filesystem::path folder = std::filesystem::u8path("build/" + name);
            std::filesystem::create_directories(folder);
            std::string text = list;
            for (size_t at; (at = text.find("@SCRIPT@")) != std::string::npos;)
                text.replace(at, 8, script.u8string());
            std::ofstream(folder / std::filesystem::u8path("warn-" + name + ".txt"),
                          std::ios::binary)
                << text;
            break;
        }
    }

    if (std::getenv("RECORDER_DIST")) {
        for (const std::string &argument : arguments(argc, argv)) {
            if (argument.size() < 3 || argument.compare(argument.size() - 3, 3, ".py") != 0)
                continue;
#ifdef _WIN32
            const std::string suffix = ".exe";
#else
            const std::string suffix;
#endif
            std::filesystem::create_directories("dist");
            std::ofstream(std::filesystem::u8path("dist/") /
                              std::filesystem::u8path(argument).stem().concat(suffix),
                          std::ios::binary)
                << "executable";
            break;
        }
    }

    if (const char *crash = std::getenv("RECORDER_CRASH")) {
        if (std::string(crash) == "segv")
            *static_cast<volatile int *>(nullptr) = 0;
        std::abort();
    }
    const char *status = std::getenv("RECORDER_EXIT");
    return status ? std::atoi(status) : 0;
}
