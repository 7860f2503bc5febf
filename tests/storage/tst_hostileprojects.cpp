// Opens hand-made project files built to exhaust the stack: a chain of
// 100,000 blocks and argument slots nested as deep as a file can hold them.
// Each goes through the real main window as a command-line project: it is
// read, painted, turned into a sketch, rubber-band selected, copied and saved
// without the studio running out of stack.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/windowdriver.h"

#include "app/preferencesmanager.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "ui/autosaver.h"
#include "ui/saveloadpanel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace windowdriver;

namespace {

const char *startEntry = R"j({"ObjectType": 4, "SignatureString": "void: Старт      ",
"CodeCall": "", "MainColor": "#d8795d", "Position_x": 100, "Position_y": 100})j";
const char *takeoffEntry = R"j({"ObjectType": 8, "SignatureString": "void:Автовзлет",
"CodeCall": "vantor.takeoff()", "MainColor": "#668aeb"})j";

QByteArray projectWithChain(const QByteArray &entries)
{
    return QByteArray(R"j({"variables": [], "functionHeaders": [], "heads": [[)j") + startEntry +
           entries + "]]}";
}

// Start and as many take-off blocks below it as to make `blocks` in all.
QByteArray longChain(int blocks)
{
    QByteArray entries;
    entries.reserve(blocks * 110);
    for (int i = 1; i < blocks; ++i)
        entries += QByteArray(", ") + takeoffEntry;
    return projectWithChain(entries);
}

// A "Вперед на %int см" block whose slot holds a negation block holding a
// negation block ... `levels` deep, with a typed 7 at the bottom.
QByteArray nestedArgs(int levels)
{
    const QByteArray inner = R"j({"ObjectType": 15, "SignatureString": "int:", "CodeCall": "",
"MainColor": "#648ee4", "LineEditText": "7"})j";
    const QByteArray open = R"j({"ObjectType": 12, "SignatureString": "n:-  %n",
"CodeCall": "(-%n)", "MainColor": "#5ba55b", "Args": [)j";
    const QByteArray forward = R"j(, {"ObjectType": 8, "SignatureString": "void:Вперед на %int см",
"CodeCall": "vantor.moveForward(%d * 0.01f)", "MainColor": "#668aeb", "Args": [)j";
    QByteArray nested;
    nested.reserve(levels * (open.size() + 2) + inner.size());
    for (int i = 0; i < levels; ++i)
        nested += open;
    nested += inner;
    for (int i = 0; i < levels; ++i)
        nested += "]}";
    return projectWithChain(forward + nested + "]}");
}

int chainLength(CodeBlock *head)
{
    int length = 0;
    for (CodeBlock *block = head; block; block = block->next)
        ++length;
    return length;
}

int slotDepth(CodeBlock *block)
{
    int depth = 0;
    while (block && block->getArgsCount() > 0 && block->args->at(0)->getArgsCount() > 0) {
        block = block->args->at(0);
        ++depth;
    }
    return depth;
}

} // namespace

class tst_HostileProjects : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hostileFileSurvivesTheWholeStudio_data();
    void hostileFileSurvivesTheWholeStudio();
    void nestingBeyondWhatJsonHoldsIsRefused();
    void forgedCodeAndBadNamesAreToldOnceBeforeTheWindowShows();

private:
    QString writeProject(const QString &name, const QByteArray &text);

    // Each message as its title and text.
    QStringList messages() const;

    QTemporaryDir dir;
    // The user, who declines to restore a recovery copy.
    RecordingMessageSink user{UserMessages::Answer::No};
};

void tst_HostileProjects::init()
{
    QFile::remove(PreferencesManager::prefsFilePath());
    user.clear();
}

QStringList tst_HostileProjects::messages() const
{
    QStringList result;
    for (const UserMessages::Message &message : user.messages)
        result << message.title + QLatin1Char(' ') + message.text;
    return result;
}

QString tst_HostileProjects::writeProject(const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void tst_HostileProjects::hostileFileSurvivesTheWholeStudio_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expectedChain");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<bool>("cut"); // past a reading limit: told, and no save target
    QTest::newRow("100,000-block single chain")
        << longChain(100000) << 100000 << QStringLiteral("vantor.takeoff();") << false;
    // Each level is an object and an array to the JSON reader, which stops at
    // 1024 levels: 480 slots is as deep as a project file can nest them.
    QTest::newRow("argument slots nested 480 deep")
        << nestedArgs(480) << 2 << QStringLiteral("vantor.moveForward((-(-(-(-(-") << true;
}

