/*
 * Finds the statements of a flight program whose sketch would not compile: empty slots, names not
 * visible where they stand, parameter names typed as text, and a break outside a loop.
 * compileFindings() walks the flight script and then the own functions with one CompileCheck,
 * handing each chain the Scope that says which names exist there. Within a chain the check goes
 * from statement to slot and on into nested value blocks. Whatever depth a mistake is found at, it
 * is reported on the enclosing statement, in one shared list that holds a given kind of mistake
 * once per statement. The program itself is only read.
 */
#include "preview/compilechecks.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "preview/findingtext.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// A kind of mistake: its finding's key and its text, where %1 is the
// statement as the canvas shows it.
struct Mistake
{
    // Together with the block's id it decides in note() whether a finding is already there.
    const char *key;
    // Only marked for translation here; note() translates it, and the context "FlightPreview" has
    // to be the same in both places.
    const char *text;
};

const Mistake emptySlot = {"empty-slot",
                           QT_TRANSLATE_NOOP("FlightPreview",
                                             "Не скомпилируется: в блоке «%1» пустая ячейка. "
                                             "Впишите в неё значение или вставьте блок.")};
// Here %2 is the name as shown and %3 the function's first label, in the order checkName() passes
// them.
const Mistake variableInFunction = {
    "variable-in-function",
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Не скомпилируется: в блоке «%1» переменная «%2», а внутри функции «%3» "
                      "переменных не видно. Передайте значение через параметр.")};
const Mistake parameterOutside = {
    "parameter-outside-function",
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Не скомпилируется: в блоке «%1» параметр «%2», а он есть только внутри "
                      "своей функции.")};
const Mistake parameterAsText = {
    "parameter-name-as-text",
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Не скомпилируется: в блоке «%1» имя параметра «%2» вписано буквами и "
                      "читается как текст. Вставьте в ячейку блок параметра.")};
const Mistake breakOutsideLoop = {
    "break-outside-loop",
    QT_TRANSLATE_NOOP("FlightPreview",
                      "Не скомпилируется: «%1» стоит не внутри цикла «Пока верно», а прервать "
                      "можно только цикл.")};

// Value blocks nested deeper than this write no code in the sketch either.
const int maxSlotDepth = CodeBlock::maxSlotNesting;

// The slots a block's code template writes: every "%" takes the next one.
int writtenSlots(const CodeBlock *block)
{
    // Arguments beyond the template's last "%" do not reach the sketch and are not checked: two
    // "%" and three arguments give 2. More "%" than arguments are cut to the arguments there are.
    return qMin(int(block->codeCall.count(QLatin1Char('%'))), block->getArgsCount());
}

const CodeBlock *slotContent(const CodeBlock *block, int index)
{
    // Null stands for an index past the arguments as well as for a slot without content.
    return index < block->getArgsCount() ? block->args->at(index) : nullptr;
}

// A slot's typed text that the sketch writes as nothing: none, or only
// spaces where a number, a name or a condition is wanted.
bool writesNothing(const CodeBlock *slot)
{
    if (slot->lineEditText.isEmpty())
        return true;
    const int type = slot->resultType;
    // In these slots a lone space is content and counts as filled in; in other types it is as good
    // as nothing.
    const bool keepsSpaces =
        type == SlotType::String || type == SlotType::Char || type == SlotType::A;
    return !keepsSpaces && slot->lineEditText.trimmed().isEmpty();
}

// Where the statements being looked at stand: the flight script, where the
// variables are declared, or an own function, where only its parameters are.
struct Scope
{
    const CodeBlock *function = nullptr; // null: the flight script
    QList<const CodeBlock *> parameters;
};

class CompileCheck
{
public:
    // Keeps references, so the program and the list must outlive the checker.
    CompileCheck(const FlightProgram &program, QVector<FlightFinding> &findings)
        : program(program), findings(findings)
    {}

