// The events reach the window through the window system path, as a user's do.
#define QTEST_QPA_MOUSE_HANDLING

#include "randomevents.h"

#include "app/mainwindow.h"
#include "blocks/codeblock.h"
#include "codegen/codegenerator.h"
#include "editor/arglineedit.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/codefield.h"
#include "editor/codefieldrenderer.h"
#include "history/edithistory.h"
#include "library/blockslibrary.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "support/programinvariant.h"
#include "support/windowdriver.h"
#include "support/workspacefixture.h"
#include "toolchain/programcompiler.h"
#include "toolchain/programuploader.h"
#include "ui/codebrowserpanel.h"
#include "ui/flightpreviewpanel.h"
#include "ui/runpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <iterator>
#include <random>

namespace RandomEvents {

// ---- Text form ----

namespace {

const struct
{
    const char *name;
    Qt::Key key;
} keyNames[] = {
    {"C", Qt::Key_C},
    {"V", Qt::Key_V},
    {"Z", Qt::Key_Z},
    {"Y", Qt::Key_Y},
    {"S", Qt::Key_S},
    {"A", Qt::Key_A},
    {"Delete", Qt::Key_Delete},
    {"Escape", Qt::Key_Escape},
    {"Return", Qt::Key_Return},
    {"Backspace", Qt::Key_Backspace},
    {"Tab", Qt::Key_Tab},
    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
    // The zoom keys: Ctrl+Equal zooms in, Ctrl+Minus out, Ctrl+0 back to 100 %.
    {"Equal", Qt::Key_Equal},
    {"Minus", Qt::Key_Minus},
    {"0", Qt::Key_0},
};

bool parseKey(const QString &text, Qt::Key *key, Qt::KeyboardModifiers *modifiers)
{
    QStringList parts = text.split(QLatin1Char('+'));
    const QString name = parts.takeLast();
    *modifiers = Qt::NoModifier;
    for (const QString &part : parts) {
        if (part == QLatin1String("Ctrl"))
            *modifiers |= Qt::ControlModifier;
        else if (part == QLatin1String("Shift"))
            *modifiers |= Qt::ShiftModifier;
        else
            return false;
    }
    for (const auto &entry : keyNames) {
        if (name == QLatin1String(entry.name)) {
            *key = entry.key;
            return true;
        }
    }
    return false;
}

} // namespace

QString toLine(const Event &event)
{
    const QString at = QStringLiteral(" %1 %2").arg(event.pos.x()).arg(event.pos.y());
    const QString button = event.rightButton ? QStringLiteral(" R") : QString();
    switch (event.kind) {
    case Event::Kind::Press:
        return QStringLiteral("press") + at + button;
    case Event::Kind::Release:
        return QStringLiteral("release") + at + button;
    case Event::Kind::Move:
        return QStringLiteral("move") + at;
    case Event::Kind::Wheel:
        return QStringLiteral("wheel") + at + QStringLiteral(" %1").arg(event.steps) +
               (event.ctrl ? QStringLiteral(" Ctrl") : QString());
    case Event::Kind::Key:
        return QStringLiteral("key ") + event.key;
    case Event::Kind::Type:
        return QStringLiteral("type ") + event.text;
    case Event::Kind::Stage:
        return QStringLiteral("stage ") + event.text;
    case Event::Kind::Answer:
        return QStringLiteral("answer %1").arg(event.choice);
    }
    return QString();
}

bool fromLine(const QString &line, Event *event, QString *error)
{
    const int space = line.indexOf(QLatin1Char(' '));
    const QString word = line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    const QStringList fields = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    *event = Event();
    auto point = [&](int count) {
        if (fields.size() < 2 || fields.size() > count)
            return false;
        bool xOk = false;
        bool yOk = false;
        event->pos = QPoint(fields.at(0).toInt(&xOk), fields.at(1).toInt(&yOk));
        return xOk && yOk;
    };
    if (word == QLatin1String("press") || word == QLatin1String("release")) {
        event->kind = word == QLatin1String("press") ? Event::Kind::Press : Event::Kind::Release;
        if (point(3)) {
            if (fields.size() == 2 || fields.at(2) == QLatin1String("L"))
                return true;
            event->rightButton = fields.at(2) == QLatin1String("R");
            if (event->rightButton)
                return true;
        }
    } else if (word == QLatin1String("move")) {
        event->kind = Event::Kind::Move;
        if (point(2))
            return true;
    } else if (word == QLatin1String("wheel")) {
        event->kind = Event::Kind::Wheel;
        bool ok = false;
        const bool ctrl = fields.size() == 4 && fields.at(3) == QLatin1String("Ctrl");
        if ((fields.size() == 3 || ctrl) && point(4)) {
            event->steps = fields.at(2).toInt(&ok);
            event->ctrl = ctrl;
            if (ok)
                return true;
        }
    } else if (word == QLatin1String("key")) {
        event->kind = Event::Kind::Key;
        event->key = rest.trimmed();
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        if (parseKey(event->key, &key, &modifiers))
            return true;
    } else if (word == QLatin1String("type")) {
        event->kind = Event::Kind::Type;
        event->text = rest;
        return true;
    } else if (word == QLatin1String("stage")) {
        event->kind = Event::Kind::Stage;
        event->text = rest;
        const QString what = fields.value(0);
        if (what == QLatin1String("marks") || what == QLatin1String("preview") ||
            what == QLatin1String("rewrite") ||
            (what == QLatin1String("search") && fields.size() > 1))
            return true;
    } else if (word == QLatin1String("answer")) {
        event->kind = Event::Kind::Answer;
        bool ok = false;
        event->choice = fields.size() == 1 ? fields.at(0).toInt(&ok) : -1;
        if (ok && event->choice >= 0)
            return true;
    }
    *error = QStringLiteral("not an event: \"%1\"").arg(line);
    return false;
}

QString toText(const Sequence &events, const QStringList &comments)
{
    QString text;
    for (const QString &comment : comments)
        text += QStringLiteral("# ") + comment + QLatin1Char('\n');
    for (const Event &event : events)
        text += toLine(event) + QLatin1Char('\n');
    return text;
}

bool fromText(const QString &text, Sequence *events, QString *error)
{
    events->clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Event event;
        if (!fromLine(line, &event, error)) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(*error);
            return false;
        }
        events->append(event);
    }
    return true;
}

bool readFile(const QString &path, Sequence *events, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return fromText(QString::fromUtf8(file.readAll()), events, error);
}

bool writeFile(const QString &path, const Sequence &events, const QStringList &comments)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(toText(events, comments).toUtf8()) >= 0 && file.flush();
}

// ---- The studio under test ----

