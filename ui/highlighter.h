#pragma once

#include <QRegExp>
#include <QStringMatcher>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class QTextDocument;

// Colours sketch source text: keywords, the aircraft library's type names and
// board macros, Q-words, line and block comments, string literals and calls.
// Block states: 0 = the line ends outside a block comment, 1 = inside one.
class Highlighter : public QSyntaxHighlighter
{
public:
    explicit Highlighter(QTextDocument *parent);

    struct HighlightingRule
    {
        QRegExp pattern;
        QTextCharFormat format;
        // Text that every match contains: a line without it is not searched.
        QStringMatcher literal;
    };

protected:
    void highlightBlock(const QString &text) override;

private:
    void addRule(const QString &pattern, const QTextCharFormat &format, const QString &literal);
    void applyRule(const HighlightingRule &rule, const QString &text);
    void highlightBlockComments(const QString &text);

    QVector<HighlightingRule> rules;
    QRegExp commentStartPattern;
    QRegExp commentEndPattern;
    QTextCharFormat keywordFormat;
    QTextCharFormat qtClassFormat;
    QTextCharFormat lineCommentFormat;
    QTextCharFormat blockCommentFormat;
    QTextCharFormat stringFormat;
    QTextCharFormat functionCallFormat;
};
