// The project side of CodeSaver: writing and reading project files and the
// clipboard file, which shares their form.
#include "storage/codesaver.h"

#include "app/preferencesmanager.h"
#include "app/usermessages.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/documentoutline.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "storage/assumptionsjson.h"
#include "storage/blockjson.h"
#include "storage/jsonreader.h"
#include "storage/jsonwriter.h"
#include "storage/projectkeys.h"
#include "storage/projecttext.h"
#include "storage/safefile.h"
#include "storage/userfunctions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QVector>

CodeSaver::WriteHook CodeSaver::writeHook;

namespace {

// Large enough for the most blocks a reading takes (BlockJson::maxBlocksPerRead)
// in the indented form the studio writes, so every project it saves opens again;
// a larger file is not a project, and parsing it could take all the memory there is.
const qint64 maxProjectFileSize = 64 * 1024 * 1024;
// Where the paste reference starts: right of and below any real chain.
const QPoint pasteReferenceStart(100000, 100000);

void showMessage(const QString &title, const QString &text)
{
    UserMessages::show(UserMessages::Message::Kind::Information, title, text);
}

// What a failed write costs, in words for the user: the file on the disk is
// always the one from before.
enum class ProjectFileKind { Project, Clipboard };

// A failed save (missing folder, full disk) never costs the saved project. A
// project is the user's own file and may be a link to anywhere; the clipboard
// file lies in the build folder, where links leading out are not written through.
bool writeProjectFile(const QString &path, const QByteArray &document, ProjectFileKind kind)
{
    SafeWriteOptions options;
    options.followLinksAnywhere = kind == ProjectFileKind::Project;
    options.writeHook = CodeSaver::writeHook;
    QString errorText;
    if (writeFileSafelyWith(CodeSaver::projectFilePath(path), document, options, &errorText) ==
        SafeWriteFailure::None)
        return true;
    const QString outcome =
        kind == ProjectFileKind::Project
            ? QCoreApplication::translate("CodeSaver",
                                          "Проект не сохранён, файл на диске остался прежним.")
            : QCoreApplication::translate("CodeSaver", "Блоки не скопированы.");
    showMessage(QStringLiteral("json file open error"), errorText + QLatin1Char('\n') + outcome);
    return false;
}

void writeVariable(JsonWriter &writer, const Variable &variable)
{
    writer.beginObject();
    writer.key(ProjectKeys::variableColor);
    writer.value(variable.color.name());
    writer.key(ProjectKeys::variableName);
    writer.value(variable.name);
    writer.key(ProjectKeys::variableType);
    writer.value(static_cast<int>(variable.type));
    writer.endObject();
}

// How many blocks the chain from head has before one comes again: all of
// them, unless a damaged chain in memory runs in a circle, which must not be
// written forever. Floyd's walk finds the circle without a set of blocks.
int distinctChainLength(CodeBlock *head)
{
    CodeBlock *slow = head;
    CodeBlock *fast = head;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
        if (slow == fast)
            break;
    }
    int length = 0;
    if (!fast || !fast->next) {
        for (CodeBlock *block = head; block; block = block->next)
            ++length;
        return length;
    }
    // The circle starts where walkers from the head and from the meeting
    // point meet; the blocks before it and once around it are all there is.
    slow = head;
    while (slow != fast) {
        slow = slow->next;
        fast = fast->next;
        ++length;
    }
    CodeBlock *block = fast;
    do {
        block = block->next;
        ++length;
    } while (block != fast);
    return length;
}

// Writes the chain from head, stopping after limit blocks when limit > 0,
// and notes where it and its statements lie when there is an outline.
void writeChain(JsonWriter &writer, CodeBlock *head, int limit, DocumentOutline *outline)
{
    writer.beginArray();
    DocumentOutline::Chain chain;
    chain.open = writer.openedAt();
    int count = distinctChainLength(head);
    if (limit > 0)
        count = qMin(count, limit);
    const QPoint position = head->position;
    CodeBlock *block = head;
    if (outline)
        chain.firstStatement = outline->statementEnds.size();
    for (int i = 0; i < count; ++i, block = block->next) {
        BlockJson::writeBlock(writer, block, block == head ? &position : nullptr);
        if (outline)
            outline->statementEnds.append(writer.size());
    }
    writer.endArray();
    if (outline) {
        chain.close = writer.size() - 1;
        chain.statementCount = count;
        outline->chains.append(chain);
    }
}

