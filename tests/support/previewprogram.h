#pragma once

// Block programs put together statement by statement for the flight preview
// tests, and flown as the studio flies them (after writing the sketch, which
// gives the blocks their lines).

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "library/blockslibrary.h"
#include "preview/flightpreview.h"
#include "support/workspacefixture.h"

#include <QStringList>

// A main script built statement by statement: add() appends a block with its
// slots typed in (an opener's body follows it until close()); value blocks
// are made with value() or block() and placed into slots by hand. Between
// beginFunction() and endFunction() statements go into an own function.
struct PreviewProgram
{
    StudioField studio;
    CodeBlock *start = nullptr;
    CodeBlock *last = nullptr;
    QList<CodeBlock *> openers;
    FlightAssumptions assumptions;
    QString sketch; // as last written by program() or fly()

    PreviewProgram()
    {
        if (!studio.field->getStartBlock())
            studio.field->putNewStartBlock();
        start = studio.field->getStartBlock();
        last = start;
    }

    CodeBlock *block(int tab, const char *signature)
    {
        return studio.copyOf(tab, QString::fromUtf8(signature));
    }

    // A value block of the tab with its slots typed in.
    CodeBlock *value(int tab, const char *signature, const QStringList &typed = {})
    {
        CodeBlock *made = block(tab, signature);
        for (int i = 0; i < typed.size(); ++i)
            ProgramParts::typeIn(made, i, typed.at(i));
        return made;
    }

    // Appends a statement of the tab with its slots typed in; an opener starts a body.
    CodeBlock *add(int tab, const char *signature, const QStringList &typed = {})
    {
        return append(value(tab, signature, typed));
    }

    CodeBlock *append(CodeBlock *statement)
    {
        statement->linkAfter(last);
        last = statement;
        if (isCompoundOpener(statement->type))
            openers.append(statement);
        return statement;
    }

    // A compound block whose condition is the value block given.
    CodeBlock *addWith(int tab, const char *signature, CodeBlock *condition)
    {
        CodeBlock *opener = block(tab, signature);
        condition->placeInSlot(opener, 0);
        return append(opener);
    }

    // Ends the body of the innermost opener: what follows goes after its own
    // end bar, also when it stands inside another opener's body.
    void close()
    {
        CodeBlock *opener = openers.takeLast();
        CodeBlock *end = opener->next;
        while (end && !(end->type == EndBlock && end->condParent == opener))
            end = end->next;
        last = end ? end : opener->getLast();
    }

    Variable *variable(const QString &name, int type)
    {
        auto *variable = new Variable;
        variable->type = type;
        variable->name = name;
        variable->latinName = toLatinString(name);
        studio.library().variables.append(variable);
        return variable;
    }

    // A block of the palette's variable of that name.
    CodeBlock *variableBlock(const QString &name)
    {
        for (const Variable *variable : qAsConst(studio.library().variables)) {
            if (variable->name == name)
                return new CodeBlock(
                    *studio.library().tabBlocks[variable->tab].at(variable->blockIndex));
        }
        qFatal("no variable %s", qPrintable(name));
        return nullptr;
    }

    // A function of one's own as the My blocks tab makes it (signature such
    // as "void:Шаг %int", code call "Shag(%d)"), its header on the canvas;
    // add() then builds its body until endFunction(). Calls to it are added
    // with the tab BlocksLibrary::userBlocksTabIndex and its signature.
    CodeBlock *
    beginFunction(const char *signature, const char *codeCall, const QStringList &parameters = {})
    {
        CodeBlock *entry = studio.library().addBlock(CallBlock,
                                                     QString::fromUtf8(signature),
                                                     QString::fromUtf8(codeCall),
                                                     BlocksLibrary::userBlocksTabIndex,
                                                     QColor(200, 120, 60));
        QList<QString> names = parameters;
        entry->addParamsNames(&names);
        auto *header = new CodeBlock(*entry, FunctionHeaderBlock);
        header->position = QPoint(700, 100 + 400 * studio.field->getFunctionHeaders().size());
        studio.field->addNewCodeBlock(header);
        mainLast = last;
        last = header;
        return header;
    }

    void endFunction() { last = mainLast; }

    // A copy of the header's parameter block, as dragged into a slot of its body.
    static CodeBlock *parameter(const CodeBlock *header, int index)
    {
        return new CodeBlock(*header->args->at(index));
    }

    // The program as the studio flies it, after writing its sketch.
    FlightProgram program()
    {
        sketch = studio.sketch();
        FlightProgram flown = FlightPreview::programOf(studio.field->getStartBlock(),
                                                       studio.field->getFunctionHeaders(),
                                                       studio.library().variables);
        flown.assumptions = assumptions;
        return flown;
    }

    FlightRecord fly(const FlightLimits &limits = FlightLimits())
    {
        return FlightPreview::fly(program(), limits);
    }

private:
    CodeBlock *mainLast = nullptr;
};

// The keys of the record's findings, in order.
inline QStringList checkKeys(const FlightRecord &record)
{
    QStringList keys;
    for (const FlightFinding &finding : record.findings)
        keys << finding.check;
    return keys;
}
