// The code of one block: its template with every placeholder replaced by the
// code of the matching argument slot, and typed slot text turned into numbers,
// identifiers or literals.

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "codegen/codegenerator.h"

#include <QDebug>

namespace {

// Slots nested deeper than this yield no code: a sane program never comes
// near it, and a damaged one must not overflow the stack.
const int maxArgsDepth = 64;

const QChar placeholderMark = QLatin1Char('%');
// Stands for the loop counter in a repeat loop's template.
const QChar counterMark = QLatin1Char('$');
const QChar doubleQuote = QLatin1Char('"');

bool takesSemicolon(ObjectType type)
{
    switch (type) {
    case AssignBlock:
    case HardwareInitBlock:
    case CallBlock:
    case ArithmeticBlock:
    case ReturnBlock:
        return true;
    default:
        return false;
    }
}

bool isVariableName(const QString &text, const QList<Variable *> *variables)
{
    if (!variables)
        return false;
    for (const Variable *variable : *variables) {
        if (variable && variable->name == text)
            return true;
    }
    return false;
}

// The typed text as a string literal: a complete literal the user wrote stays
// as it is, anything else is quoted with its quotes, backslashes and line
// breaks escaped, so no text leaves the literal.
QString stringLiteral(const QString &text)
{
    if (isStringLiteral(text))
        return text;
    return doubleQuote + escapedForLiteral(text, doubleQuote) + doubleQuote;
}

// A char slot always gives one character literal: a literal typed with its
// quotes is kept, anything else is quoted with quote, backslash and control
// characters escaped.
QString charLiteral(const QString &text)
{
    const QChar quote = QLatin1Char('\'');
    if (text.size() == 3 && text.at(0) == quote && text.at(2) == quote && text.at(1) != quote &&
        text.at(1) != QLatin1Char('\\') && text.at(1).unicode() >= 0x20 &&
        text.at(1).unicode() != 0x7f)
        return text;
    return quote + escapedForLiteral(text, quote) + quote;
}

// Most slots hold a small whole number: known to be one without the full
// number check, which the sketch would otherwise run for every slot.
bool isShortDecimal(const QString &text)
{
    const int digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int digits = text.size() - digitsFrom;
    if (digits < 1 || digits > 9 || (digits > 1 && text.at(digitsFrom) == QLatin1Char('0')))
        return false;
    for (int i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isLiterallessSlot(int slotType)
{
    return slotType == SlotType::Int || slotType == SlotType::Float || slotType == SlotType::N ||
           slotType == SlotType::Void;
}

// A name written into the sketch: one word, or nothing. A name that is not
// one (only a damaged project holds such) must not become code; the compiler
// then points at its line.
QString nameCode(const QString &name)
{
    return isIdentifierSyntax(name) ? name : QString();
}

// Where a literal that opens at from ends (the index after its closing quote),
// or -1 when it is not closed on this line.
int literalEnd(const QString &text, int from)
{
    const QChar quote = text.at(from);
    for (int i = from + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return -1;
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == quote)
            return i + 1;
    }
    return -1;
}

// A condition typed into a bool slot, as the sketch would get it: names,
// numbers, literals, comparisons, arithmetic and brackets. Nothing that ends
// a statement, opens a block, a comment or a directive, or reaches into an
// object (the aircraft's core) passes.
bool isPlainCondition(const QString &code)
{
    static const QString operators = QStringLiteral("+-*/%<>=!&|(),");
    int depth = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = literalEnd(code, i);
            if (end < 0)
                return false;
            i = end - 1;
        } else if (c == QLatin1Char('.')) {
            // Only a decimal point.
            if (i == 0 || i + 1 >= code.size() || !code.at(i - 1).isDigit() ||
                !code.at(i + 1).isDigit())
                return false;
        } else if (c == QLatin1Char('/') && i + 1 < code.size() &&
                   (code.at(i + 1) == QLatin1Char('/') || code.at(i + 1) == QLatin1Char('*'))) {
            return false;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return false;
        } else if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ') ||
                     operators.contains(c))) {
            return false;
        }
    }
    return depth == 0;
}

