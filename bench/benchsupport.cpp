/*
 * Provides the timing, idle wait, memory reading and project reset that the measurements share.
 */
#include "bench/benchsupport.h"

#include "editor/codefield.h"
#include "library/blockslibrary.h"

#include <QFile>

#include <unistd.h>

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    // The second field of statm counts resident pages, hence the multiplication: 1,000 pages of
    // 4,096 bytes give 4,096,000 bytes.
    return fields.value(1).toLong() * sysconf(_SC_PAGESIZE);
}

void clearProject(CodeField *field)
{
    field->resetState();
    field->clearCodeBlocks();
    field->library->removeAllVariables();
    field->library->clearUserFunctionsTab();
}
