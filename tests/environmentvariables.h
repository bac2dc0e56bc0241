#ifndef TESTS_ENVIRONMENTVARIABLES_H
#define TESTS_ENVIRONMENTVARIABLES_H

#include <QHash>
#include <QPair>
#include <QString>

#ifdef Q_OS_WIN
#include <cstdlib>
#endif

// Sets an environment variable as the program will read it: on Windows in UTF-16, where
// qputenv would go through the ANSI code page and lose what it cannot hold.
inline void setEnvironment(const QString &name, const QString &value)
{
#ifdef Q_OS_WIN
    _wputenv_s(reinterpret_cast<const wchar_t *>(name.utf16()),
               reinterpret_cast<const wchar_t *>(value.utf16()));
#else
    qputenv(name.toLocal8Bit().constData(), value.toUtf8());
#endif
}

// Sets environment variables until destroyed, then gives each its old value back.
class ScopedVariables
{
public:
    ~ScopedVariables()
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            if (it.value().first)
                setEnvironment(it.key(), it.value().second);
            else
                qunsetenv(qPrintable(it.key()));
    }
    void set(const QString &name, const QString &value)
    {
        save(name);
        setEnvironment(name, value);
    }
    void unset(const QString &name)
    {
        save(name);
        qunsetenv(qPrintable(name));
    }

private:
    void save(const QString &name)
    {
        if (!saved.contains(name))
            saved.insert(name, {qEnvironmentVariableIsSet(qPrintable(name)),
                                qEnvironmentVariable(qPrintable(name))});
    }
    QHash<QString, QPair<bool, QString>> saved;
};

#endif
