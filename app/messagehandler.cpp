/*
 * Turns an accepted Qt message into a prefixed entry, such as "Debug: ready", and appends it to
 * the log in the codec set beforehand, if any.
 */
#include "app/messagehandler.h"

#include <QFile>
#include <QString>
#include <QTextCodec>
#include <QTextStream>

namespace {

QString patternFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug: %1");
    case QtCriticalMsg:
        return QStringLiteral("Critical: %1");
    case QtFatalMsg:
        return QStringLiteral("Fatal: %1");
    default:
        // An empty pattern makes the handler drop the message.
        return QString();
    }
}

// Borrowed, never deleted here.
QTextCodec *logCodec = nullptr;

} // namespace

void setLogCodec(QTextCodec *codec)
{
    logCodec = codec;
}

void myMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    const QString pattern = patternFor(type);
    if (pattern.isEmpty())
        return;
    // Plain substitution: a message holding "%2" must not be re-expanded.
    QString text = pattern;
    text.replace(QLatin1String("%1"), msg);

    // Opening and closing per message gets a fatal one written before Qt aborts.
    QFile file(QStringLiteral("log.txt"));
    file.open(QIODevice::WriteOnly | QIODevice::Append);
    QTextStream stream(&file);
    if (logCodec)
        stream.setCodec(logCodec);
    stream << text << Qt::endl;
    file.close();
}
