// In the real window: the user's own functions and variables that are only
// on the palette (made, not placed yet) are part of the program. An undo or a
// redo gives the palette back exactly, whichever way it restores the program,
// and making one is unsaved work that a save keeps.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "blocks/variable.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "ui/ui_manager.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using windowdriver::canvasToWindow;

class tst_PaletteUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paletteOnlyEntriesSurviveUndoAndRedo_data();
    void paletteOnlyEntriesSurviveUndoAndRedo();
    void creatingAFunctionIsOneStep();
    void closingAsksAfterCreating_data();
    void closingAsksAfterCreating();
    void paletteOnlyFunctionIsSavedAndOpenedAgain();

private:
    void openWindow(const QString &projectPath = QString());
    UI_Manager *ui() const { return window->uiManager; }
    BlocksLibrary *library() const { return ui()->codeField->library; }
    void undo() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    void redo()
    {
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QByteArray projectBytes() const { return CodeSaver::projectBytes(ui()->codeField); }
    void typeInto(QLineEdit *edit, const QString &text);
    CodeBlock *createFunction(const QString &name, const QStringList &parameters);
    bool createVariable(const QString &name);
    CodeBlock *placeOnCanvas(CodeBlock *entry, QPoint canvasPoint);
    QStringList paletteState() const;
    QVector<quint32> userFunctionIds() const;

    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

void tst_PaletteUndo::init()
{
    EditHistory::checkUnwrittenRecords = true;
    windowdriver::startAfresh();
}

void tst_PaletteUndo::cleanup()
{
    window.reset();
}

void tst_PaletteUndo::openWindow(const QString &projectPath)
{
    windowdriver::reopen(window, projectPath);
    // Tall enough for the My blocks controls and the whole Math column.
    window->resize(900, 1000);
    QVERIFY(QTest::qWaitFor([this] { return window->height() == 1000; }));
}

void tst_PaletteUndo::typeInto(QLineEdit *edit, const QString &text)
{
    windowdriver::click(edit, QPoint(edit->width() / 2, edit->height() / 2));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key by key with the character as the event text, which carries Cyrillic letters too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Makes the function with the My blocks controls, a parameter of type int
// for each name; returns its palette entry, or null.
CodeBlock *tst_PaletteUndo::createFunction(const QString &name, const QStringList &parameters)
{
    BlocksLibrary *palette = library();
    windowdriver::click(window.get(),
                        windowdriver::tabCentre(window.get(), BlocksLibrary::userBlocksTabIndex));
    if (palette->selectedTab != BlocksLibrary::userBlocksTabIndex ||
        !palette->createFuncButton->isVisible()) {
        qWarning("createFunction: the My blocks controls are not shown");
        return nullptr;
    }
    for (const QString &parameter : parameters) {
        windowdriver::click(palette->addParamButton, palette->addParamButton->rect().center());
        typeInto(palette->paramNameEdits->first(), parameter);
    }
    typeInto(palette->funcNameEdit, name);
    windowdriver::click(palette->createFuncButton, palette->createFuncButton->rect().center());
    QString signature = QStringLiteral("void:") + name;
    for (int i = 0; i < parameters.size(); ++i)
        signature += QStringLiteral(" %int");
    return windowdriver::paletteEntry(window.get(), BlocksLibrary::userBlocksTabIndex, signature);
}

// Adds an int variable with the Math tab's controls.
bool tst_PaletteUndo::createVariable(const QString &name)
{
    BlocksLibrary *palette = library();
    windowdriver::click(window.get(),
                        windowdriver::tabCentre(window.get(), BlocksLibrary::mathTabIndex));
    if (!palette->varAddButton->isVisible())
        return false;
    palette->varTypeBox->setCurrentIndex(0);
    typeInto(palette->varNameEdit, name);
    windowdriver::click(palette->varAddButton, palette->varAddButton->rect().center());
    return palette->varNameCheckExist(name);
}

// Drags the entry of the tab shown onto empty canvas; returns the new head.
CodeBlock *tst_PaletteUndo::placeOnCanvas(CodeBlock *entry, QPoint canvasPoint)
{
    const int heads = ui()->codeField->codeBlocks->size();
    const QPoint grip(8, entry->size.height() / 2);
    const QPoint to = canvasToWindow(window.get(), canvasPoint);
    windowdriver::drag(window.get(),
                       {entry->position + grip, (entry->position + to) / 2, to + QPoint(1, 1), to});
    if (ui()->codeField->codeBlocks->size() != heads + 1)
        return nullptr;
    return ui()->codeField->codeBlocks->last();
}

// What the palette holds of the user's own: every My blocks entry with its
// code, colour and parameter names, and every variable with its type.
QStringList tst_PaletteUndo::paletteState() const
{
    QStringList state;
    for (const CodeBlock *entry : library()->tabBlocks[BlocksLibrary::userBlocksTabIndex]) {
        state << QStringLiteral("function %1 | %2 | %3 | %4")
                     .arg(entry->signature,
                          entry->codeCall,
                          entry->theme->getBodyColor().name(),
                          entry->paramsNames ? QStringList(*entry->paramsNames).join(',')
                                             : QString());
    }
    for (const Variable *variable : library()->variables)
        state << QStringLiteral("variable %1 | %2").arg(variable->name).arg(variable->type);
    return state;
}

QVector<quint32> tst_PaletteUndo::userFunctionIds() const
{
    QVector<quint32> ids;
    for (const CodeBlock *entry : library()->tabBlocks[BlocksLibrary::userBlocksTabIndex])
        ids << entry->id();
    return ids;
}

void tst_PaletteUndo::paletteOnlyEntriesSurviveUndoAndRedo_data()
{
    QTest::addColumn<QString>("paletteOnly"); // "function" q or "variable" скорость
    QTest::addColumn<QString>("change");      // "delete all" or "drag"
    QTest::addColumn<bool>("redoToo");
    // The program read anew makes new palette entries; a patch keeps them.
    QTest::addColumn<bool>("readAnew");
    QTest::newRow("function: Ctrl+A, Delete, Ctrl+Z reads the program anew")
        << "function"
        << "delete all" << false << true;
    QTest::newRow("function: and Ctrl+Shift+Z") << "function"
                                                << "delete all" << true << true;
    QTest::newRow("function: undoing a drag patches the program") << "function"
                                                                  << "drag" << true << false;
    QTest::newRow("variable: Ctrl+A, Delete, Ctrl+Z reads the program anew")
        << "variable"
        << "delete all" << true << true;
    QTest::newRow("variable: undoing a drag patches the program") << "variable"
                                                                  << "drag" << true << false;
}

void tst_PaletteUndo::paletteOnlyEntriesSurviveUndoAndRedo()
{
    QFETCH(QString, paletteOnly);
    QFETCH(QString, change);
    QFETCH(bool, redoToo);
    QFETCH(bool, readAnew);
    openWindow();
    QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    if (paletteOnly == QLatin1String("function"))
        QVERIFY(createFunction(QStringLiteral("q"), {QStringLiteral("a")}));
    else
        QVERIFY(createVariable(QStringLiteral("скорость")));
    CodeBlock *w = createFunction(QStringLiteral("w"), {});
    QVERIFY(w);
    QVERIFY(placeOnCanvas(w, QPoint(450, 320)));
    QCOMPARE(ui()->codeField->getFunctionHeaders().size(), 1);

    const QStringList palette = paletteState();
    QCOMPARE(palette.size(), 2); // w and the one only on the palette
    const QByteArray before = projectBytes();
    const QVector<quint32> ids = userFunctionIds();
    const int steps = ui()->history->count();

    if (change == QLatin1String("delete all")) {
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Delete);
        QVERIFY(ui()->codeField->codeBlocks->isEmpty());
    } else {
        windowdriver::click(window.get(), windowdriver::tabCentre(window.get(), 0));
        QVERIFY(windowdriver::dragForwardBlockBelowStart(window.get()));
    }
    QCOMPARE(ui()->history->count(), steps + 1);
    const QByteArray after = projectBytes();
    QCOMPARE(paletteState(), palette);

    undo();
    QCOMPARE(paletteState(), palette);
    QCOMPARE(projectBytes(), before);
    QCOMPARE(userFunctionIds() != ids, readAnew);
    if (redoToo) {
        redo();
        QCOMPARE(paletteState(), palette);
        QCOMPARE(projectBytes(), after);
        undo();
        QCOMPARE(paletteState(), palette);
        QCOMPARE(projectBytes(), before);
    }
}

void tst_PaletteUndo::creatingAFunctionIsOneStep()
{
    openWindow();
    const QStringList empty = paletteState();
    const int steps = ui()->history->count();
    QVERIFY(createFunction(QStringLiteral("полёт"), {QStringLiteral("высота")}));
    QCOMPARE(ui()->history->count(), steps + 1);
    const QStringList made = paletteState();
    QCOMPARE(made.size(), 1);

    undo();
    QCOMPARE(paletteState(), empty);
    redo();
    QCOMPARE(paletteState(), made);

    // A refused duplicate changes nothing and is no step.
    RecordingMessageSink user;
    QVERIFY(createFunction(QStringLiteral("полёт"), {QStringLiteral("высота")}));
    QCOMPARE(user.messages.size(), 1);
    QCOMPARE(ui()->history->count(), steps + 1);
    QCOMPARE(paletteState(), made);
}

void tst_PaletteUndo::closingAsksAfterCreating_data()
{
    QTest::addColumn<QString>("made");
    QTest::newRow("a function") << "function";
    QTest::newRow("a variable") << "variable";
}

void tst_PaletteUndo::closingAsksAfterCreating()
{
    QFETCH(QString, made);
    openWindow(windowdriver::copyOfWorkedExample(dir.path()));
    QVERIFY(ui()->isProjectLoaded());
    QVERIFY(!ui()->isCodeModified());
    if (made == QLatin1String("function"))
        QVERIFY(createFunction(QStringLiteral("q"), {}));
    else
        QVERIFY(createVariable(QStringLiteral("скорость")));
    QVERIFY(ui()->isCodeModified());

    RecordingMessageSink user(UserMessages::Answer::Cancel);
    QVERIFY(!window->close());
    QCOMPARE(user.questions.size(), 1);
    QVERIFY(window->isVisible());

    // Undone, the program is the one opened again: closing asks nothing.
    undo();
    QVERIFY(!ui()->isCodeModified());
    user.clear();
    QVERIFY(window->close());
    QVERIFY(user.questions.isEmpty());
}

void tst_PaletteUndo::paletteOnlyFunctionIsSavedAndOpenedAgain()
{
    const QString path = windowdriver::copyOfWorkedExample(dir.path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray opened = file.readAll();
    file.close();
    QVERIFY(!opened.contains("userFunctions"));
    openWindow(path);

    // A function placed on the canvas is written as before: its definition
    // gives the palette back, and the file has nothing new.
    CodeBlock *w = createFunction(QStringLiteral("w"), {QStringLiteral("a")});
    QVERIFY(w);
    QVERIFY(placeOnCanvas(w, QPoint(450, 320)));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!ui()->isCodeModified());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("userFunctions"));
    file.close();

    // One only on the palette is kept too.
    QVERIFY(createFunction(QStringLiteral("q"), {QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(ui()->isCodeModified());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!ui()->isCodeModified());
    const QStringList palette = paletteState();
    QCOMPARE(palette.size(), 2);

    openWindow(path);
    QVERIFY(ui()->isProjectLoaded());
    QVERIFY(!ui()->isCodeModified());
    QCOMPARE(paletteState(), palette);
    QCOMPARE(ui()->codeField->getFunctionHeaders().size(), 1);
}

QTEST_MAIN(tst_PaletteUndo)
#include "tst_paletteundo.moc"