// Text typed into an empty slot, by the slot's type. Only literals, numbers,
// names and a bool slot's plain condition come out: nothing typed can add code
// of its own.
QString slotCode(const CodeBlock *slot, const QList<Variable *> *variables)
{
    const QString &typed = slot->lineEditText;
    const int slotType = slot->resultType;
    if (typed.isEmpty())
        return QString();
    if (slotType == SlotType::Char)
        return charLiteral(typed);
    if (slotType == SlotType::String)
        return stringLiteral(typed);
    // The user wrote a literal of their own: never quote it twice.
    if (!isLiterallessSlot(slotType) && isStringLiteral(typed))
        return typed;
    // Numbers and names: the spaces around them are no part of them.
    const QString text = typed.trimmed();
    if (isShortDecimal(text))
        return text;
    if (isVariableName(text, variables))
        return nameCode(toLatinString(text));
    if (isNumber(text))
        return text;
    if (slotType == SlotType::A)
        return stringLiteral(typed);
    if (slotType == SlotType::Bool) {
        const QString condition = typed.startsWith(doubleQuote) ? typed : toLatinString(text);
        return isPlainCondition(condition) ? condition : QString();
    }
    return nameCode(toLatinString(text));
}

QString blockCode(CodeBlock *block, QList<Variable *> *variables, int depth);

QString argumentCode(CodeBlock *block, int index, QList<Variable *> *variables, int depth)
{
    if (index >= block->getArgsCount())
        return QString();
    CodeBlock *argument = block->args->at(index);
    if (!argument)
        return QString();
    if (depth >= maxArgsDepth) {
        qDebug() << "EXCEPTION: argument slots nested too deep, code left out";
        return QString();
    }
    return blockCode(argument, variables, depth + 1);
}

// counter replaces every counter mark; empty, the template is copied as it is.
QString expandTemplate(CodeBlock *block,
                       QList<Variable *> *variables,
                       int depth,
                       const QString &counter = QString())
{
    const QString &pattern = block->codeCall;
    QString code;
    code.reserve(pattern.size() + 16);
    int argIndex = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == counterMark && !counter.isEmpty()) {
            code += counter;
            continue;
        }
        if (pattern.at(i) != placeholderMark) {
            code += pattern.at(i);
            continue;
        }
        code += argumentCode(block, argIndex++, variables, depth);
        ++i; // the one letter after the mark names the slot's type and is not copied
    }
    return code;
}

QString blockCode(CodeBlock *block, QList<Variable *> *variables, int depth)
{
    switch (block->type) {
    case VariableBlock:
    case HardwareBlock:
        return nameCode(block->latinName);
    case ArgSlotBlock:
        return slotCode(block, variables);
    default:
        break;
    }
    QString code = expandTemplate(block, variables, depth);
    if (!block->inSlot && takesSemicolon(block->type) && !code.endsWith(QLatin1Char(':')))
        code += QLatin1Char(';');
    return code;
}

} // namespace

QString repeatCounterName(int repeatDepth)
{
    // A user's names are letters, digits and "_" only (isStringValidIdentifier
    // refuses anything else), so a "$", which the compiler takes in a name,
    // keeps the counter apart from every name a user can give.
    return QStringLiteral("povtor$%1").arg(qMax(1, repeatDepth));
}

QString CodeBlock::getCodeLine(QList<Variable *> *variables, int repeatDepth)
{
    // Only a statement has a counter; the count in its slot is evaluated once,
    // as the counter's first value.
    if (type == RepeatBlock && !inSlot)
        return expandTemplate(this, variables, 0, repeatCounterName(repeatDepth));
    return blockCode(this, variables, 0);
}

QString CodeBlock::getInitHardwareName()
{
    if (!args)
        return QString();
    for (const CodeBlock *argument : qAsConst(*args)) {
        if (argument && argument->resultType >= SlotType::Servo)
            return argument->lineEditText;
    }
    return QString();
}
