#pragma once

#include "storage/blockjson.h"
#include "storage/jsonreader.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class BlocksLibrary;
class CodeBlock;
class CodeField;
class ProjectText;
struct DocumentOutline;
class QSaveFile;
struct Variable;

// Writes the sketch file into the build folder and, with its project side,
// the project files. One instance lives as long as the workspace.
class CodeSaver
{
public:
    // The folder is used as a plain prefix of the sketch path, so it ends with "/".
    CodeSaver(QString sketchFolder, QString sketchName)
        : sketchFolder(sketchFolder), sketchName(sketchName)
    {}

    // Writes folder + name + ".ino" with the UTF-8 text of the sketch. An empty
    // folder or name keeps the stored one; a non-empty one replaces it.
    // Returns false, after telling the user, when the file cannot be written.
    bool saveInoCode(const QString &code, QString folder, QString name);

    QString getSketchFolder() const { return sketchFolder; }
    QString getSketchName() const { return sketchName; }

    // Project files, and the clipboard file that has the same form. Chains are
    // written flat from their heads; counts, when given, limit chain i to its
    // first counts[i] blocks (0: the whole chain). Returns false, after telling
    // the user, when the file cannot be written; the previous file then stays
    // as it was.
    bool saveListParts(QList<CodeBlock *> *heads,
                       QList<int> *counts,
                       QList<Variable *> *variables,
                       QString path);
    bool save(QList<CodeBlock *> *heads, QList<Variable *> *variables, QString path);
    bool saveCodeAs(CodeField *field, QString path);
    // The project file saveCodeAs would write for the field, byte for byte;
    // with an outline, also where its chains and statements lie. Written into
    // reuse when nothing else holds it.
    static QByteArray projectBytes(CodeField *field,
                                   DocumentOutline *outline = nullptr,
                                   QByteArray reuse = QByteArray());
    // The bytes of projectBytes' document before its first chain (up to the
    // heads array's bracket and the line break after it) and after the heads
    // array (from the byte after its closing bracket): with the chains
    // written as the document has them, the whole document.
    static QByteArray projectHeadBytes(CodeField *field);
    static QByteArray projectTailBytes(CodeField *field);
    bool saveCode(CodeField *field, QString path);
    // Writes a project document as projectBytes gave it; the result is that
    // of saveCodeAs.
    bool saveProjectBytes(const QByteArray &document, QString path);

    // Adds the chains, variables and functions of the file to the field; with a
    // paste point the added chains are moved so that the top-left one lands on
    // it. False when the file cannot be read.
    bool load(CodeField *field,
              QList<CodeBlock *> *heads,
              QString path,
              const QPoint *pastePoint = nullptr);
    bool load(CodeField *field, QList<CodeBlock *> *heads, QString path, QPoint pastePoint);
    // Opens a project in place of the current one. A file that cannot be read
    // or holds no JSON object is reported to the user and changes nothing:
    // the result is then false and the current program stays.
    bool loadCode(CodeField *field, QString path);
    // True when the last reading left part of the file out at its limits
    // (block count, nesting, text lengths); loadCode has told the user, and
    // the file must not be taken as the save target.
    bool lastReadWasCut() const;
    // True when the last reading put right what the file held instead of
    // taking it (a block's code, a slot text, a name, a variable or function
    // it refused); the user has been told once.
    bool lastReadWasMended() const;
    // Puts the program of a project document (as projectBytes gives it) in
    // place of the current one, as opening would, without telling the user;
    // false when the bytes hold no JSON object.
    bool restoreProject(CodeField *field, const QByteArray &bytes);
    // The chains of a project document's heads array, appended to heads.
    bool parseCodeBlocks(QList<CodeBlock *> *heads,
                         const JsonView &chains,
                         const QPoint *pastePoint = nullptr);

    // The path a project is written to: the project extension is appended
    // unless the file name's complete suffix is exactly that extension.
    static QString projectFilePath(const QString &path);

    // Writes the project document, or the sketch text, into the opened file;
    // false on failure. Null means QIODevice::write. Tests inject a writer
    // that fails part-way.
    using WriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;
    static WriteHook writeHook;

private:
    // The parts of a project document, found in one pass over its members.
    struct ProjectParts
    {
        JsonView heads;
        JsonView variables;
        JsonView functionHeaders;
        JsonView sensorAssumptions;
        JsonView userFunctions;
    };
    static ProjectParts projectParts(const JsonView &root);
    // A program read from a document, not yet in the studio: it is put there
    // only once all of it has been read.
    struct ProgramRead
    {
        struct VariableRead
        {
            QString name;
            int type;
            QColor color;
        };
        QList<CodeBlock *> heads;
        QVector<VariableRead> variables;
        QList<CodeBlock *> functionHeaders;
        // The My blocks entries in header form, when the document lists them.
        QList<CodeBlock *> userFunctions;
        bool userFunctionsGiven = false;
        // Deletes what was read and not taken.
        void discard();
    };
    ProgramRead readProgram(const ProjectParts &parts, const QPoint *pastePoint);
    QVector<ProgramRead::VariableRead> readVariables(const JsonView &variables);
    QList<CodeBlock *> readFunctionHeaders(const JsonView &headers);
    void addFunctionHeaders(BlocksLibrary *library, QList<CodeBlock *> &headers);
    void replaceProgram(CodeField *field, ProgramRead &program);
    // The blocks of one chain array, linked, bars matched to their openers;
    // null when it holds none.
    CodeBlock *readChain(const JsonView &chain, BlockJson::ReadBudget &budget);
    void addProgram(CodeField *field, QList<CodeBlock *> *heads, ProgramRead &program);
    void reportUnreadable(const QString &path, const ProjectText *text) const;
    void reportReadLosses(const QString &path) const;
    void reportReadMends(const QString &path) const;
    // The lines of a message that say what the last reading put right.
    QStringList mendLines() const;
    void startReading();

    QString sketchFolder;
    QString sketchName;
    BlockJson::ReadLosses readLosses;
    QStringList refusedVariables;
    int refusedFunctions = 0;
};