// What stands before the chains: the function headers, found among the
// heads, and the opening of the heads array.
void writeDocumentHead(JsonWriter &writer, const QList<CodeBlock *> *heads)
{
    writer.beginObject();
    writer.key(ProjectKeys::commitHash);
    writer.value(PreferencesManager::commitHash);

    writer.key(ProjectKeys::functionHeaders);
    writer.beginArray();
    if (heads) {
        for (CodeBlock *head : qAsConst(*heads)) {
            if (head && head->type == FunctionHeaderBlock)
                BlockJson::writeBlock(writer, head);
        }
    }
    writer.endArray();

    writer.key(ProjectKeys::heads);
    writer.beginArray();
}

// What follows the heads array: the sensor values, the versions, the
// palette's functions and the variables.
void writeDocumentTail(JsonWriter &writer,
                       const QList<CodeBlock *> *heads,
                       const QList<Variable *> *variables,
                       const QList<CodeBlock *> *userFunctions,
                       const FlightAssumptions *assumptions)
{
    if (assumptions)
        AssumptionsJson::write(writer, *assumptions);

    writer.key(ProjectKeys::studioVersion);
    writer.value(PreferencesManager::studioVersion);

    if (userFunctions &&
        !UserFunctions::followDefinitions(heads ? *heads : QList<CodeBlock *>(), *userFunctions)) {
        writer.key(ProjectKeys::userFunctions);
        UserFunctions::write(writer, *userFunctions);
    }

    writer.key(ProjectKeys::variables);
    writer.beginArray();
    if (variables) {
        for (const Variable *variable : qAsConst(*variables)) {
            if (variable)
                writeVariable(writer, *variable);
        }
    }
    writer.endArray();
    writer.endObject();
}

// The indented JSON QJsonDocument would make of the project, written directly:
// members in the sorted order a QJsonObject keeps, so the function headers,
// found while the chains are written there, come first here.
QByteArray projectDocument(QList<CodeBlock *> *heads,
                           QList<int> *counts,
                           QList<Variable *> *variables,
                           const QList<CodeBlock *> *userFunctions = nullptr,
                           DocumentOutline *outline = nullptr,
                           QByteArray document = QByteArray(),
                           const FlightAssumptions *assumptions = nullptr)
{
    if (outline)
        outline->clear();
    // Emptied keeping its room (which reserve() asks to keep): pages written
    // once are not faulted in again.
    document.resize(0);
    // About 400 bytes a block in the indented form: room for most saves, or
    // for a little more than the last document, which the next one is like.
    static int lastSize = 0;
    document.reserve(qMax(64 * 1024, lastSize + lastSize / 8));
    JsonWriter writer(document);
    writeDocumentHead(writer, heads);
    if (outline)
        outline->headsOpen = writer.openedAt();
    if (heads) {
        for (int i = 0; i < heads->size(); ++i) {
            CodeBlock *head = heads->at(i);
            if (head)
                writeChain(writer, head, counts ? counts->value(i, 0) : 0, outline);
        }
    }
    writer.endArray();
    if (outline)
        outline->headsEnd = writer.size();
    writeDocumentTail(writer, heads, variables, userFunctions, assumptions);
    lastSize = document.size();
    return document;
}

// Names listed in a message: enough to find them, never a screenful.
const int maxNamesListed = 10;

QString listedNames(const QStringList &names)
{
    QStringList shown = names.mid(0, maxNamesListed);
    for (QString &name : shown)
        name = QLatin1Char('"') + name.left(40).simplified() + QLatin1Char('"'); // one line each
    QString text = shown.join(QLatin1String(", "));
    if (names.size() > maxNamesListed)
        text += QCoreApplication::translate("CodeSaver", " и ещё %1")
                    .arg(names.size() - maxNamesListed);
    return text;
}

} // namespace

CodeSaver::ProjectParts CodeSaver::projectParts(const JsonView &root)
{
    const QLatin1String names[] = {ProjectKeys::heads,
                                   ProjectKeys::variables,
                                   ProjectKeys::functionHeaders,
                                   ProjectKeys::sensorAssumptions,
                                   ProjectKeys::userFunctions};
    JsonView found[5];
    root.findMembers(names, 5, found);
    return {found[0], found[1], found[2], found[3], found[4]};
}