    void checkChain(const CodeBlock *first, const Scope &scope)
    {
        // Works as a stack: an opener is pushed, an end block pops the innermost. Its own
        // condition is checked like the slots of other statements.
        std::vector<ObjectType> open; // the openers around the statement
        for (const CodeBlock *block = first; block; block = block->next) {
            switch (block->type) {
            case IfBlock:
            case IfElseBlock:
            case WhileBlock:
            case RepeatBlock:
                checkStatement(block, scope);
                open.push_back(block->type);
                break;
            case EndBlock:
                // An end block without an opener is passed over, as popping an empty vector is
                // undefined.
                if (!open.empty())
                    open.pop_back();
                break;
            // An else leaves the stack alone, because its branch still belongs to the same if
            // until the end block.
            case ElseBlock:
                break;
            default:
                // A loop at any level will do: a break inside an if that stands in a loop is
                // accepted, though the innermost opener is the if.
                if (block->codeCall == QLatin1String("break") &&
                    std::none_of(open.begin(), open.end(), isLoopOpener))
                    note(block, breakOutsideLoop);
                checkStatement(block, scope);
                break;
            }
        }
    }

private:
    void checkStatement(const CodeBlock *statement, const Scope &scope)
    {
        // "return" with nothing to give back ends a function of no value.
        const bool valueOptional =
            statement->type == ReturnBlock &&
            (!scope.function || scope.function->resultType == SlotType::Void);
        const int written = writtenSlots(statement);
        for (int i = 0; i < written; ++i) {
            const CodeBlock *content = slotContent(statement, i);
            // Lets an untouched typed slot pass for such a return. Filled slots are still checked,
            // and a null content goes on to checkValue(), which reports it.
            if (valueOptional && content && content->type == ArgSlotBlock &&
                content->lineEditText.trimmed().isEmpty())
                continue;
            checkValue(statement, content, scope, 0);
        }
    }

    void
    checkValue(const CodeBlock *statement, const CodeBlock *value, const Scope &scope, int depth)
    {
        // Depth is 0 for the statement's own slots and grows by one per nested block. A value at
        // the limit is reported as an empty slot, since it writes no code, and the limit also ends
        // the recursion.
        if (!value || depth >= maxSlotDepth) {
            note(statement, emptySlot);
            return;
        }
        switch (value->type) {
        case ArgSlotBlock:
            checkTyped(statement, value, scope);
            return;
        case VariableBlock:
            checkName(statement, value->latinName, value->labels.value(0).trimmed(), scope);
            return;
        // Accepted as it stands, without a look at its slots.
        case HardwareBlock:
            return;
        case CompareBlock:
            // Parameters exist only inside a function, so the extra test is skipped in the flight
            // script. The comparison's slots are then checked like those of other value blocks.
            if (scope.function)
                checkParameterAsText(statement, value, scope);
            break;
        default:
            break;
        }
        const int written = writtenSlots(value);
        for (int i = 0; i < written; ++i)
            checkValue(statement, slotContent(value, i), scope, depth + 1);
    }

    void checkTyped(const CodeBlock *statement, const CodeBlock *slot, const Scope &scope)
    {
        if (writesNothing(slot)) {
            note(statement, emptySlot);
            return;
        }
        // A variable's name typed in is written as the variable, as its block would be.
        const int type = slot->resultType;
        // In a text slot the typed words are the text itself, so a variable's name there is no
        // reference.
        if (type == SlotType::String || type == SlotType::Char)
            return;
        const QString text = slot->lineEditText.trimmed();
        // Typed text is compared with the names shown on the canvas. Text that matches no variable
        // gets no finding here; a parameter's name typed into a comparison is left to
        // checkParameterAsText().
        if (const Variable *variable = variableNamed(text))
            checkName(statement, variable->latinName, variable->name, scope);
    }

    // A name written into the sketch: in the flight script a variable, in a
    // function one of its parameters.
    void checkName(const CodeBlock *statement,
                   const QString &latinName,
                   const QString &shownName,
                   const Scope &scope)
    {
        // In the script a name that is no variable is taken for a parameter that was dragged out
        // of its function.
        if (!scope.function) {
            if (!isVariable(latinName))
                note(statement, parameterOutside, {shownName});
            return;
        }
        // Parameters are looked up first, so one that shares its name with a variable is accepted
        // inside its function.
        if (parameterOf(scope, latinName))
            return;
        if (isVariable(latinName))
            note(statement,
                 variableInFunction,
                 {shownName, scope.function->labels.value(0).trimmed()});
        else
            note(statement, parameterOutside, {shownName});
    }

