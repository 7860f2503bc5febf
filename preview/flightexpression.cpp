#include "preview/flightexpression.h"

namespace {

// A decimal whole-number literal has the first of int and long that holds it,
// as C++ types it on the 64-bit host. Past long the compiler makes it a
// 128-bit integer, which the preview carries as a double: it compares and
// converts alike, only its last digits may differ.
bool parseWhole(const QString &body, FlightValue &value)
{
    bool ok = false;
    const qlonglong whole = body.toLongLong(&ok, 10);
    if (ok) {
        value = whole >= INT32_MIN && whole <= INT32_MAX ? FlightValue::ofInt(whole)
                                                         : FlightValue::ofLong(whole);
        return true;
    }
    const bool digits = !body.isEmpty() && body.at(0).isDigit();
    const double wide = body.toDouble(&ok);
    if (ok && digits)
        value = FlightValue::ofDouble(wide);
    return ok && digits;
}

// A C++ number literal as the sketch writes it: int, long, double or float ("f").
bool parseNumber(const QString &text, FlightValue &value)
{
    QString body = text;
    const bool isFloat = body.endsWith(QLatin1Char('f')) || body.endsWith(QLatin1Char('F'));
    if (isFloat)
        body.chop(1);
    bool ok = false;
    if (!isFloat && !body.contains(QLatin1Char('.')) && !body.contains(QLatin1Char('e')) &&
        !body.contains(QLatin1Char('E')))
        return parseWhole(body, value);
    const double d = body.toDouble(&ok);
    if (ok)
        value = isFloat ? FlightValue::ofFloat(d) : FlightValue::ofDouble(d);
    return ok;
}

// Parses a code template (and typed slot text) with the few C++ forms blocks
// use: numbers, strings, names, placeholders, calls, unary - and !, and the
// binary operators by C++ precedence.
class TemplateParser
{
public:
    explicit TemplateParser(const QString &text) : text(text) {}

    std::unique_ptr<FlightExpression> parse()
    {
        auto expr = binary(0);
        skipSpaces();
        return pos == text.size() ? std::move(expr) : nullptr;
    }

private:
    void skipSpaces()
    {
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
    }

    bool take(const char *token)
    {
        skipSpaces();
        const QLatin1String t(token);
        if (!text.midRef(pos).startsWith(t))
            return false;
        pos += t.size();
        return true;
    }

    // The binary operators by precedence, loosest first.
    static constexpr int operatorRows = 6;

    // The operator of the row that stands at pos, taken; null for none.
    const char *takeOperator(int row)
    {
        static const char *const rows[operatorRows][4] = {{"||", nullptr},
                                                          {"&&", nullptr},
                                                          {"==", "!=", nullptr},
                                                          {"<=", ">=", "<", ">"},
                                                          {"+", "-", nullptr},
                                                          {"*", "/", "%", nullptr}};
        for (const char *op : rows[row]) {
            if (!op)
                break;
            skipSpaces();
            // "%" followed by a letter is a placeholder, never the operator.
            if (QLatin1String(op) == QLatin1String("%") && pos + 1 < text.size() &&
                text.at(pos + 1).isLetter())
                continue;
            if (take(op))
                return op;
        }
        return nullptr;
    }

