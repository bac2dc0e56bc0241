#ifndef TESTS_LACKS_H
#define TESTS_LACKS_H

#include <QString>
#include <QTest>

// What this machine lacks for the test, named: where the whole suite runs (CI) it fails,
// so that nothing passes by being skipped; elsewhere the test is skipped.
#define MARVANE_LACKS(line)                                                                        \
    do {                                                                                           \
        const QString lacks = (line);                                                              \
        if (qEnvironmentVariableIsSet("CI"))                                                       \
            QFAIL(qPrintable(lacks));                                                              \
        QSKIP(qPrintable(lacks));                                                                  \
    } while (false)

#endif