    // A comparison's slot takes typed words that are no variable's name as
    // text: a parameter's name typed there compares the parameter's number
    // with a text, which does not compile (a text with a text does).
    void checkParameterAsText(const CodeBlock *statement,
                              const CodeBlock *comparison,
                              const Scope &scope)
    {
        // The test weighs one side against the other, so it needs a comparison that writes exactly
        // two.
        if (writtenSlots(comparison) != 2)
            return;
        for (int i = 0; i < 2; ++i) {
            const CodeBlock *slot = slotContent(comparison, i);
            const CodeBlock *other = slotContent(comparison, 1 - i);
            // Goes on only if this side turns into text and the other does not. With a parameter h
            // of a number type, "h" typed against "5" is reported: h is no variable and no number,
            // while 5 is a number. Two typed words are both texts and pass.
            if (!becomesText(slot) || (other && becomesText(other)))
                continue;
            const QString typed = slot->lineEditText.trimmed();
            // Parameters are matched by their Latin names, so the typed word is converted first.
            const CodeBlock *parameter = parameterOf(scope, toLatinString(typed));
            // No finding if the parameter is itself a text, or if the other side is a block that
            // yields one.
            if (parameter && parameter->resultType != SlotType::String &&
                !(other && other->resultType == SlotType::String && other->type != ArgSlotBlock))
                note(statement, parameterAsText, {typed});
        }
    }

    // Typed words the sketch writes as a text literal.
    bool becomesText(const CodeBlock *slot) const
    {
        if (!slot || slot->type != ArgSlotBlock || writesNothing(slot))
            return false;
        // A String slot makes text of whatever is typed, digits too. In a slot of type A it
        // depends on the words: a variable's name or a number is written as such, the rest as
        // text.
        if (slot->resultType == SlotType::String)
            return true;
        if (slot->resultType != SlotType::A)
            return false;
        const QString text = slot->lineEditText.trimmed();
        return !variableNamed(text) && !isNumber(text);
    }

    const Variable *variableNamed(const QString &name) const
    {
        for (const Variable *variable : program.variables) {
            if (variable && variable->name == name)
                return variable;
        }
        return nullptr;
    }

    bool isVariable(const QString &latinName) const
    {
        for (const Variable *variable : program.variables) {
            if (variable && variable->latinName == latinName)
                return true;
        }
        return false;
    }

    static const CodeBlock *parameterOf(const Scope &scope, const QString &latinName)
    {
        // No null test is needed, as scopeOf() leaves null entries out of the list.
        for (const CodeBlock *parameter : scope.parameters) {
            if (parameter->latinName == latinName)
                return parameter;
        }
        return nullptr;
    }

    void note(const CodeBlock *statement, const Mistake &mistake, const QStringList &arguments = {})
    {
        const QString check = QLatin1String(mistake.key);
        // One finding per statement and kind: three empty slots in a block give one message, and
        // for mistakes that name a variable the first one met is the one shown. qAsConst() keeps
        // the loop from detaching the list.
        for (const FlightFinding &finding : qAsConst(findings)) {
            if (finding.blockId == statement->id() && finding.check == check)
                return;
        }
        FlightFinding finding;
        finding.check = check;
        finding.blockId = statement->id();
        finding.line = program.lines.value(statement->id());
        // The statement's title goes in front of the arguments and so becomes %1; the caller's own
        // start at %2.
        finding.message = withArguments(QCoreApplication::translate("FlightPreview", mistake.text),
                                        QStringList(blockTitle(statement)) + arguments);
        findings.append(finding);
    }

    const FlightProgram &program;
    QVector<FlightFinding> &findings;
};

Scope scopeOf(const CodeBlock *header)
{
    Scope scope;
    scope.function = header;
    for (int i = 0; i < header->getArgsCount(); ++i) {
        const CodeBlock *parameter = header->args->at(i);
        // A header's parameters are the variable blocks in its slots; empty slots and other blocks
        // are passed over.
        if (parameter && parameter->type == VariableBlock)
            scope.parameters.append(parameter);
    }
    return scope;
}

} // namespace

QVector<FlightFinding> compileFindings(const FlightProgram &program)
{
    QVector<FlightFinding> findings;
    CompileCheck check(program, findings);
    // Begins after the start block, which is not checked itself. The default Scope has no function
    // and so stands for the flight script.
    if (program.start)
        check.checkChain(program.start->next, Scope());
    // Functions come after the script in the result. Each gets a fresh Scope, so the parameters of
    // one are not visible in another.
    for (const CodeBlock *header : program.functionHeaders) {
        if (header)
            check.checkChain(header->next, scopeOf(header));
    }
    return findings;
}