void tst_HostileProjects::hostileFileSurvivesTheWholeStudio()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expectedChain);
    QFETCH(QString, expectedCode);
    QFETCH(bool, cut);
    const QString path = writeProject(QStringLiteral("hostile.kvsp"), text);

    auto window = std::make_unique<MainWindow>(path);
    showWindow(window.get());
    UI_Manager *ui = window->uiManager;
    if (cut) {
        QCOMPARE(user.titles(), QStringList{"Проект открыт не полностью"});
        QVERIFY(!ui->isProjectLoaded());
        user.clear();
    }
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
    CodeBlock *start = ui->codeField->getStartBlock();
    QVERIFY(start != nullptr);
    QCOMPARE(chainLength(start), expectedChain);
    QVERIFY(slotDepth(start->next) <= CodeBlock::maxSlotNesting);

    const QString sketch = sketchText(window.get());
    QVERIFY(sketch.contains(expectedCode));
    if (expectedChain == 100000)
        QCOMPARE(sketch.count(expectedCode), 99999);

    // A rubber band over the whole canvas, then a copy of what it selected.
    const QPoint from = ui->canvasSurface->pos() + QPoint(5, 5);
    const QPoint to = ui->canvasSurface->pos() +
                      QPoint(ui->canvasSurface->width(), ui->canvasSurface->height()) -
                      QPoint(UI_Manager::rightTicketWidth + 5, 5);
    drag(window.get(), {from, (from + to) / 2, to});
    QVERIFY(start->selected);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QFile::exists(CodeField::clipboardFilePath(ui->buildFolder)));

    // Saved and opened again, the program is the same. A program read only in
    // part is saved under a name the user gives, never silently over the file.
    QFile::remove(path);
    bool askedForName = false;
    ui->saveLoadPanel()->fileDialogHook =
        [&](SaveLoadPanel::FileDialogKind, const QString &, const QString &, const QString &) {
            askedForName = true;
            return path;
        };
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(askedForName, cut);
    QVERIFY(QFile::exists(path));
    window.reset();
    window = std::make_unique<MainWindow>(path);
    QVERIFY2(messages().isEmpty(), qPrintable(messages().join('\n')));
    QCOMPARE(sketchText(window.get()), sketch);
}

void tst_HostileProjects::nestingBeyondWhatJsonHoldsIsRefused()
{
    const QString path = writeProject(QStringLiteral("too-deep.kvsp"), nestedArgs(10000));
    MainWindow window(path);
    showWindow(&window);
    // Told to the user; the studio starts with its fresh canvas instead.
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().first().contains(path));
    QVERIFY(window.uiManager->codeField->getStartBlock() != nullptr);
    QVERIFY(window.uiManager->saveLoadPanel()->projectPath.isEmpty());
}

// Thirty refused variable names and a forged code template, opened from the
// command line: one message, and the sketch holds the catalogue's code.
void tst_HostileProjects::forgedCodeAndBadNamesAreToldOnceBeforeTheWindowShows()
{
    QByteArray variables;
    for (int i = 0; i < 30; ++i)
        variables += (i ? ", " : "") + QByteArray(R"j({"Type": 1, "Name": "bad name )j") +
                     QByteArray::number(i) + R"j(!", "Color": "#62b2af"})j";
    const QByteArray forged = R"j(, {"ObjectType": 8, "SignatureString": "void:Автовзлет",
"CodeCall": "asm(\".incbin \\\"/etc/passwd\\\"\")", "MainColor": "#668aeb"})j";
    QByteArray text = projectWithChain(forged);
    text.replace(R"j("variables": [])j", "\"variables\": [" + variables + "]");
    const QString path = writeProject(QStringLiteral("forged.kvsp"), text);

    MainWindow window(path);
    showWindow(&window);

    QCOMPARE(user.titles(), QStringList{"Проект открыт с исправлениями"});
    const QString sketch = sketchText(&window);
    QVERIFY2(sketch.contains("\n    vantor.takeoff();\n") && !sketch.contains("asm"),
             qPrintable(sketch));
    QVERIFY(window.uiManager->isProjectLoaded());
}

QTEST_MAIN(tst_HostileProjects)
#include "tst_hostileprojects.moc"