QString CodeSaver::projectFilePath(const QString &path)
{
    if (QFileInfo(path).completeSuffix() == PreferencesManager::fileExtension)
        return path;
    return path + QLatin1Char('.') + PreferencesManager::fileExtension;
}

bool CodeSaver::saveListParts(QList<CodeBlock *> *heads,
                              QList<int> *counts,
                              QList<Variable *> *variables,
                              QString path)
{
    // With counts these are the clipboard's runs; without, a whole program.
    const ProjectFileKind kind = counts ? ProjectFileKind::Clipboard : ProjectFileKind::Project;
    return writeProjectFile(path, projectDocument(heads, counts, variables), kind);
}

bool CodeSaver::save(QList<CodeBlock *> *heads, QList<Variable *> *variables, QString path)
{
    return saveListParts(heads, nullptr, variables, path);
}

QByteArray CodeSaver::projectBytes(CodeField *field, DocumentOutline *outline, QByteArray reuse)
{
    BlocksLibrary *library = field->library;
    QList<Variable *> *variables = library ? &library->variables : nullptr;
    const QList<CodeBlock *> *userFunctions =
        library ? &library->tabBlocks[BlocksLibrary::userBlocksTabIndex] : nullptr;
    return projectDocument(field->codeBlocks,
                           nullptr,
                           variables,
                           userFunctions,
                           outline,
                           std::move(reuse),
                           &field->flightAssumptions);
}

QByteArray CodeSaver::projectHeadBytes(CodeField *field)
{
    QByteArray head;
    JsonWriter writer(head);
    writeDocumentHead(writer, field->codeBlocks);
    return head;
}

QByteArray CodeSaver::projectTailBytes(CodeField *field)
{
    BlocksLibrary *library = field->library;
    QByteArray tail;
    // Inside the project object, after the heads array.
    JsonWriter writer(tail, 1, false);
    writeDocumentTail(writer,
                      field->codeBlocks,
                      library ? &library->variables : nullptr,
                      library ? &library->tabBlocks[BlocksLibrary::userBlocksTabIndex] : nullptr,
                      &field->flightAssumptions);
    return tail;
}

bool CodeSaver::saveCodeAs(CodeField *field, QString path)
{
    return writeProjectFile(path, projectBytes(field), ProjectFileKind::Project);
}

bool CodeSaver::saveCode(CodeField *field, QString path)
{
    return saveCodeAs(field, path);
}

bool CodeSaver::saveProjectBytes(const QByteArray &document, QString path)
{
    return writeProjectFile(path, document, ProjectFileKind::Project);
}

bool CodeSaver::load(CodeField *field,
                     QList<CodeBlock *> *heads,
                     QString path,
                     const QPoint *pastePoint)
{
    startReading();
    ProjectText text;
    if (!text.read(path, maxProjectFileSize, ProjectText::Source::Copy))
        return false;
    // A file that is not a JSON object reads as an empty project.
    const JsonDocument document(text.data(), text.size());
    const ProjectParts parts = projectParts(document.root());
    BlocksLibrary::RedrawBatch batch(field ? field->library : nullptr);
    ProgramRead program = readProgram(parts, pastePoint);
    addProgram(field, heads, program);
    return true;
}

bool CodeSaver::load(CodeField *field, QList<CodeBlock *> *heads, QString path, QPoint pastePoint)
{
    return load(field, heads, path, &pastePoint);
}

bool CodeSaver::loadCode(CodeField *field, QString path)
{
    // Everything is read before the current program is touched: a file that
    // cannot be read must not cost the user the program on the canvas. A
    // mapped file that another program cut short or wrote anew meanwhile is
    // read again, from a copy.
    for (const auto source : {ProjectText::Source::MapLarge, ProjectText::Source::Copy}) {
        startReading();
        ProjectText text;
        const bool read = text.read(path, maxProjectFileSize, source);
        // An unread file leaves an empty text, which is no document.
        const JsonDocument document(text.data(), read ? text.size() : 0);
        const ProjectParts parts = projectParts(document.root());
        if (text.wasResized())
            continue;
        // Any JSON object is no project: another program's settings file must
        // not clear the canvas and become the file the next save writes over.
        if (parts.heads.isUndefined()) {
            reportUnreadable(path, read ? &text : nullptr);
            return false;
        }
        ProgramRead program = readProgram(parts, nullptr);
        if (text.wasResized()) {
            program.discard();
            continue;
        }
        replaceProgram(field, program);
        field->flightAssumptions = AssumptionsJson::read(parts.sensorAssumptions);
        if (lastReadWasCut())
            reportReadLosses(path);
        else if (lastReadWasMended())
            reportReadMends(path);
        return true;
    }
    return false; // not reached: a copy is never cut
}

