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

// Writes the sketch, which gives the blocks their lines, then flies it.
inline FlightRecord flyWritten(StudioField &studio, const FlightLimits &limits = FlightLimits())
{
    studio.sketch();
    return FlightPreview::fly(FlightPreview::programOf(studio.field->getStartBlock(),
                                                       studio.field->getFunctionHeaders(),
                                                       studio.library().variables),
                              limits);
}

// A main script built statement by statement: add() appends a block with its
// slots typed in (an opener's body follows it until close()); value blocks
// are placed into slots by hand. A function's body is built the same way
// between beginFunction() and endFunction().
struct PreviewProgram
{
    StudioField studio;
    CodeBlock *start = nullptr;
    CodeBlock *last = nullptr;
    QList<CodeBlock *> openers;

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

    // Appends a statement of the tab with its slots typed in; an opener starts a body.
    CodeBlock *add(int tab, const char *signature, const QStringList &typed = {})
    {
        CodeBlock *statement = block(tab, signature);
        for (int i = 0; i < typed.size(); ++i)
            ProgramParts::typeIn(statement, i, typed.at(i));
        statement->linkAfter(last);
        last = statement;
        if (isCompoundOpener(statement->type))
            openers.append(statement);
        return statement;
    }

    void close() { last = openers.takeLast()->getLast(); }

    Variable *variable(const QString &name, int type)
    {
        auto *variable = new Variable;
        variable->type = type;
        variable->name = name;
        variable->latinName = toLatinString(name);
        studio.library().variables.append(variable);
        return variable;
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
                                                     QString::fromLatin1(codeCall),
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

    // A block reading parameter index of the function, for a slot.
    static CodeBlock *parameter(const CodeBlock *header, int index)
    {
        const CodeBlock *declared = header->args->at(index);
        auto *read = new CodeBlock(
            VariableBlock, QPoint(0, 0), declared->signature, QString(), QColor(98, 178, 175));
        read->createLatinName();
        return read;
    }

    // Flies the program as the studio does, after writing its sketch.
    FlightRecord fly(const FlightLimits &limits = FlightLimits())
    {
        return flyWritten(studio, limits);
    }

private:
    CodeBlock *mainLast = nullptr;
};
