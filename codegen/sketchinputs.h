#pragma once

#include <QList>
#include <QString>
#include <QVector>

class CodeBlock;
struct Variable;

// Everything the generated sketch depends on, in a form cheap to take and to
// compare, so that a frame that changed none of it (a pan, a loose block
// dragged about) does not write the sketch again. Blocks count their own
// changes; the rest (which chains are the script and the functions, the
// variables, the board) is compared as it is.
class SketchInputs
{
public:
    SketchInputs() = default;
    SketchInputs(const CodeBlock *startBlock,
                 const QList<CodeBlock *> &functionHeaders,
                 const QList<Variable *> &variables,
                 const QString &boardMacroName);

    bool operator==(const SketchInputs &other) const;
    bool operator!=(const SketchInputs &other) const { return !(*this == other); }

private:
    struct VariableInputs
    {
        const Variable *variable = nullptr;
        int type = 0;
        QString name;
        QString latinName;
        bool operator==(const VariableInputs &other) const;
    };

    bool taken = false;
    quint64 blockChanges = 0;
    const CodeBlock *startBlock = nullptr;
    QList<CodeBlock *> functionHeaders;
    QVector<VariableInputs> variables;
    QString boardMacroName;
};