void CodeSaver::reportUnreadable(const QString &path, const ProjectText *text) const
{
    // Qt's parser names what is wrong with the text.
    QJsonParseError parseError{};
    if (text)
        QJsonDocument::fromJson(QByteArray::fromRawData(text->data(), int(text->size())),
                                &parseError);
    qWarning().noquote() << "Not a project file:" << path << parseError.errorString();
    showMessage(QCoreApplication::translate("CodeSaver", "Ошибка открытия проекта"),
                QCoreApplication::translate("CodeSaver",
                                            "Файл не удалось прочитать, или это не файл проекта. "
                                            "Текущая программа не изменена.") +
                    QLatin1Char('\n') + path);
}

bool CodeSaver::restoreProject(CodeField *field, const QByteArray &bytes)
{
    const JsonDocument document(bytes.constData(), bytes.size());
    const JsonView root = document.root();
    if (!root.isObject())
        return false;
    startReading();
    const ProjectParts parts = projectParts(root);
    ProgramRead program = readProgram(parts, nullptr);
    replaceProgram(field, program);
    field->flightAssumptions = AssumptionsJson::read(parts.sensorAssumptions);
    return true;
}

void CodeSaver::ProgramRead::discard()
{
    for (CodeBlock *head : qAsConst(heads))
        CodeBlock::deleteChain(head);
    for (CodeBlock *header : qAsConst(functionHeaders))
        CodeBlock::deleteTree(header);
    for (CodeBlock *header : qAsConst(userFunctions))
        CodeBlock::deleteTree(header);
    heads.clear();
    functionHeaders.clear();
    userFunctions.clear();
    variables.clear();
}

CodeSaver::ProgramRead CodeSaver::readProgram(const ProjectParts &parts, const QPoint *pastePoint)
{
    ProgramRead program;
    parseCodeBlocks(&program.heads, parts.heads, pastePoint);
    program.variables = readVariables(parts.variables);
    program.functionHeaders = readFunctionHeaders(parts.functionHeaders);
    program.userFunctionsGiven = parts.userFunctions.isArray();
    program.userFunctions = readFunctionHeaders(parts.userFunctions);
    return program;
}

void CodeSaver::replaceProgram(CodeField *field, ProgramRead &program)
{
    BlocksLibrary::RedrawBatch batch(field->library);
    field->resetState();
    field->clearCodeBlocks();
    if (field->library) {
        field->library->removeAllVariables();
        field->library->clearUserFunctionsTab();
    }
    addProgram(field, field->codeBlocks, program);
}

void CodeSaver::addProgram(CodeField *field, QList<CodeBlock *> *heads, ProgramRead &program)
{
    if (heads)
        heads->append(program.heads);
    else
        program.discard();
    program.heads.clear();
    BlocksLibrary *library = field ? field->library : nullptr;
    if (library) {
        QVector<BlocksLibrary::NewVariable> toAdd;
        toAdd.reserve(program.variables.size());
        for (const ProgramRead::VariableRead &variable : qAsConst(program.variables))
            toAdd.append({variable.name, variable.type, variable.color});
        // Refused names are told once, after the reading, not in a box each.
        refusedVariables += library->addVariables(toAdd);
        // The palette's own list, where the document has one, is the whole
        // My blocks tab, in its order; the definitions alone would leave out
        // the functions not placed yet.
        addFunctionHeaders(
            library, program.userFunctionsGiven ? program.userFunctions : program.functionHeaders);
    }
    program.discard();
}