namespace {

// The answers a question offers, in the order "answer N" counts them.
QVector<UserMessages::Answer> offeredAnswers(const UserMessages::Question &question)
{
    using UserMessages::Answer;
    switch (question.buttons) {
    case UserMessages::Question::Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case UserMessages::Question::Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    }
    return {Answer::Yes, Answer::No, Answer::Cancel};
}

// Answers a question with the choice the sequence gave for it, or else in
// turn yes, no, and cancel (or what closing the box answers), so that each
// path behind a question is taken now and then. Counts every box, so the
// driver sees which came while a button was held.
class AnsweringSink : public RecordingMessageSink
{
public:
    void show(const UserMessages::Message &message) override
    {
        ++boxes;
        if (qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS_TRACE"))
            qWarning("  message: %s", qPrintable(message.text.left(80)));
        RecordingMessageSink::show(message);
    }

    UserMessages::Answer ask(const UserMessages::Question &question) override
    {
        ++boxes;
        if (qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS_TRACE"))
            qWarning("  question: %s", qPrintable(question.text.left(80)));
        questions.append(question);
        if (givenChoice >= 0) {
            const QVector<UserMessages::Answer> offered = offeredAnswers(question);
            const int choice = givenChoice;
            givenChoice = -1;
            ++askedCount;
            return offered.at(choice % offered.size());
        }
        switch (askedCount++ % 3) {
        case 0:
            return UserMessages::Answer::Yes;
        case 1:
            return UserMessages::Answer::No;
        default:
            return question.buttons == UserMessages::Question::Buttons::YesNoCancel
                       ? UserMessages::Answer::Cancel
                       : question.escapeAnswer;
        }
    }

    int askedCount = 0;
    // The choice given by the last "answer" event, for the next question.
    int givenChoice = -1;
    int boxes = 0;
};

QSet<const CodeBlock *> blockSet(const QList<const CodeBlock *> &blocks)
{
    return QSet<const CodeBlock *>(blocks.begin(), blocks.end());
}

class Session
{
public:
    Session()
    {
        // A change the history's stamp missed stops the run at once.
        EditHistory::checkUnwrittenRecords = true;
        windowdriver::startAfresh();
        window.reset(new MainWindow(QString()));
        windowdriver::showWindow(window.get());
        window->resize(windowSize());
        for (int i = 0; i < 50 && window->size() != windowSize(); ++i)
            QApplication::processEvents();

        // A build or upload started by a stray click runs a script that does nothing.
        QFile script(scripts.filePath(QStringLiteral("run-platformio.py")));
        if (script.open(QIODevice::WriteOnly))
            script.write("import sys\nsys.exit(0)\n");
        script.close();
        ui()->uploader->setScriptFolder(scripts.path());
        ProgramCompiler::getInstance()->setScriptFolder(scripts.path());
        ui()->runPanel()->portLister = [] { return QStringList(); };

        // Saves go to two files in turn, every fourth save is cancelled;
        // opening takes one of them, or is cancelled, and every eighth
        // dialog opens a copy of a project that once crashed the studio.
        ui()->saveLoadPanel()->fileDialogHook = [this](SaveLoadPanel::FileDialogKind kind,
                                                       const QString &,
                                                       const QString &,
                                                       const QString &) {
            const int n = fileDialogs++;
            if (kind == SaveLoadPanel::FileDialogKind::Open && n % 8 == 7)
                return copyOfKnownProject();
            if (n % 4 == 3)
                return QString();
            const QString path =
                files.filePath(n % 2 ? QStringLiteral("a.kvsp") : QStringLiteral("b.kvsp"));
            if (kind == SaveLoadPanel::FileDialogKind::Open && !QFile::exists(path))
                return QString();
            return path;
        };

        // A modal dialog (the colour picker) is cancelled as soon as it shows,
        // and so is a context menu (a right click on a text field or a scroll
        // bar): both run an event loop of their own until they are closed.
        dialogCloser.setInterval(5);
        QObject::connect(&dialogCloser, &QTimer::timeout, [] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                menu->close();
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        dialogCloser.start();

        BlocksLibrary *library = ui()->codeField->library;
        for (int tab = 0; tab < BlocksLibrary::userBlocksTabIndex; ++tab) {
            QStringList signatures;
            for (const CodeBlock *entry : library->tabBlocks[tab])
                signatures << entry->signature;
            catalogue << signatures;
        }
    }

    ~Session()
    {
        dialogCloser.stop();
        releaseButtons();
        // Closing asks nothing: the window goes as a clean exit would.
        window.reset();
        ProgramCompiler::getInstance()->setScriptFolder(QString());
    }

    UI_Manager *ui() const { return window->uiManager; }
    bool buttonDown() const { return leftDown || rightDown; }

    void releaseButtons()
    {
        if (leftDown)
            release(Qt::LeftButton, lastPos);
        if (rightDown)
            release(Qt::RightButton, lastPos);
    }

    // The release goes to the window, or to the box that showed while the
    // button was held: a modal widget stands in for it, so the window, blocked
    // by it, gets nothing of the release, as when the user lets go over a box.
    void release(Qt::MouseButton button, QPoint pos)
    {
        bool &toBox = button == Qt::RightButton ? rightReleaseToBox : leftReleaseToBox;
        if (toBox) {
            QWidget box;
            box.setWindowModality(Qt::ApplicationModal);
            box.resize(160, 80);
            box.show();
            QTest::mouseRelease(window.get(), button, Qt::NoModifier, pos);
            box.close();
        } else {
            QTest::mouseRelease(window.get(), button, Qt::NoModifier, pos);
        }
        if (traced)
            qWarning("release %s%s | held %s",
                     button == Qt::RightButton ? "R" : "L",
                     toBox ? " to box" : "",
                     ui()->codeField->catchedBlock
                         ? qPrintable(ui()->codeField->catchedBlock->signature)
                         : "nothing");
        toBox = false;
        (button == Qt::RightButton ? rightDown : leftDown) = false;
    }

    static const char *classNameOf(const QWidget *widget)
    {
        return widget ? widget->metaObject()->className() : "none";
    }

    static bool isZoom(const Event &event)
    {
        return (event.kind == Event::Kind::Wheel && event.ctrl) ||
               (event.kind == Event::Kind::Key &&
                (event.key == QLatin1String("Ctrl+Equal") ||
                 event.key == QLatin1String("Ctrl+Minus") || event.key == QLatin1String("Ctrl+0")));
    }

    QWidget *keyTarget() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == window.get() || window->isAncestorOf(focus)))
            return focus;
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return window.get();
    }

