#include "toolchain/errorparsergcc.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVector>

namespace {

// "<file>: In function 'void f()':" directly followed by a "<file>:<line>:<col>" line.
const QString functionContextPattern = QStringLiteral(": (.*):\n(.*):(\\d+):(\\d+)");
// "<file>:<line>:<col>: error: <message>" and the source and caret lines after it.
const QString errorPattern = QStringLiteral("(.*):(\\d+):(\\d+):(.*)error: (.*)\n(.*\n.*)");

struct FunctionContext
{
    int start;
    QString text;
};

QVector<FunctionContext> findFunctionContexts(const QString &text)
{
    static const QRegularExpression pattern(functionContextPattern);
    QVector<FunctionContext> contexts;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        contexts.append({match.capturedStart(0), match.captured(1)});
    }
    return contexts;
}

// The context GCC printed last before the given position; errors at file scope
// before any context line get none.
QString nearestContextBefore(const QVector<FunctionContext> &contexts, int position)
{
    QString nearest;
    for (const FunctionContext &context : contexts) {
        if (context.start >= position)
            break;
        nearest = context.text;
    }
    return nearest;
}

} // namespace

void ErrorParserGCC::parseErrors(QString text)
{
    errors.clear();
    static const QRegularExpression pattern(errorPattern);
    const QVector<FunctionContext> contexts = findFunctionContexts(text);

    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        SourceCodeError error;
        error.file = match.captured(1);
        error.line = match.captured(2).toInt();
        error.column = match.captured(3).toInt();
        error.context =
            nearestContextBefore(contexts, match.capturedStart(0)) + "\n" + match.captured(4);
        error.message = match.captured(5);
        qDebug() << "===ERROR MATCHED====" << error.context << error.message;
        errors.append(error);
    }
}

QList<SourceCodeError> *ErrorParserGCC::getErrorList()
{
    return &errors;
}
