#include "highlighter.h"

#include <QFont>

namespace {

enum BlockState { OutsideComment = 0, InsideComment = 1 };

// The library and board names have no closing word boundary, so they also
// colour the start of longer words.
const char *const keywordPatterns[] = {
    "\\bchar\\b",         "\\bclass\\b",      "\\bconst\\b",         "\\bgoto\\b",
    "\\bdouble\\b",       "\\benum\\b",       "\\bexplicit\\b",      "\\bfriend\\b",
    "\\binline\\b",       "\\bint\\b",        "\\bfloat\\b",         "\\bbool\\b",
    "\\bString\\b",       "\\bSerial\\b",     "\\bServo\\b",         "\\bDC_Motor\\b",
    "\\bStepperMotor\\b", "\\bUltrasonic\\b", "\\bVantorCoreLib",    "\\bARDUINO_NANO",
    "\\bNODEMCU_V3",      "\\bARDUINO_UNO",   "\\bARDUINO_NANO_328", "\\blong\\b",
    "\\bnamespace\\b",    "\\boperator\\b",   "\\bprivate\\b",       "\\bprotected\\b",
    "\\bpublic\\b",       "\\bshort\\b",      "\\bsignals\\b",       "\\bsigned\\b",
    "\\bslots\\b",        "\\bstatic\\b",     "\\bstruct\\b",        "\\btemplate\\b",
    "\\btypedef\\b",      "\\btypename\\b",   "\\bunion\\b",         "\\bunsigned\\b",
    "\\bvirtual\\b",      "\\bvoid\\b",       "\\bvolatile\\b",
};

QTextCharFormat colourFormat(const QColor &colour, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    return format;
}

} // namespace

Highlighter::Highlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent), commentStartPattern(QStringLiteral("/\\*")),
      commentEndPattern(QStringLiteral("\\*/"))
{
    keywordFormat = colourFormat(Qt::darkBlue, true);
    qtClassFormat = colourFormat(Qt::darkMagenta, true);
    lineCommentFormat = colourFormat(Qt::red);
    blockCommentFormat = colourFormat(Qt::red);
    stringFormat = colourFormat(Qt::darkGreen);
    functionCallFormat = colourFormat(Qt::blue, false, true);

    for (const char *pattern : keywordPatterns) {
        const QString keyword = QString::fromLatin1(pattern);
        addRule(keyword, keywordFormat, QString(keyword).remove(QStringLiteral("\\b")));
    }
    addRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), qtClassFormat, QStringLiteral("Q"));
    addRule(QStringLiteral("//[^\n]*"), lineCommentFormat, QStringLiteral("//"));
    addRule(QStringLiteral("\".*\""), stringFormat, QStringLiteral("\""));
    addRule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), functionCallFormat, QStringLiteral("("));
}

void Highlighter::addRule(const QString &pattern,
                          const QTextCharFormat &format,
                          const QString &literal)
{
    rules.append({QRegExp(pattern), format, QStringMatcher(literal)});
}

void Highlighter::applyRule(const HighlightingRule &rule, const QString &text)
{
    // Most lines hold none of the 40-odd keywords; a plain search says so
    // far faster than the expression would.
    if (rule.literal.indexIn(text) < 0)
        return;
    // Matched on the rule's own expression: a copy would look its compiled
    // form up again for every rule and line.
    const QRegExp &pattern = rule.pattern;
    int index = pattern.indexIn(text);
    while (index >= 0) {
        const int length = pattern.matchedLength();
        if (length <= 0)
            break;
        setFormat(index, length, rule.format);
        index = pattern.indexIn(text, index + length);
    }
}

void Highlighter::highlightBlock(const QString &text)
{
    // Later rules overwrite earlier ones on the same characters.
    for (const HighlightingRule &rule : qAsConst(rules))
        applyRule(rule, text);
    highlightBlockComments(text);
}

void Highlighter::highlightBlockComments(const QString &text)
{
    setCurrentBlockState(OutsideComment);
    QRegExp startPattern = commentStartPattern;
    QRegExp endPattern = commentEndPattern;

    int start = previousBlockState() == InsideComment ? 0 : startPattern.indexIn(text);
    while (start >= 0) {
        // The end is searched from the opening itself, so "/*/" closes at once.
        const int end = endPattern.indexIn(text, start);
        int length;
        if (end < 0) {
            setCurrentBlockState(InsideComment);
            length = text.length() - start;
        } else {
            length = end - start + endPattern.matchedLength();
        }
        setFormat(start, length, blockCommentFormat);
        start = startPattern.indexIn(text, start + length);
    }
}