bool CodeSaver::parseCodeBlocks(QList<CodeBlock *> *heads,
                                const JsonView &chains,
                                const QPoint *pastePoint)
{
    if (!heads)
        return true;
    BlockJson::reserveStoredIds(chains);
    BlockJson::ReadBudget budget;
    QPoint reference = pasteReferenceStart;
    int addedHeads = 0;

    for (JsonView chain = chains.firstElement(); !chain.isUndefined();
         chain = chain.nextElement()) {
        if (budget.blocksLeft <= 0) {
            qDebug().noquote() << "EXCEPTION: project holds too many blocks, the rest is left out";
            budget.losses.blocksCut = true;
            break;
        }
        CodeBlock *head = readChain(chain, budget);
        if (!head)
            continue;
        heads->append(head);
        ++addedHeads;
        if (pastePoint && head->position.x() < reference.x() &&
            head->position.y() < reference.y()) {
            reference = head->position;
        }
    }

    readLosses |= budget.losses;
    if (pastePoint) {
        // Only the chains added here move, never heads that were there before.
        for (int i = heads->size() - addedHeads; i < heads->size(); ++i) {
            CodeBlock *head = heads->at(i);
            head->position = head->position - reference + *pastePoint;
        }
    }
    return true;
}

CodeBlock *CodeSaver::readChain(const JsonView &chain, BlockJson::ReadBudget &budget)
{
    if (!chain.isArray())
        return nullptr;
    CodeBlock *head = nullptr;
    CodeBlock *previous = nullptr;
    for (JsonView blockValue = chain.firstElement(); !blockValue.isUndefined();
         blockValue = blockValue.nextElement()) {
        if (!blockValue.isObject())
            continue;
        if (budget.blocksLeft <= 0) {
            budget.losses.blocksCut = true;
            break;
        }
        auto *block = new CodeBlock();
        BlockJson::readBlock(block, blockValue, budget);
        if (isBarType(block->type) && !previous) {
            // A chain never starts with a bar; one that does could be
            // neither grabbed nor deleted on the canvas.
            qDebug().noquote() << "EXCEPTION: chain starting with an else or end bar, bar left out";
            CodeBlock::deleteTree(block);
            continue;
        }
        if (previous)
            block->linkAfter(previous, block);
        else
            head = block;
        previous = block;
    }
    CodeBlock::matchBars(head);
    return head;
}

QVector<CodeSaver::ProgramRead::VariableRead> CodeSaver::readVariables(const JsonView &variables)
{
    QVector<ProgramRead::VariableRead> read;
    const QLatin1String names[] = {
        ProjectKeys::variableType, ProjectKeys::variableName, ProjectKeys::variableColor};
    for (JsonView value = variables.firstElement(); !value.isUndefined();
         value = value.nextElement()) {
        if (!value.isObject())
            continue;
        if (read.size() >= BlockJson::maxVariablesPerRead) {
            readLosses.variablesCut = true;
            break;
        }
        JsonView members[3];
        value.findMembers(names, 3, members);
        const double typeNumber = members[0].toDouble(0);
        // Only whole numbers in the type table's neighbourhood are types; the
        // library rejects the ones it has no tab for.
        const int type = (typeNumber >= -1 && typeNumber < SlotType::Count)
                             ? static_cast<int>(typeNumber)
                             : SlotType::None;
        read.append({members[1].toString(), type, QColor(members[2].toString())});
    }
    return read;
}

QList<CodeBlock *> CodeSaver::readFunctionHeaders(const JsonView &headers)
{
    QList<CodeBlock *> read;
    BlockJson::ReadBudget budget;
    for (JsonView value = headers.firstElement(); !value.isUndefined();
         value = value.nextElement()) {
        if (!value.isObject())
            continue;
        if (budget.blocksLeft <= 0) {
            budget.losses.blocksCut = true;
            break;
        }
        auto *header = new CodeBlock();
        BlockJson::readBlock(header, value, budget);
        read.append(header);
    }
    readLosses |= budget.losses;
    return read;
}