    void play(const Event &event)
    {
        const Qt::MouseButton button = event.rightButton ? Qt::RightButton : Qt::LeftButton;
        bool &down = event.rightButton ? rightDown : leftDown;
        int boxesBefore = sink.boxes;
        // Zooming alone leaves the program as it is; with a slot edit open
        // it ends the edit, which may change it.
        const bool zoomAlone = isZoom(event) && !buttonDown() && !ui()->codeField->editedSlot;
        const QByteArray beforeZoom =
            zoomAlone ? CodeSaver::projectBytes(ui()->codeField) : QByteArray();
        switch (event.kind) {
        case Event::Kind::Press:
            // A button comes up before it can go down again: where the
            // release went unseen (to a box, or to a widget that lost the
            // grab) it is played first, so that a box it brings is the
            // release's, not the press's.
            if (down) {
                release(button, lastPos);
                boxesBefore = sink.boxes;
            }
            // A real pointer is where it presses.
            QTest::mouseMove(window.get(), event.pos);
            QTest::mousePress(window.get(), button, Qt::NoModifier, event.pos);
            down = true;
            break;
        case Event::Kind::Release:
            QTest::mouseMove(window.get(), event.pos);
            release(button, event.pos);
            break;
        case Event::Kind::Move:
            QTest::mouseMove(window.get(), event.pos);
            break;
        case Event::Kind::Wheel:
            wheel(event);
            // The palette scrolls on by a timer; it is run out at once so
            // that a replay scrolls by the same amount.
            for (int i = 0; i < 1000 && ui()->scrollTimer->isActive(); ++i)
                ui()->smoothScrollUpdate();
            ui()->scrollTimer->stop();
            break;
        case Event::Kind::Key: {
            Qt::Key key = Qt::Key_Escape;
            Qt::KeyboardModifiers modifiers;
            parseKey(event.key, &key, &modifiers);
            QTest::keyClick(keyTarget(), key, modifiers);
            break;
        }
        case Event::Kind::Stage:
            stage(event.text);
            break;
        case Event::Kind::Answer:
            sink.givenChoice = event.choice;
            break;
        case Event::Kind::Type:
            // Sent as text so that Cyrillic letters arrive as typed.
            for (const QChar c : event.text) {
                QWidget *target = keyTarget();
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(keyTarget(), &release);
            }
            break;
        }
        if (event.kind != Event::Kind::Key && event.kind != Event::Kind::Type &&
            event.kind != Event::Kind::Stage && event.kind != Event::Kind::Answer)
            lastPos = event.pos;
        QApplication::processEvents();
        // With both buttons held (a chord stray events leave) the releases
        // still reach the window: what a box does to a chord is left alone.
        if (sink.boxes != boxesBefore && leftDown != rightDown) {
            leftReleaseToBox = leftReleaseToBox || leftDown;
            rightReleaseToBox = rightReleaseToBox || rightDown;
        }
        if (traced)
            qWarning("%s | down %d%d, to box %d%d, boxes %d, popup %s, under %s, held %s",
                     qPrintable(toLine(event)),
                     leftDown,
                     rightDown,
                     leftReleaseToBox,
                     rightReleaseToBox,
                     sink.boxes - boxesBefore,
                     classNameOf(QApplication::activePopupWidget()),
                     classNameOf(window->childAt(event.pos)),
                     ui()->codeField->catchedBlock
                         ? qPrintable(ui()->codeField->catchedBlock->signature)
                         : "nothing");
        if (zoomAlone && playFailure.isEmpty() &&
            CodeSaver::projectBytes(ui()->codeField) != beforeZoom)
            playFailure = QStringLiteral("zooming alone changed the saved project");
    }

    void wheel(const Event &event)
    {
        QWheelEvent wheel(event.pos,
                          window->mapToGlobal(event.pos),
                          QPoint(),
                          QPoint(0, event.steps * 120),
                          Qt::NoButton,
                          event.ctrl ? Qt::ControlModifier : Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(window.get(), &wheel);
    }

    // What a second studio on the same file does: saves other contents over
    // the project file. Nothing to do before the project has a file.
    void rewriteProjectFile()
    {
        const QString path = ui()->saveLoadPanel()->projectPath;
        if (path.isEmpty())
            return;
        QFile example(QStringLiteral(KIVORA_TEST_DATA "/storage/worked_example.kvsp"));
        QByteArray other = example.open(QIODevice::ReadOnly) ? example.readAll() : QByteArray("{}");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == other)
            other += '\n';
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(other) != other.size())
            stageFailure = QStringLiteral("the project file could not be rewritten");
    }