    // Binary operators from the loosest; "level" is the first row to try.
    std::unique_ptr<FlightExpression> binary(int level)
    {
        if (level == operatorRows)
            return unary();
        auto left = binary(level + 1);
        while (left) {
            const char *found = takeOperator(level);
            if (!found)
                break;
            if (++operators > maxOperators)
                return nullptr;
            auto node = std::make_unique<FlightExpression>();
            node->op = FlightExpression::Binary;
            node->name = QLatin1String(found);
            node->code = opCode(found);
            node->operands.push_back(std::move(left));
            node->operands.push_back(binary(level + 1));
            if (!node->operands.back())
                return nullptr;
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<FlightExpression> unary()
    {
        if (depth >= maxDepth)
            return nullptr;
        ++depth;
        auto node = signedOrPrimary();
        --depth;
        return node;
    }

    std::unique_ptr<FlightExpression> signedOrPrimary()
    {
        for (const char *op : {"-", "!"}) {
            if (take(op)) {
                auto node = std::make_unique<FlightExpression>();
                node->op = FlightExpression::Unary;
                node->name = QLatin1String(op);
                node->code = opCode(op);
                node->operands.push_back(unary());
                return node->operands.back() ? std::move(node) : nullptr;
            }
        }
        return primary();
    }

    std::unique_ptr<FlightExpression> primary()
    {
        skipSpaces();
        if (pos >= text.size())
            return nullptr;
        const QChar c = text.at(pos);
        if (c == QLatin1Char('(')) {
            ++pos;
            auto inner = binary(0);
            return take(")") ? std::move(inner) : nullptr;
        }
        if (c == QLatin1Char('%'))
            return placeholder();
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return quoted(c);
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        if (c.isLetter() || c == QLatin1Char('_'))
            return nameOrCall();
        return nullptr;
    }

    std::unique_ptr<FlightExpression> placeholder()
    {
        pos += 2; // the mark and the letter naming the slot's type
        auto node = std::make_unique<FlightExpression>();
        node->op = FlightExpression::Placeholder;
        node->slot = placeholders++;
        return node;
    }

    // A string in double quotes, or a character in single ones.
    std::unique_ptr<FlightExpression> quoted(QChar quote)
    {
        const int end = text.indexOf(quote, pos + 1);
        if (end < 0)
            return nullptr;
        const QString inner = text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        auto node = std::make_unique<FlightExpression>();
        if (quote == QLatin1Char('\'')) {
            node->literal = FlightValue::ofChar(inner.isEmpty() ? 0 : inner.at(0).unicode());
            node->literal.constant = true;
        } else {
            node->op = FlightExpression::Text;
            node->literal = FlightValue::ofText(inner);
        }
        return node;
    }

    bool isNumberPart(int at) const
    {
        const QChar c = text.at(at);
        if (c.isLetterOrNumber() || c == QLatin1Char('.'))
            return true;
        // The sign of an exponent.
        const QChar before = text.at(at - 1);
        return (c == QLatin1Char('-') || c == QLatin1Char('+')) &&
               (before == QLatin1Char('e') || before == QLatin1Char('E'));
    }

    std::unique_ptr<FlightExpression> number()
    {
        int end = pos;
        while (end < text.size() && isNumberPart(end))
            ++end;
        auto node = std::make_unique<FlightExpression>();
        if (!parseNumber(text.mid(pos, end - pos), node->literal))
            return nullptr;
        node->literal.constant = true;
        pos = end;
        return node;
    }

    std::unique_ptr<FlightExpression> nameOrCall()
    {
        auto node = std::make_unique<FlightExpression>();
        node->op = FlightExpression::Name;
        node->name = identifier();
        if (node->name == QLatin1String("vantor") && take(".")) {
            node->member = true;
            node->name = identifier();
        }
        if (!take("("))
            return node;
        node->op = FlightExpression::Call;
        if (take(")"))
            return node;
        do {
            node->operands.push_back(binary(0));
            if (!node->operands.back())
                return nullptr;
        } while (take(","));
        return take(")") ? std::move(node) : nullptr;
    }

    QString identifier()
    {
        skipSpaces();
        const int start = pos;
        while (pos < text.size() &&
               (text.at(pos).isLetterOrNumber() || text.at(pos) == QLatin1Char('_') ||
                text.midRef(pos, 2) == QLatin1String("::"))) {
            pos += text.midRef(pos, 2) == QLatin1String("::") ? 2 : 1;
        }
        return text.mid(start, pos - start);
    }

    // Parsing and evaluating recurse on the tree: text typed into a slot may
    // nest brackets and signs, or chain operators, only so far; past that it
    // is no expression (the preview reads it as 0).
    static constexpr int maxDepth = 100;
    static constexpr int maxOperators = 1000;

    const QString &text;
    int pos = 0;
    int placeholders = 0;
    int depth = 0;
    int operators = 0;
};

} // namespace

std::unique_ptr<FlightExpression> parseFlightExpression(const QString &text)
{
    return TemplateParser(text).parse();
}
