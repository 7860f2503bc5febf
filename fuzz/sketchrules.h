#pragma once

// What every generated sketch keeps, whatever project it was made from: the
// lines are exactly those the generator writes (its frame, one per variable,
// one per statement and header), and outside string and character literals
// there is no "#" but in the three directive lines of its head, no comment,
// no backslash and no carriage return. A project file that got code of its
// own into the sketch breaks one of these. Used by the fuzz target and the
// tests of hostile project files.

#include "blocks/codeblock.h"

#include <QList>
#include <QString>

namespace SketchRules {

// Lines of the frame: the head (board macro, include, the nine head lines),
// the main script's end and the loop, counted as line breaks.
const int frameLineBreaks = 11 + 2 + 10;
// Lines of a function besides its body: the header and the two after it.
const int functionLineBreaks = 3;
// The head's directive lines: the board macro and the two includes.
const int directiveLines = 3;

inline int chainLength(const CodeBlock *first)
{
    int length = 0;
    for (const CodeBlock *block = first; block; block = block->next)
        ++length;
    return length;
}

// The line breaks the generator writes for this program.
inline int expectedLineBreaks(const CodeBlock *startBlock,
                              const QList<CodeBlock *> &functionHeaders,
                              int variableCount)
{
    int breaks = frameLineBreaks + variableCount;
    if (startBlock)
        breaks += chainLength(startBlock->next);
    for (const CodeBlock *header : functionHeaders) {
        if (header)
            breaks += functionLineBreaks + chainLength(header->next);
    }
    return breaks;
}

// The sketch with the inside of its literals blanked out; empty with a
// problem when a literal is left open at the end of its line.
inline QString withoutLiterals(const QString &sketch, QString *problem)
{
    QString code = sketch;
    for (int i = 0; i < code.size(); ++i) {
        const QChar quote = code.at(i);
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            continue;
        int j = i + 1;
        for (; j < code.size() && code.at(j) != quote; ++j) {
            if (code.at(j) == QLatin1Char('\n')) {
                *problem = QStringLiteral("a literal is left open at line break %1")
                               .arg(code.left(j).count(QLatin1Char('\n')) + 1);
                return QString();
            }
            if (code.at(j) == QLatin1Char('\\'))
                code[j++] = QLatin1Char('_');
            if (j < code.size() && code.at(j) != QLatin1Char('\n'))
                code[j] = QLatin1Char('_');
        }
        if (j >= code.size()) {
            *problem = QStringLiteral("a literal is left open at the end");
            return QString();
        }
        i = j;
    }
    return code;
}

// Empty when the sketch keeps the rules, else what breaks them.
inline QString brokenRule(const QString &sketch,
                          const CodeBlock *startBlock,
                          const QList<CodeBlock *> &functionHeaders,
                          int variableCount)
{
    const int breaks = sketch.count(QLatin1Char('\n'));
    const int expected = expectedLineBreaks(startBlock, functionHeaders, variableCount);
    if (breaks != expected)
        return QStringLiteral("%1 line breaks where the generator writes %2")
            .arg(breaks)
            .arg(expected);
    if (sketch.contains(QLatin1Char('\r')))
        return QStringLiteral("a carriage return");
    QString problem;
    const QString code = withoutLiterals(sketch, &problem);
    if (!problem.isEmpty())
        return problem;
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i >= directiveLines && line.contains(QLatin1Char('#')))
            return QStringLiteral("a # at line %1").arg(i + 1);
        if (line.contains(QLatin1String("//")) || line.contains(QLatin1String("/*")) ||
            line.contains(QLatin1String("*/")))
            return QStringLiteral("a comment at line %1").arg(i + 1);
        if (line.contains(QLatin1Char('\\')))
            return QStringLiteral("a backslash outside a literal at line %1").arg(i + 1);
    }
    return QString();
}

} // namespace SketchRules