    void stage(const QString &what)
    {
        if (what.startsWith(QLatin1String("search "))) {
            ui()->codeField->library->closeSearch();
            ui()->openPaletteSearch(what.mid(int(qstrlen("search "))));
            // The keyboard goes back to the window, where Ctrl+Z undoes.
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
            if (!ui()->codeField->library->isSearching())
                stageFailure = QStringLiteral("the palette search did not open");
        } else if (what == QLatin1String("marks")) {
            // As a failed upload run marks them: every other line of the
            // sketch has an error.
            ui()->generateSourceCode();
            QList<SourceCodeError> errors;
            const int lines = ui()->generator.getSourceCodeLineCount();
            for (int line = 1; line <= lines; line += 2) {
                SourceCodeError error;
                error.line = line;
                error.message = QStringLiteral("error: staged for the undo");
                errors << error;
            }
            RunPanel *run = ui()->runPanel();
            emit run->uploadStarted();
            emit run->uploadFinishedSignal(1, errors);
            if (!ui()->codeField->lineMap().hasErrorMarks())
                stageFailure = QStringLiteral("no error marks were set");
        } else if (what == QLatin1String("rewrite")) {
            rewriteProjectFile();
        } else if (what == QLatin1String("preview")) {
            const int panel = ui()->panels.indexOf(ui()->flightPreviewPanel());
            // A click while a popup (a combo box's list) is open only closes
            // the popup, and a button held elsewhere takes the click to the
            // widget it grabbed: the user lets go and closes the popup first.
            releaseButtons();
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (panel >= 0 && !ui()->panels.at(panel)->opened) {
                const QPoint ticket = windowdriver::ticketCentre(window.get(), panel);
                QTest::mouseMove(window.get(), ticket);
                QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, ticket);
                QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, ticket);
                lastPos = ticket;
            }
            if (panel < 0 || !ui()->panels.at(panel)->opened)
                stageFailure = QStringLiteral("the flight preview did not open");
        }
        ui()->repaintProgram();
    }

    // The first broken rule, or an empty text.
    QString check()
    {
        if (!stageFailure.isEmpty())
            return QStringLiteral("stage: ") + stageFailure;
        if (!playFailure.isEmpty())
            return QStringLiteral("zoom: ") + playFailure;
        CodeField *field = ui()->codeField;
        const QList<CodeBlock *> &heads = *field->codeBlocks;
        QString broken = ProgramInvariant::brokenEditorRule(heads);
        if (!broken.isEmpty())
            return QStringLiteral("program: ") + broken;

        const QSet<const CodeBlock *> live = blockSet(ProgramInvariant::allBlocks(heads));
        for (const CodeBlock *block : *field->selectedBlocks) {
            if (!live.contains(block))
                return QStringLiteral("selection holds a block not in the program");
        }
        const struct
        {
            const CodeBlock *block;
            const char *name;
        } held[] = {{field->catchedBlock, "held block"},
                    {field->editedSlot, "edited slot"},
                    {field->clickedSlot, "clicked slot"}};
        for (const auto &pointer : held) {
            if (pointer.block && !live.contains(pointer.block))
                return QStringLiteral("%1 is not in the program").arg(pointer.name);
        }
        // Checks run with every button up: nothing may follow the pointer.
        if (field->catchedBlock)
            return QStringLiteral("a block is held with no button down");
        broken = brokenSlotPicture(live);
        if (!broken.isEmpty())
            return QStringLiteral("slot: ") + broken;

        const BlocksLibrary &library = *field->library;
        broken = ProgramInvariant::brokenPaletteRule(library, catalogue);
        if (!broken.isEmpty())
            return QStringLiteral("palette: ") + broken;
        for (const CodeBlock *entry : library.shownEntries()) {
            if (library.tabOfEntry(entry) < 0)
                return QStringLiteral("palette: the column shows an entry no tab holds");
        }
        for (int tab = 0; tab < BlocksLibrary::tabCount; ++tab) {
            for (const CodeBlock *entry : library.tabBlocks[tab]) {
                if (live.contains(entry))
                    return QStringLiteral("palette: an entry is also in the program");
            }
        }

        broken = brokenCache();
        if (!broken.isEmpty())
            return QStringLiteral("cache: ") + broken;
        broken = brokenSketch(live);
        if (!broken.isEmpty())
            return QStringLiteral("sketch: ") + broken;
        broken = brokenRoundTrip();
        if (!broken.isEmpty())
            return QStringLiteral("save: ") + broken;
        // Messages shown so far are forgotten; a long run would pile them up.
        sink.clear();
        return QString();
    }

    // With a block held: the frame of a pointer move, which keeps the
    // canvas when it finds nothing on it changed, paints what a whole frame
    // paints.
    QString checkHeldFrame()
    {
        if (!ui()->codeField->catchedBlock)
            return QString();
        ui()->codeRenderer->redrawAfterMove();
        // A chain whose layout still moves looks different in the next whole
        // frame as well; a frame keeps the canvas only when none does.
        if (!ui()->codeRenderer->isEveryChainSettled())
            return QString();
        const QImage shown = ui()->canvasSurface->pixmap->toImage();
        ui()->codeRenderer->redraw();
        if (ui()->canvasSurface->pixmap->toImage() != shown)
            return QStringLiteral("held block: a frame kept a canvas the program no longer shows");
        return QString();
    }

    QString summary() const
    {
        const CodeField *field = ui()->codeField;
        return QStringLiteral("%1 chains, %2 blocks, %3 variables, %4 functions, %5 file "
                              "dialogs, %6 questions")
            .arg(field->codeBlocks->size())
            .arg(ProgramInvariant::allBlocks(*field->codeBlocks).size())
            .arg(field->library->variables.size())
            .arg(field->library->tabBlocks[BlocksLibrary::userBlocksTabIndex].size())
            .arg(fileDialogs)
            .arg(sink.askedCount);
    }

