/*
 * Points standard error at a pipe on Windows or a temporary file elsewhere, then puts the old one
 * back and returns what was collected. The constructor redirects, and stop() is stopBytes()
 * decoded as UTF-8. Only one of the two may be called, once, since reading closes what the
 * constructor opened.
 */
#ifndef TESTS_ERRORCAPTURE_H
#define TESTS_ERRORCAPTURE_H

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

// What the program writes on its standard error from construction until stop().
class ErrorCapture
{
public:
    ErrorCapture()
    {
#ifdef Q_OS_WIN
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // Nothing reads the pipe before stopBytes(), so the text has to fit its buffer, requested
        // as 1 << 16 = 65536 bytes.
        CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16);
        previous = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, writeEnd);
#else
        std::fflush(stderr);
        previous = dup(2);
        file = std::tmpfile();
        dup2(fileno(file), 2);
#endif
    }
    QString stop()
    {
        return QString::fromUtf8(stopBytes());
    }
    // As written, in whatever encoding.
    QByteArray stopBytes()
    {
        QByteArray text;
        char buffer[4096];
#ifdef Q_OS_WIN
        SetStdHandle(STD_ERROR_HANDLE, previous);
        // ReadFile reports the end only when no write handle is left open, so this one is closed
        // before the loop.
        CloseHandle(writeEnd);
        DWORD size = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &size, nullptr) && size > 0)
            text.append(buffer, int(size));
        CloseHandle(readEnd);
#else
        std::fflush(stderr);
        dup2(previous, 2);
        close(previous);
        // Descriptor 2 shared this file's offset, which the writes left at the end.
        std::rewind(file);
        size_t size;
        while ((size = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, int(size));
        std::fclose(file);
#endif
        return text;
    }

private:
#ifdef Q_OS_WIN
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    HANDLE previous = nullptr;
#else
    int previous = -1;
    FILE *file = nullptr;
#endif
};

#endif
