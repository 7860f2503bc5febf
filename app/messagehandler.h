#pragma once

#include <QtGlobal>

class QString;
class QTextCodec;
class QMessageLogContext;

// Appends debug, critical and fatal messages to "log.txt" in the working
// directory; warnings and info messages are dropped. Installed only when that
// file exists at start-up.
void myMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The codec the log file is written in (the local one when none is set).
void setLogCodec(QTextCodec *codec);
