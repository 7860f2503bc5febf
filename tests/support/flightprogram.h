#pragma once

// A program put together statement by statement for the flight preview
// tests, on a studio field: add() appends a block with its slots typed in (an
// opener's body follows it until close()); value blocks are placed into
// slots by hand. Own functions get a header on the canvas and their body is
// appended the same way after inFunction().

#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "library/blockslibrary.h"
#include "preview/flightpreview.h"
#include "support/workspacefixture.h"

#include <QStringList>

struct FlightProgramBuilder
{
    StudioField studio;
    CodeBlock *start = nullptr;
    CodeBlock *last = nullptr;
    QList<CodeBlock *> openers;

    FlightProgramBuilder()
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

    // An own function of this signature ("void:Облет %int") with these
    // parameter names; the statements added next go into its body, and
    // parameter(i) gives a block of its i-th parameter.
    CodeBlock *
    inFunction(const QString &signature, const QString &codeCall, const QStringList &parameters)
    {
        CodeBlock *entry = studio.library().addBlock(CallBlock,
                                                     signature,
                                                     codeCall,
                                                     BlocksLibrary::userBlocksTabIndex,
                                                     QColor(200, 120, 60));
        QList<QString> names = parameters;
        entry->addParamsNames(&names);
        header = new CodeBlock(*entry, FunctionHeaderBlock);
        header->position = QPoint(700, 100);
        studio.field->addNewCodeBlock(header);
        last = header;
        return entry;
    }

    CodeBlock *parameter(int index) { return new CodeBlock(*header->args->at(index)); }

    // The program as the studio flies it, after writing its sketch.
    FlightProgram program()
    {
        sketch = studio.sketch();
        return FlightPreview::programOf(
            start, studio.field->getFunctionHeaders(), studio.library().variables);
    }

    FlightRecord fly(const FlightLimits &limits = FlightLimits())
    {
        return FlightPreview::fly(program(), limits);
    }

    CodeBlock *header = nullptr;
    QString sketch; // as last written by program() or fly()
};
