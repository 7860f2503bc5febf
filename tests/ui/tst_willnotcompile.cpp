// Compile and Flash in the real window with a program that would not
// compile: the run panel lists the mistake on its block, marks the block and
// starts no build; mended, the same button builds.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "support/fakebuildscript.h"
#include "support/messagesink.h"
#include "support/windowdriver.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/runpanel.h"
#include "ui/ui_manager.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// In milliseconds. It only caps the wait for the build to end: the wait returns as soon as the
// signal arrives, so a passing run doesn't take this long.
const int runTimeout = 30000;

} // namespace

// Qt Test runs init and cleanup around each data row, so the compile and flash rows each get their
// own window and script folder.
class tst_WillNotCompile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptySlotIsListedAndNothingIsBuilt_data();
    void emptySlotIsListedAndNothingIsBuilt();

private:
    UI_Manager *ui() const { return window->uiManager; }
    // The button's centre is converted to window coordinates because the click is delivered to the
    // window, not to the button directly.
    void press(QPushButton *button)
    {
        windowdriver::click(window.get(), button->mapTo(window.get(), button->rect().center()));
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QTemporaryDir> scripts;
};

void tst_WillNotCompile::init()
{
    windowdriver::startAfresh();
    scripts.reset(new QTemporaryDir);
    QVERIFY(scripts->isValid());
    windowdriver::reopen(window);
}

void tst_WillNotCompile::cleanup()
{
    // The window goes before the folder its uploader points at. The compiler is a shared instance
    // that outlives the window, so its folder has to be cleared here or the next row would inherit
    // a deleted path.
    window.reset();
    ProgramCompiler::getInstance()->setScriptFolder(QString());
    scripts.reset();
}

void tst_WillNotCompile::emptySlotIsListedAndNothingIsBuilt_data()
{
    QTest::addColumn<bool>("compile"); // else flash
    QTest::newRow("compile") << true;
    QTest::newRow("flash") << false;
}

void tst_WillNotCompile::emptySlotIsListedAndNothingIsBuilt()
{
    QFETCH(bool, compile);
    CodeBlock *forward = windowdriver::dragForwardBlockBelowStart(window.get());
    QVERIFY(forward);
    // The uploader belongs to the window and the compiler is shared, so each is pointed at the
    // temporary folder separately.
    ui()->uploader->setScriptFolder(scripts->path());
    ProgramCompiler::getInstance()->setScriptFolder(scripts->path());
    RunPanel *run = ui()->runPanel();
    // An empty port list keeps the result independent of the devices plugged into the machine.
    run->portLister = [] { return QStringList(); };
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::RunIndex));
    QVERIFY(run->opened);
    // The stand-in build script leaves a mark in its folder when it runs.
    const QString ranMark = QDir(scripts->path()).filePath("ran");
    // The raw string keeps backslashes in the path literal for Python, and exit code 0 ends the
    // run as a success.
    QVERIFY(writeFakeScript(scripts->path(),
                            "open(" + QByteArray("r'") + ranMark.toUtf8() +
                                "', 'w').write('1')\nsys.exit(0)\n"));
    QPushButton *button = compile ? run->compileButton : run->uploadButton;
    // Both spies must exist before the first press, since a spy counts only what is emitted after
    // its creation.
    QSignalSpy starts(run, compile ? &RunPanel::compileStarted : &RunPanel::uploadStarted);
    QSignalSpy ends(run,
                    compile ? &RunPanel::compileFinishedSignal : &RunPanel::uploadFinishedSignal);
    RecordingMessageSink user(UserMessages::Answer::Yes);

    press(button);
    // A signal that must not come can't be waited for, so the event loop gets a fixed time in
    // which a wrongly started build would show up.
    QTest::qWait(300);
    QCOMPARE(starts.count(), 0);
    QCOMPARE(ends.count(), 0);
    QVERIFY(!QFile::exists(ranMark));
    // Flash asks nothing: there is nothing to fly.
    QVERIFY(user.questions.isEmpty());
    const QString listed = run->errorText->toPlainText();
    QVERIFY2(listed.contains(QStringLiteral("Не скомпилируется")), qPrintable(listed));
    QVERIFY2(listed.contains(QStringLiteral("«Вперед на … см»")), qPrintable(listed));
    QVERIFY2(listed.contains(QString::number(forward->getSourceCodeLine())), qPrintable(listed));
    // A visible widget can still be squeezed to no height by its layout, hence both checks.
    QVERIFY(run->errorText->isVisible() && run->errorText->height() > 0);
    QVERIFY(forward->getCodeError());

    // A number in the slot (the panel closed, so the canvas is in reach),
    // and the same button builds.
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::RunIndex));
    QVERIFY(!run->opened);
    QVERIFY(windowdriver::typeIntoSlot(window.get(), forward->getArgBlock(0), "50"));
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::RunIndex));
    QVERIFY(run->opened);
    press(button);
    // The spies were never cleared, so a count of one covers both presses: none from the first,
    // one from the second.
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, runTimeout);
    QCOMPARE(starts.count(), 1);
    QVERIFY(QFile::exists(ranMark));
    QVERIFY(!forward->getCodeError());
}

QTEST_MAIN(tst_WillNotCompile)
#include "tst_willnotcompile.moc"
