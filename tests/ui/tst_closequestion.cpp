// The close question in the real window: it comes exactly when closing would
// lose work, whatever the user did before, and a close without it loses none.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/arglineedit.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/wholefile.h"
#include "support/windowdriver.h"
#include "ui/saveloadpanel.h"
#include "ui/ui_manager.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Qt Test runs init() and cleanup() around each data row, so a row starts with its own folder and
// a window opened by the test body. A row is a list of step names which perform() turns into mouse
// and key events before a single close is judged.
class tst_CloseQuestion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void asksOnlyAboutUnsavedWork_data();
    void asksOnlyAboutUnsavedWork();

private:
    // Carries out one step of a row; false when it could not be done.
    [[nodiscard]] bool perform(const QString &step);
    // Dereferences window, so it works only after reopen() has filled it; init() leaves it empty.
    UI_Manager *ui() const { return window->uiManager; }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_CloseQuestion::init()
{
    windowdriver::startAfresh();
    // A new folder for each row keeps a file saved by one row from being there for the next.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void tst_CloseQuestion::cleanup()
{
    // The window goes first, while the folder its project lies in still exists.
    window.reset();
    dir.reset();
}

// Steps are matched by name, and an unknown name returns false, so a misspelt step fails its row
// instead of being passed over. Only undo and redo fall through to the wait at the end; the other
// steps return their own result.
bool tst_CloseQuestion::perform(const QString &step)
{
    MainWindow *w = window.get();
    if (step == QLatin1String("drag"))
        return windowdriver::dragForwardBlockBelowStart(w) != nullptr;
    if (step == QLatin1String("type")) {
        // The slot typed into belongs to the block right under Start, so this step needs a "drag"
        // before it and returns false without one.
        CodeBlock *start = ui()->codeField->getStartBlock();
        return start && start->next &&
               windowdriver::typeIntoSlot(w, start->next->getArgBlock(0), QStringLiteral("70"));
    }
    if (step == QLatin1String("paletteClick")) {
        // Pressed and released in place: nothing reaches the canvas.
        CodeBlock *entry =
            windowdriver::paletteEntry(w, 0, QString::fromUtf8(windowdriver::forwardSignature()));
        if (entry == nullptr)
            return false;
        windowdriver::click(w, entry->position + QPoint(8, entry->size.height() / 2));
        return true;
    }
    if (step == QLatin1String("saveWhileTyping")) {
        // Ctrl+S with the slot field still open, then the edit ends.
        CodeBlock *start = ui()->codeField->getStartBlock();
        CodeBlock *slot = start && start->next ? start->next->getArgBlock(0) : nullptr;
        if (slot == nullptr)
            return false;
        windowdriver::click(w, windowdriver::canvasToWindow(w, slot->position + QPoint(4, 4)));
        ArgLineEdit *edit = &ui()->codeRenderer->argLineEdit;
        if (!edit->isVisible())
            return false;
        QTest::keyClicks(edit, QStringLiteral("45"));
        const QString project = ui()->saveLoadPanel()->projectPath;
        const QByteArray before = readWholeFile(project);
        // The key goes to the field and not to the window, because the field is open and has the
        // keyboard at that moment.
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
        // The dragged block and the typed 45 are not in the file yet, so a save that worked must
        // change its bytes. Equal bytes mean the shortcut did not get through the field.
        if (readWholeFile(project) == before)
            return false;
        windowdriver::click(w, windowdriver::canvasToWindow(w, QPoint(400, 420)));
        return !edit->isVisible() && ui()->isProjectLoaded();
    }
    if (step == QLatin1String("save")) {
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // In a new studio this turns true only once the save has given the program a file, whose
        // name comes from the dialog hook.
        return ui()->isProjectLoaded();
    }
    if (step == QLatin1String("undo"))
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    else if (step == QLatin1String("redo"))
        QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    else
        return false;
    // Let the history's record after the key release run.
    QTest::qWait(0);
    return true;
}

void tst_CloseQuestion::asksOnlyAboutUnsavedWork_data()
{
    QTest::addColumn<bool>("openProject"); // else a new studio
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("asked");

    // Nothing to save.
    QTest::newRow("untouched new studio, the Start block alone") << false << QStringList() << false;
    QTest::newRow("project opened and left as it is") << true << QStringList() << false;
    QTest::newRow("palette entry clicked in place")
        << false << QStringList{"paletteClick"} << false;
    QTest::newRow("change undone back to the new studio")
        << false << QStringList{"drag", "undo"} << false;
    QTest::newRow("change undone back to the opened project")
        << true << QStringList{"drag", "undo"} << false;
    // Saving makes the program unmodified, as undoing back to it does.
    QTest::newRow("project changed and saved with Ctrl+S")
        << true << QStringList{"drag", "type", "save"} << false;
    QTest::newRow("new studio changed and saved under a name")
        << false << QStringList{"drag", "save"} << false;
    // Undo leaves the saved program and redo returns to it, so the answer must come from comparing
    // with the saved state, not from whether anything was done since the save.
    QTest::newRow("saved, undone, redone back to the saved program")
        << true << QStringList{"drag", "save", "undo", "redo"} << false;

    // Work that closing would lose.
    QTest::newRow("new studio with a block dragged in") << false << QStringList{"drag"} << true;
    QTest::newRow("opened project with a block dragged in") << true << QStringList{"drag"} << true;
    QTest::newRow("saved, then changed again")
        << true << QStringList{"drag", "save", "type"} << true;
    QTest::newRow("saved, then undone past the save")
        << true << QStringList{"drag", "save", "undo"} << true;
    QTest::newRow("saved while typing in a slot, then undone")
        << true << QStringList{"drag", "saveWhileTyping", "undo"} << true;
    // The first save holds the dragged block, the undo removes it, and the second save stores the
    // program without it. Redo brings the block back, so the program differs from the file again
    // although it equals what was saved first.
    QTest::newRow("undone past the save, then saved, then redone")
        << true << QStringList{"drag", "save", "undo", "save", "redo"} << true;
}

void tst_CloseQuestion::asksOnlyAboutUnsavedWork()
{
    QFETCH(bool, openProject);
    QFETCH(QStringList, steps);
    QFETCH(bool, asked);

    // For a new studio the path names a file that does not exist yet; it is only the answer for
    // the save dialog.
    const QString project = openProject ? windowdriver::copyOfWorkedExample(dir->path())
                                        : dir->filePath(QStringLiteral("flight.kvsp"));
    windowdriver::reopen(window, openProject ? project : QString());
    QCOMPARE(ui()->isProjectLoaded(), openProject);
    // Any file dialog of the panel is answered with the same path, so no real dialog opens and
    // holds up the run.
    ui()->saveLoadPanel()->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            return project;
        };
    for (const QString &step : steps)
        QVERIFY2(perform(step), qPrintable(step));

    // Created after the steps, so that it records what the close brings up. Cancel keeps the
    // window open, which makes an asked question visible in the results below: one question,
    // close() false, window still shown. Without a question they are zero, true and hidden.
    RecordingMessageSink user(UserMessages::Answer::Cancel);
    const bool closed = window->close();
    QCOMPARE(user.questions.size(), asked ? 1 : 0);
    QCOMPARE(closed, !asked);
    QCOMPARE(window->isVisible(), asked);
    QVERIFY(user.messages.isEmpty());
    // Leaving without the question loses nothing: the file holds the program.
    if (!asked && ui()->isProjectLoaded())
        QCOMPARE(readWholeFile(project), CodeSaver::projectBytes(ui()->codeField));
}

QTEST_MAIN(tst_CloseQuestion)
#include "tst_closequestion.moc"