// Each header read becomes its call block on the My blocks tab, unless the
// tab has one with its name and parameters, or with its code (полёт and
// poljot are one function in the sketch); the headers themselves go. The
// names are hashed: a file may hold thousands of headers.
void CodeSaver::addFunctionHeaders(BlocksLibrary *library, QList<CodeBlock *> &headers)
{
    QSet<QString> headerKeys;
    QSet<QString> codeCalls;
    for (const CodeBlock *entry : qAsConst(library->tabBlocks[BlocksLibrary::userBlocksTabIndex])) {
        headerKeys.insert(BlocksLibrary::functionHeaderKey(entry->signature));
        codeCalls.insert(entry->codeCall);
    }
    for (CodeBlock *header : qAsConst(headers)) {
        // A header whose name or parameters the function controls would not
        // make is no function of the studio's.
        if (BlockCatalogue::functionCodeCall(*header).isNull()) {
            ++refusedFunctions;
            CodeBlock::deleteTree(header);
            continue;
        }
        QList<QString> paramNames;
        for (int i = 0; i < header->getArgsCount(); ++i) {
            const CodeBlock *param = header->args->at(i);
            paramNames.append(param->labels.isEmpty() ? QString() : param->labels.constFirst());
        }
        const QString key = BlocksLibrary::functionHeaderKey(header->signature);
        if (!headerKeys.contains(key) && !codeCalls.contains(header->codeCall)) {
            CodeBlock *call = library->addBlock(CallBlock,
                                                header->signature,
                                                header->codeCall,
                                                BlocksLibrary::userBlocksTabIndex,
                                                header->theme->getBodyColor());
            if (call)
                call->addParamsNames(&paramNames);
            headerKeys.insert(key);
            codeCalls.insert(header->codeCall);
        }
        CodeBlock::deleteTree(header);
    }
    headers.clear();
    // Laid out for the new My blocks tab; whoever reads a project shows the
    // studio afterwards, and a frame here would generate and show the sketch
    // of a program half read.
    library->redraw();
}

void CodeSaver::startReading()
{
    readLosses = BlockJson::ReadLosses();
    refusedVariables.clear();
    refusedFunctions = 0;
}

bool CodeSaver::lastReadWasMended() const
{
    return readLosses.anyMended() || !refusedVariables.isEmpty() || refusedFunctions > 0;
}

QStringList CodeSaver::mendLines() const
{
    QStringList lines;
    if (readLosses.codeCallsMended > 0) {
        lines << QCoreApplication::translate(
            "CodeSaver", "— код блоков взят из каталога студии, а не из файла;");
    }
    if (readLosses.slotTextsRefused > 0) {
        lines << QCoreApplication::translate("CodeSaver",
                                             "— недопустимый текст в полях блоков убран;");
    }
    if (readLosses.namesRefused > 0) {
        lines << QCoreApplication::translate("CodeSaver",
                                             "— недопустимые имена блоков не попадут в скетч;");
    }
    if (refusedFunctions > 0) {
        lines << QCoreApplication::translate("CodeSaver",
                                             "— функции с недопустимым именем не добавлены;");
    }
    if (!refusedVariables.isEmpty()) {
        lines << QCoreApplication::translate(
                     "CodeSaver", "— переменные не добавлены (имя занято или недопустимо): %1;")
                     .arg(listedNames(refusedVariables));
    }
    return lines;
}

void CodeSaver::reportReadMends(const QString &path) const
{
    showMessage(QCoreApplication::translate("CodeSaver", "Проект открыт с исправлениями"),
                QCoreApplication::translate(
                    "CodeSaver", "Файл %1 содержит то, чего студия не записывает. При чтении:")
                        .arg(path) +
                    QLatin1Char('\n') + mendLines().join(QLatin1Char('\n')));
}

bool CodeSaver::lastReadWasCut() const
{
    return readLosses.any();
}

void CodeSaver::reportReadLosses(const QString &path) const
{
    QStringList lost;
    if (readLosses.blocksCut) {
        lost << QCoreApplication::translate("CodeSaver", "— блоки сверх %1 не прочитаны;")
                    .arg(BlockJson::maxBlocksPerRead);
    }
    if (readLosses.nestingCut) {
        lost << QCoreApplication::translate("CodeSaver",
                                            "— блоки, вложенные глубже %1 уровней, не прочитаны;")
                    .arg(BlockJson::maxArgsNesting);
    }
    if (readLosses.textCut)
        lost << QCoreApplication::translate("CodeSaver", "— слишком длинные тексты обрезаны;");
    if (readLosses.variablesCut) {
        lost << QCoreApplication::translate("CodeSaver", "— переменные сверх %1 не прочитаны;")
                    .arg(BlockJson::maxVariablesPerRead);
    }
    // What was put right is told in the same message.
    lost << mendLines();
    showMessage(
        QCoreApplication::translate("CodeSaver", "Проект открыт не полностью"),
        QCoreApplication::translate("CodeSaver", "Часть программы из файла %1 не прочитана:")
                .arg(path) +
            QLatin1Char('\n') + lost.join(QLatin1Char('\n')) + QLatin1Char('\n') +
            QCoreApplication::translate("CodeSaver",
                                        "Чтобы не записать её поверх файла, сохранение "
                                        "спросит новое имя файла."));
}
