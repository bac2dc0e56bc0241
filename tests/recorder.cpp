// Stands in for the packaging tool: writes down what it was given.
// RECORDER_OUT names a folder for "args" (NUL-separated), "cwd" and, last, "marker".
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    if (std::getenv("RECORDER_ECHO")) {
        std::string line;
        std::getline(std::cin, line);
        std::cout << "tool read: " << line << std::endl;
        std::cerr << "tool error line" << std::endl;
    }

    if (const char *out = std::getenv("RECORDER_OUT")) {
        const std::string dir(out);
        std::ofstream args(dir + "/args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\0';
        args.close();
        char cwd[4096];
        std::ofstream(dir + "/cwd", std::ios::binary) << (getcwd(cwd, sizeof cwd) ? cwd : "");
        std::ofstream(dir + "/marker") << "done";
    }

    if (std::getenv("RECORDER_CRASH"))
        std::abort();
    const char *status = std::getenv("RECORDER_EXIT");
    return status ? std::atoi(status) : 0;
}