private:
    // A copy, so that saving it never writes over the test data: an own
    // function calling itself nested deep in slots, which once ran the
    // flight preview's stack out.
    QString copyOfKnownProject()
    {
        const QString path = files.filePath(QStringLiteral("self_call_nested_deep.kvsp"));
        QFile::remove(path);
        QFile::copy(QStringLiteral(KIVORA_TEST_DATA "/storage/self_call_nested_deep.kvsp"), path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        return path;
    }

    // What a frame takes from its caches (the layout of unchanged chains,
    // the sketch of an unchanged program) equals what it would work out anew.
    QString brokenCache()
    {
        CodefieldRenderer *renderer = ui()->codeRenderer;
        QString broken = renderer->cachedLayoutMismatch();
        if (!broken.isEmpty())
            return broken;
        ui()->redraw();
        if (renderer->isEveryChainSettled()) {
            const QImage cached = ui()->canvasSurface->pixmap->toImage();
            renderer->dropCachedLayouts();
            ui()->redraw();
            if (ui()->canvasSurface->pixmap->toImage() != cached)
                return QStringLiteral(
                    "a frame from the cached layouts differs from one laid out anew");
        }

        ui()->generateSourceCode();
        CodeField *field = ui()->codeField;
        QList<CodeBlock *> headers = field->getFunctionHeaders();
        CodeGenerator fresh(CodeGenerator::Reuse::Nothing);
        const QString sketch = fresh.generateCode(field->getStartBlock(),
                                                  &headers,
                                                  &field->library->variables,
                                                  ui()->runPanel()->boardMacroName());
        if (windowdriver::sketchText(window.get()) != sketch)
            return QStringLiteral("the code browser shows a sketch the program no longer makes");
        return QString();
    }

    // The canvas paints a slot's picture at its own scale, whatever the zoom
    // was when it was typed into: the picture has the slot's size.
    static QString brokenSlotPicture(const QSet<const CodeBlock *> &live)
    {
        for (const CodeBlock *block : live) {
            if (block->type != ArgSlotBlock || !block->theme || !block->theme->lineEditPixmap)
                continue;
            const QPixmap *picture = block->theme->lineEditPixmap;
            const QSize shown = picture->size() / picture->devicePixelRatio();
            if (shown != block->theme->lineEditPixmapSize)
                return QStringLiteral("a picture of %1x%2 for a slot of %3x%4")
                    .arg(shown.width())
                    .arg(shown.height())
                    .arg(block->theme->lineEditPixmapSize.width())
                    .arg(block->theme->lineEditPixmapSize.height());
        }
        return QString();
    }

    QString brokenSketch(const QSet<const CodeBlock *> &live)
    {
        ui()->generateSourceCode();
        const QString sketch = windowdriver::sketchText(window.get());
        const int lines = sketch.count(QLatin1Char('\n'));
        if (lines != ui()->generator.getSourceCodeLineCount())
            return QStringLiteral("%1 line breaks, the line map counts %2")
                .arg(lines)
                .arg(ui()->generator.getSourceCodeLineCount());
        for (const CodeBlock *block : live) {
            if (block->getSourceCodeLine() < 0 || block->getSourceCodeLine() > lines + 1)
                return QStringLiteral("a block maps to line %1 of %2")
                    .arg(block->getSourceCodeLine())
                    .arg(lines);
        }
        return QString();
    }

    // Saving, opening the saved file and saving again gives the same bytes.
    QString brokenRoundTrip()
    {
        const QByteArray saved = CodeSaver::projectBytes(ui()->codeField);
        const QString path = files.filePath(QStringLiteral("roundtrip.kvsp"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(saved) < 0)
            return QStringLiteral("cannot write %1").arg(path);
        file.close();
        // One field opens every check's file, as the window opens one project
        // over another; building a palette per check would cost more than
        // the events between checks.
        if (!reopened)
            reopened = std::make_unique<StudioField>();
        CodeSaver saver(files.path() + QLatin1Char('/'), QStringLiteral("sketch"));
        if (!saver.loadCode(reopened->field.get(), path))
            return QStringLiteral("the saved project does not open");
        const QByteArray again = CodeSaver::projectBytes(reopened->field.get());
        if (again != saved)
            return QStringLiteral("saving the opened project gives other bytes");
        return QString();
    }

    std::unique_ptr<StudioField> reopened;

public:
    std::unique_ptr<MainWindow> window;
    QTemporaryDir scripts;
    QTemporaryDir files;
    AnsweringSink sink;
    QTimer dialogCloser;
    QVector<QStringList> catalogue;
    int fileDialogs = 0;
    // What a stage failed to put in place, for the next check to report.
    QString stageFailure;
    // What an event broke that the program no longer shows by the next check.
    QString playFailure;
    bool leftDown = false;
    bool rightDown = false;
    // Each event played is told on the warning stream, with what it left.
    const bool traced = qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS_TRACE");
    // A box showed while the button was held: its release goes to the box.
    bool leftReleaseToBox = false;
    bool rightReleaseToBox = false;
    QPoint lastPos;
};

// ---- Drawing events from a seed ----

// Aims events mostly at what the user can act on, as the window shows it now.
class Generator
{
public:
    Generator(quint64 seed, Session &session, bool everythingShown)
        : rng(seed), s(session), everythingShown(everythingShown)
    {}

    Sequence nextGesture()
    {
        Sequence out;
        if (everythingShown && chance(12))
            undoUnderEverything(out);
        // The last part of the range draws what the first version's faults
        // needed: zooming, a rejected number before a press, a second studio.
        const int pick = below(111);
        if (pick < 22)
            click(out, anyTarget());
        else if (pick < 52)
            drag(out);
        else if (pick < 58)
            hover(out);
        else if (pick < 63)
            wheel(out);
        else if (pick < 80)
            shortcut(out);
        else if (pick < 88)
            typeIntoSlot(out);
        else if (pick < 93)
            useMathOrFunctionControls(out);
        else if (pick < 96)
            click(out, tabPoint());
        else if (pick < 98)
            pan(out);
        else if (pick < 100)
            stray(out);
        else if (pick < 103)
            zoom(out);
        else if (pick < 106)
            rejectedNumberThenPress(out);
        else if (pick < 108)
            secondStudioSaves(out);
        else
            zoomWhileEditing(out);
        // The pointer never leaves the window: blocks panned out of sight
        // are aimed at along its edge.
        const QRect area = s.window->rect();
        for (Event &event : out) {
            event.pos = QPoint(qBound(area.left(), event.pos.x(), area.right()),
                               qBound(area.top(), event.pos.y(), area.bottom()));
        }
        return out;
    }

private:
    int below(int n) { return n <= 1 ? 0 : int(rng() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    QPoint jitter(QPoint p, int r) { return p + QPoint(between(-r, r), between(-r, r)); }

    UI_Manager *ui() const { return s.ui(); }
    CodeField *field() const { return ui()->codeField; }
    BlocksLibrary *library() const { return field()->library; }
    QPoint canvasOrigin() const { return ui()->canvasSurface->pos(); }
    // Where a block-unit point is shown in the window, at the zoom and view now.
    QPoint onScreen(QPoint units) const { return canvasOrigin() + field()->toCanvasPixels(units); }

    static Event at(Event::Kind kind, QPoint p, bool right = false)
    {
        Event event;
        event.kind = kind;
        event.pos = p;
        event.rightButton = right;
        return event;
    }

    QList<const CodeBlock *> canvasBlocks() const
    {
        QList<const CodeBlock *> blocks;
        for (const CodeBlock *block : ProgramInvariant::allBlocks(*field()->codeBlocks)) {
            if (block->size.width() > 0 && block->size.height() > 0)
                blocks << block;
        }
        return blocks;
    }

    QList<const CodeBlock *> slotBlocks() const
    {
        QList<const CodeBlock *> result;
        for (const CodeBlock *block : canvasBlocks()) {
            if (block->inSlot)
                result << block;
        }
        return result;
    }

    QList<const CodeBlock *> paletteEntries() const
    {
        QList<const CodeBlock *> entries;
        const int height = ui()->librarySurface->height();
        for (const CodeBlock *entry : library()->tabBlocks[library()->selectedTab]) {
            if (entry->size.height() > 0 && entry->position.y() >= 0 &&
                entry->position.y() + entry->size.height() <= height)
                entries << entry;
        }
        return entries;
    }

    QPoint inside(QPoint topLeft, QSize size)
    {
        // Presses favour the grip at the left end, where no slot lies.
        const int w = qMax(1, size.width());
        const int x = chance(50) ? below(qMin(w, 16)) : below(w);
        return topLeft + QPoint(x, below(qMax(1, size.height())));
    }

    QPoint canvasBlockPoint()
    {
        const QList<const CodeBlock *> blocks = canvasBlocks();
        if (blocks.isEmpty())
            return emptyCanvasPoint();
        const CodeBlock *block = blocks.at(below(blocks.size()));
        return onScreen(inside(block->position, block->size));
    }

    QPoint slotPoint()
    {
        const QList<const CodeBlock *> all = slotBlocks();
        if (all.isEmpty())
            return canvasBlockPoint();
        const CodeBlock *slot = all.at(below(all.size()));
        return onScreen(slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)) +
               jitter(QPoint(), 2);
    }

    // A number slot in view, or none.
    const CodeBlock *numberSlot()
    {
        QList<const CodeBlock *> numbers;
        for (const CodeBlock *slot : slotBlocks()) {
            if (slot->type == ArgSlotBlock &&
                (slot->resultType == SlotType::Int || slot->resultType == SlotType::Float ||
                 slot->resultType == SlotType::N))
                numbers << slot;
        }
        return numbers.isEmpty() ? nullptr : numbers.at(below(numbers.size()));
    }

    QPoint paletteEntryPoint()
    {
        const QList<const CodeBlock *> entries = paletteEntries();
        if (entries.isEmpty())
            return tabPoint();
        const CodeBlock *entry = entries.at(below(entries.size()));
        return inside(entry->position, entry->size);
    }

    QPoint tabPoint()
    {
        const int tab = below(BlocksLibrary::tabCount);
        const QSize size = library()->tabSize[tab];
        return QPoint(between(1, qMax(1, size.width() - 1)),
                      library()->tabNamePos[tab].y() - between(1, qMax(1, size.height() - 1)));
    }

    QPoint ticketPoint()
    {
        return jitter(windowdriver::ticketCentre(s.window.get(), below(ui()->panels.size())), 3);
    }

    QPoint widgetPoint(QWidget *widget)
    {
        const QRect r = widget->rect();
        return widget->mapTo(
            s.window.get(),
            QPoint(between(1, qMax(1, r.width() - 2)), between(1, qMax(1, r.height() - 2))));
    }

    QList<QWidget *> visible(const QList<QWidget *> &widgets) const
    {
        QList<QWidget *> result;
        for (QWidget *widget : widgets) {
            if (widget && widget->isVisible())
                result << widget;
        }
        return result;
    }

    QList<QWidget *> paletteControls() const
    {
        BlocksLibrary *l = library();
        QList<QWidget *> all = {l->varTypeBox,
                                l->varNameEdit,
                                l->varAddButton,
                                l->createFuncButton,
                                l->addParamButton,
                                l->funcColorButton,
                                l->funcNameEdit,
                                l->funcReturnBox};
        if (l->paramTypeBoxes) {
            for (QComboBox *box : *l->paramTypeBoxes)
                all << box;
        }
        if (l->paramNameEdits) {
            for (QLineEdit *edit : *l->paramNameEdits)
                all << edit;
        }
        return visible(all);
    }

    // The open panel's controls, without Compile and Flash.
    QList<QWidget *> panelControls() const
    {
        if (ui()->openPanel < 0)
            return {};
        QList<QWidget *> all;
        for (QWidget *widget : ui()->panels.at(ui()->openPanel)->widgets) {
            RunPanel *run = ui()->runPanel();
            if (widget != run->compileButton && widget != run->uploadButton)
                all << widget;
        }
        return visible(all);
    }

    QPoint controlPoint(const QList<QWidget *> &controls)
    {
        if (controls.isEmpty())
            return ticketPoint();
        return widgetPoint(controls.at(below(controls.size())));
    }

    QPoint emptyCanvasPoint()
    {
        const QSize size = ui()->canvasSurface->size();
        return canvasOrigin() + QPoint(below(qMax(1, size.width() - UI_Manager::rightTicketWidth)),
                                       below(qMax(1, size.height())));
    }

    QPoint anywhere()
    {
        const QSize size = s.window->size();
        return QPoint(below(size.width()), below(size.height()));
    }

    // The cross beside a palette entry; shown once the pointer is over the entry.
    QPoint removeCrossPoint(QPoint entryPoint)
    {
        const int width = library()->librarySize.width();
        return QPoint(
            width - between(BlocksLibrary::removeMarkHitRight + 1, BlocksLibrary::removeMarkLeft),
            entryPoint.y());
    }

    QPoint anyTarget()
    {
        const int pick = below(100);
        if (pick < 28)
            return canvasBlockPoint();
        if (pick < 42)
            return slotPoint();
        if (pick < 54)
            return paletteEntryPoint();
        if (pick < 60)
            return tabPoint();
        if (pick < 70)
            return controlPoint(paletteControls());
        if (pick < 78)
            return ticketPoint();
        if (pick < 88)
            return controlPoint(panelControls());
        if (pick < 95)
            return emptyCanvasPoint();
        return anywhere();
    }

    void click(Sequence &out, QPoint p)
    {
        out << at(Event::Kind::Press, p) << at(Event::Kind::Release, jitter(p, chance(80) ? 0 : 4));
    }

    // Where a block gripped at grip (offset from its top-left on screen) must
    // be let go to land near an attachment point of another block, or anywhere.
    QPoint dropPoint(QPoint grip)
    {
        const QList<const CodeBlock *> blocks = canvasBlocks();
        const int pick = below(100);
        if (!blocks.isEmpty() && pick < 65) {
            const CodeBlock *target = blocks.at(below(blocks.size()));
            QPoint anchor = target->position;
            const int where = below(3);
            if (where == 0)
                anchor += QPoint(0, target->size.height()); // under it
            else if (where == 1)
                anchor -= QPoint(0, 20); // above it
            else {
                const QList<const CodeBlock *> all = slotBlocks();
                if (!all.isEmpty())
                    anchor = all.at(below(all.size()))->position; // into a slot
            }
            return onScreen(anchor) + grip + QPoint(between(-10, 10), between(-10, 10));
        }
        if (pick < 80)
            return paletteEntryPoint(); // back onto the palette
        if (pick < 85)
            return ticketPoint();
        return emptyCanvasPoint();
    }

    void drag(Sequence &out)
    {
        QPoint from;
        QPoint grip(8, 8);
        const int pick = below(100);
        if (pick < 40) {
            const QList<const CodeBlock *> blocks = canvasBlocks();
            if (!blocks.isEmpty()) {
                const CodeBlock *block = blocks.at(below(blocks.size()));
                from = onScreen(inside(block->position, block->size));
                grip = from - onScreen(block->position);
            } else {
                from = emptyCanvasPoint();
            }
        } else if (pick < 78) {
            const QList<const CodeBlock *> entries = paletteEntries();
            if (!entries.isEmpty()) {
                const CodeBlock *entry = entries.at(below(entries.size()));
                from = inside(entry->position, entry->size);
                grip = from - entry->position;
            } else {
                from = tabPoint();
            }
        } else if (pick < 86) {
            from = slotPoint();
        } else if (pick < 92) {
            from = ticketPoint();
        } else {
            from = emptyCanvasPoint(); // a rubber band
        }
        const QPoint to = dropPoint(grip);
        out << at(Event::Kind::Move, from) << at(Event::Kind::Press, from);
        const int steps = between(1, 5);
        // Now and then a shortcut while the button is still held.
        const int keyAfter = chance(12) ? between(0, steps - 1) : -1;
        for (int i = 1; i <= steps; ++i) {
            out << at(Event::Kind::Move, jitter(from + (to - from) * i / steps, i < steps ? 6 : 0));
            if (i - 1 == keyAfter)
                heldShortcut(out);
        }
        out << at(Event::Kind::Release, to);
    }

    void heldShortcut(Sequence &out)
    {
        static const char *const names[] = {
            "Ctrl+Z", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+V", "Delete", "Ctrl+C", "Ctrl+A"};
        out << key(QLatin1String(names[below(int(std::size(names)))]));
    }

    void hover(Sequence &out)
    {
        const int count = between(1, 3);
        for (int i = 0; i < count; ++i)
            out << at(Event::Kind::Move, chance(70) ? anyTarget() : anywhere());
        // Over a palette entry, then on its removal cross.
        if (chance(40)) {
            const QPoint entry = paletteEntryPoint();
            out << at(Event::Kind::Move, entry);
            click(out, removeCrossPoint(entry));
        }
    }

    void wheel(Sequence &out)
    {
        Event event = at(Event::Kind::Wheel, chance(50) ? paletteEntryPoint() : emptyCanvasPoint());
        event.steps = between(-3, 3);
        out << at(Event::Kind::Move, event.pos) << event;
    }

    // A zoom key, or Ctrl and the wheel over the canvas.
    void zoom(Sequence &out)
    {
        static const char *const keys[] = {
            "Ctrl+Equal", "Ctrl+Equal", "Ctrl+Minus", "Ctrl+Minus", "Ctrl+0"};
        if (chance(60)) {
            out << key(QLatin1String(keys[below(int(std::size(keys)))]));
            return;
        }
        Event event = at(Event::Kind::Wheel, chance(70) ? canvasBlockPoint() : emptyCanvasPoint());
        event.steps = between(-2, 2);
        event.ctrl = true;
        out << at(Event::Kind::Move, event.pos) << event;
    }

    static Event key(const QString &name)
    {
        Event event;
        event.kind = Event::Kind::Key;
        event.key = name;
        return event;
    }

    static Event text(const QString &typed)
    {
        Event event;
        event.kind = Event::Kind::Type;
        event.text = typed;
        return event;
    }

    void shortcut(Sequence &out)
    {
        static const char *const names[] = {"Ctrl+C",
                                            "Ctrl+V",
                                            "Ctrl+V",
                                            "Ctrl+Z",
                                            "Ctrl+Z",
                                            "Ctrl+Shift+Z",
                                            "Ctrl+Y",
                                            "Ctrl+S",
                                            "Delete",
                                            "Escape",
                                            "Return",
                                            "Backspace",
                                            "Ctrl+A"};
        const QString name = QLatin1String(names[below(int(std::size(names)))]);
        if (everythingShown && (name.endsWith(QLatin1String("+Z")) || name == "Ctrl+Y")) {
            undoUnderEverything(out);
            return;
        }
        // The save may ask (the file changed on disk since): the answer is
        // part of the sequence.
        if (name == QLatin1String("Ctrl+S") && chance(50))
            out << answer(below(3));
        // A paste lands where the pointer is.
        if (name == QLatin1String("Ctrl+V"))
            out << at(Event::Kind::Move, chance(80) ? emptyCanvasPoint() : anywhere());
        out << key(name);
    }

    QString someText()
    {
        static const char *const texts[] = {
            "5",
            "-3.5",
            "42",
            "0",
            "1e5",
            "x",
            "abc",
            "скорость",
            "_a1",
            "12a",
            "a b",
            " 7 ",
            "высота2",
            "\"hi\"",
            "3.",
            "-",
            "9999999999999999999",
            "if",
            "Вперед",
        };
        return QString::fromUtf8(texts[below(int(std::size(texts)))]);
    }

    // Mostly names the palette takes; now and then one it must refuse.
    QString someName()
    {
        static const char *const names[] = {"x",
                                            "y",
                                            "n1",
                                            "_t",
                                            "скорость",
                                            "высота2",
                                            "skorost",
                                            "a",
                                            "b",
                                            "счёт",
                                            "if",
                                            "1a",
                                            ""};
        if (chance(20))
            return someText();
        return QString::fromUtf8(names[below(int(std::size(names)))]);
    }

    static Event answer(int choice)
    {
        Event event;
        event.kind = Event::Kind::Answer;
        event.choice = choice;
        return event;
    }

    // A number slot gets text it must refuse, then a press on a block or a
    // palette entry ends the edit: the box about it shows during the press.
    void rejectedNumberThenPress(Sequence &out)
    {
        static const char *const rejected[] = {"abc", "1,5", "12a", "x", "--"};
        const CodeBlock *slot = numberSlot();
        if (!slot) {
            typeIntoSlot(out);
            return;
        }
        click(out,
              onScreen(slot->position + QPoint(slot->size.width() / 2, slot->size.height() / 2)));
        out << text(QLatin1String(rejected[below(int(std::size(rejected)))]));
        const QPoint from = chance(50) ? canvasBlockPoint() : paletteEntryPoint();
        out << at(Event::Kind::Move, from) << at(Event::Kind::Press, from);
        QPoint to = from;
        for (int i = between(0, 2); i > 0; --i) {
            to = chance(50) ? emptyCanvasPoint() : paletteEntryPoint();
            out << at(Event::Kind::Move, to);
        }
        out << at(Event::Kind::Release, to);
    }

    // Another studio saves over the project file, then this one saves: it
    // may ask what to do, and the answer is drawn here.
    void secondStudioSaves(Sequence &out)
    {
        out << stage(QStringLiteral("rewrite")) << answer(below(3))
            << key(QStringLiteral("Ctrl+S"));
    }

    // Zoom keys or Ctrl and the wheel while a slot edit is open.
    void zoomWhileEditing(Sequence &out)
    {
        click(out, slotPoint());
        out << text(someText());
        for (int i = between(1, 2); i > 0; --i)
            zoom(out);
        if (chance(50))
            out << text(someText());
        if (chance(50))
            click(out, emptyCanvasPoint());
    }

    void typeIntoSlot(Sequence &out)
    {
        click(out, slotPoint());
        out << text(someText());
        const int end = below(4);
        if (end == 0)
            out << key(QStringLiteral("Return"));
        else if (end == 1)
            out << key(QStringLiteral("Escape"));
        else if (end == 2)
            click(out, emptyCanvasPoint());
        // else: the edit stays open for whatever comes next
    }

    // A name typed into the Math or My blocks controls and their buttons.
    void useMathOrFunctionControls(Sequence &out)
    {
        BlocksLibrary *l = library();
        if (l->selectedTab != BlocksLibrary::mathTabIndex &&
            l->selectedTab != BlocksLibrary::userBlocksTabIndex) {
            const int tab =
                chance(50) ? BlocksLibrary::mathTabIndex : BlocksLibrary::userBlocksTabIndex;
            const QSize size = l->tabSize[tab];
            click(out, QPoint(size.width() / 2, l->tabNamePos[tab].y() - size.height() / 2));
            return;
        }
        if (l->selectedTab == BlocksLibrary::userBlocksTabIndex && chance(50)) {
            createFunction(out);
            return;
        }
        QList<QWidget *> edits;
        QList<QWidget *> buttons;
        for (QWidget *widget : paletteControls()) {
            if (qobject_cast<QLineEdit *>(widget))
                edits << widget;
            else if (qobject_cast<QPushButton *>(widget))
                buttons << widget;
        }
        if (!edits.isEmpty()) {
            click(out, widgetPoint(edits.at(below(edits.size()))));
            out << key(QStringLiteral("Ctrl+A")) << text(someName());
        }
        if (!buttons.isEmpty() && chance(70))
            click(out, widgetPoint(buttons.at(below(buttons.size()))));
    }

    // A name for the function and one for each parameter row, then Create.
    void createFunction(Sequence &out)
    {
        BlocksLibrary *l = library();
        QList<QLineEdit *> edits = {l->funcNameEdit};
        if (l->paramNameEdits)
            edits += *l->paramNameEdits;
        for (QLineEdit *edit : edits) {
            if (!edit->isVisible())
                continue;
            click(out, widgetPoint(edit));
            out << key(QStringLiteral("Ctrl+A")) << text(someName() + QString::number(below(3)));
        }
        click(out, widgetPoint(l->createFuncButton));
    }

    void pan(Sequence &out)
    {
        const QPoint from = emptyCanvasPoint();
        const QPoint to = emptyCanvasPoint();
        out << at(Event::Kind::Move, from) << at(Event::Kind::Press, from, true)
            << at(Event::Kind::Move, (from + to) / 2) << at(Event::Kind::Release, to, true);
    }

    static Event stage(const QString &what)
    {
        Event event;
        event.kind = Event::Kind::Stage;
        event.text = what;
        return event;
    }

    // A search, a selection, error marks and the flight preview, then one to
    // three undos and redos that replace the program under all of them.
    void undoUnderEverything(Sequence &out)
    {
        static const char *const queries[] = {"вперед", "если", "a", "ждать", "мо", "x"};
        out << stage(QStringLiteral("search ") +
                     QString::fromUtf8(queries[below(int(std::size(queries)))]))
            << key(QStringLiteral("Ctrl+A")) << stage(QStringLiteral("marks"))
            << stage(QStringLiteral("preview"));
        for (int i = between(1, 3); i > 0; --i)
            out << key(chance(60) ? QStringLiteral("Ctrl+Z") : QStringLiteral("Ctrl+Shift+Z"));
    }

    // What no tidy gesture does: a press or a release alone.
    void stray(Sequence &out)
    {
        out << at(chance(50) ? Event::Kind::Press : Event::Kind::Release, anyTarget(), chance(20));
    }

    std::mt19937_64 rng;
    Session &s;
    bool everythingShown = false;
};

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Whether the frame of this event is compared with one painted anew: a
// pointer move with the button down, one in every few (two pictures and a
// whole frame cost more than the moves between them).
bool heldFrameDue(const Event &event, const Session &session, const Options &options, int &since)
{
    const int heldFrameEvery = 8;
    if (event.kind != Event::Kind::Move || !session.buttonDown())
        return false;
    if (!options.checkEveryEvent && ++since < heldFrameEvery)
        return false;
    since = 0;
    return true;
}

} // namespace

Outcome runRandom(quint64 seed, int count, qint64 deadlineMs, const Options &options)
{
    Outcome outcome;
    Session session;
    Generator generator(seed, session, options.everythingShown);
    int sinceCheck = 0;
    int sinceHeldCheck = 0;
    int checks = 0;
    while (outcome.played.size() < count && (deadlineMs == 0 || now() < deadlineMs)) {
        for (const Event &event : generator.nextGesture()) {
            if (options.record)
                options.record(event);
            session.play(event);
            outcome.played << event;
            ++sinceCheck;
            if (heldFrameDue(event, session, options, sinceHeldCheck)) {
                outcome.failure = session.checkHeldFrame();
                if (outcome.failed()) {
                    outcome.failedAt = outcome.played.size() - 1;
                    return outcome;
                }
            }
        }
        if (sinceCheck >= options.batch && !session.buttonDown()) {
            sinceCheck = 0;
            outcome.failure = session.check();
            if (outcome.failed()) {
                outcome.failedAt = outcome.played.size() - 1;
                return outcome;
            }
            if (options.progress && ++checks % 200 == 0)
                options.progress(QStringLiteral("%1 events").arg(outcome.played.size()));
        }
    }
    session.releaseButtons();
    outcome.failure = session.check();
    if (outcome.failed())
        outcome.failedAt = outcome.played.size() - 1;
    outcome.summary = session.summary();
    return outcome;
}

Outcome replay(const Sequence &events, const Options &options)
{
    Outcome outcome;
    Session session;
    int sinceCheck = 0;
    int sinceHeldCheck = 0;
    for (const Event &event : events) {
        session.play(event);
        outcome.played << event;
        ++sinceCheck;
        if (heldFrameDue(event, session, options, sinceHeldCheck)) {
            outcome.failure = session.checkHeldFrame();
            if (outcome.failed()) {
                outcome.failedAt = outcome.played.size() - 1;
                return outcome;
            }
        }
        if ((options.checkEveryEvent || sinceCheck >= options.batch) && !session.buttonDown()) {
            sinceCheck = 0;
            outcome.failure = session.check();
            if (outcome.failed()) {
                outcome.failedAt = outcome.played.size() - 1;
                return outcome;
            }
        }
    }
    session.releaseButtons();
    outcome.failure = session.check();
    if (outcome.failed())
        outcome.failedAt = outcome.played.size() - 1;
    return outcome;
}

Options replayOptions(const Sequence &events)
{
    Options options;
    options.checkEveryEvent = events.size() <= 100;
    return options;
}

Sequence minimize(const Sequence &failing,
                  const std::function<QString(const Sequence &)> &failureOf,
                  const std::function<void(const QString &)> &progress)
{
    const QString wanted = failureOf(failing);
    if (wanted.isEmpty())
        return failing;
    Sequence best = failing;
    // Delta debugging on chunks: drop each chunk in turn while the same
    // failure remains, then halve the chunk size, down to single events.
    int chunk = qMax(1, best.size() / 2);
    while (true) {
        bool dropped = false;
        for (int start = 0; start < best.size();) {
            Sequence candidate = best;
            candidate.remove(start, qMin(chunk, best.size() - start));
            if (!candidate.isEmpty() && failureOf(candidate) == wanted) {
                best = candidate;
                dropped = true;
                if (progress)
                    progress(QStringLiteral("%1 events left").arg(best.size()));
            } else {
                start += chunk;
            }
        }
        if (chunk == 1 && !dropped)
            break;
        if (!dropped)
            chunk = qMax(1, chunk / 2);
    }
    return best;
}

} // namespace RandomEvents
