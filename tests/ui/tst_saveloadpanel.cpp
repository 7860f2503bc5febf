/*
 * Drives a SaveLoadPanel on a bare window, with hooks standing in for the file dialog and the
 * window title, and checks the files, paths and messages that saving and opening leave behind.
 * init builds a fresh window, code field, saver and temporary folder; a test then sets the static
 * settings it needs, calls makePanel, sets dialogAnswer and presses a button or calls the panel
 * directly. The hooks record into dialogs and titles, which the checks read afterwards. The static
 * scale and last project path outlive a test, so init resets them.
 */
#include "app/preferencesmanager.h"
#include "app/resources.h"
#include "blocks/codeblock.h"
#include "editor/codefield.h"
#include "storage/codesaver.h"
#include "support/messagesink.h"
#include "ui/manuallayout.h"
#include "ui/saveloadpanel.h"
#include "ui/surface.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Fields stand in the order of the hook's parameters, because the hook fills them by position.
// Three of them are QString, so a swap would compile and mix up the recorded texts.
struct DialogCall
{
    SaveLoadPanel::FileDialogKind kind;
    QString caption;
    QString startPath;
    QString filter;
};

const int surfaceX = 820;
const int surfaceY = 10;

} // namespace

class tst_SaveLoadPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionPlacesButtons_data();
    void constructionPlacesButtons();
    void saveButtonAsksForANameOnlyOnce();
    void saveAsAlwaysAsks();
    void cancelledDialogsChangeNothing_data();
    void cancelledDialogsChangeNothing();
    void openButtonOpensTheChosenProject();
    void unreadableProjectKeepsTheCurrentOne_data();
    void unreadableProjectKeepsTheCurrentOne();
    void failedWriteIsReportedAsFailure();
    void englishTranslationNamesTheTexts();
    void dialogsStartWhereTheLastProjectLies_data();
    void dialogsStartWhereTheLastProjectLies();
    void openFollowsTheProjectOpenedLast();

private:
    SaveLoadPanel *makePanel();
    void openAndShow(SaveLoadPanel *panel);
    void click(QPushButton *button);
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    // The Start block alone gives 1; a loose statement appended beside it makes it 2.
    int headCount() const { return field->codeBlocks->size(); }

    std::unique_ptr<QTemporaryDir> dir;
    QWidget *window = nullptr;
    ManualLayout *layout = nullptr;
    Surface *surface = nullptr;
    // Declared before the painter that draws on it, so it is destroyed after the painter; a paint
    // device has to outlive its active painter.
    QPixmap palettePixmap{260, 600};
    QPainter palettePainter;
    std::unique_ptr<CodeField> field;
    std::unique_ptr<CodeSaver> saver;

    // What the hooks were asked and what they answer.
    QList<DialogCall> dialogs;
    // Returned for each dialog until a test changes it. Left empty, as init sets it, it plays a
    // cancelled dialog.
    QString dialogAnswer;
    QStringList titles;
    // What the panel and the saver tell the user.
    RecordingMessageSink user;
    // Each message as "title: text".
    QStringList messages() const;
};

void tst_SaveLoadPanel::init()
{
    UI_Panel::uiScaleFactor = 1.0f;
    // Saving and opening write this static, and a new panel takes its dialog start from it, so a
    // leftover would change where the next test's dialogs start.
    PreferencesManager::lastProjectPath.clear();
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());

    window = new QWidget;
    window->resize(1000, 640);
    layout = new ManualLayout(window);
    surface = new Surface;
    surface->setParent(window);
    surface->setGeometry(surfaceX, surfaceY, 180, 600);

    palettePainter.begin(&palettePixmap);
    field.reset(new CodeField(&palettePainter, QPoint(0, 0), QPoint(260, 0), layout));
    field->putNewStartBlock();
    saver.reset(new CodeSaver(path("build/"), "sketch"));

    dialogs.clear();
    dialogAnswer.clear();
    titles.clear();
    user.clear();
}

QStringList tst_SaveLoadPanel::messages() const
{
    QStringList result;
    for (const UserMessages::Message &message : user.messages)
        result << message.title + ": " + message.text;
    return result;
}

void tst_SaveLoadPanel::cleanup()
{
    // Goes first, because the panel among its children was given raw pointers to the field and the
    // saver; this way it is gone before they are.
    delete window;
    window = nullptr;
    field.reset();
    // init calls begin again on this same painter, which Qt refuses while it is still active.
    palettePainter.end();
    saver.reset();
    dir.reset();
}

// The panel takes uiScaleFactor and lastProjectPath while it is constructed, so a test sets both
// before this call. The window owns the result; callers must not delete it.
SaveLoadPanel *tst_SaveLoadPanel::makePanel()
{
    auto *panel = new SaveLoadPanel(
        surface, layout, QString(), QSize(35, 35), QPoint(4, 0), 80, saver.get(), field.get());
    // Parented to the window so it goes before the widgets it placed there.
    panel->setParent(window);
    // Records the request before answering, so a cancelled dialog is counted too. The lambda reads
    // dialogAnswer when called, so a test may set it after the panel is made.
    panel->fileDialogHook = [this](SaveLoadPanel::FileDialogKind kind,
                                   const QString &caption,
                                   const QString &startPath,
                                   const QString &filter) {
        dialogs.append({kind, caption, startPath, filter});
        return dialogAnswer;
    };
    panel->titleHook = [this](const QString &projectPath) { titles << projectPath; };
    return panel;
}

// Opens the panel by its flag instead of a click on its ticket, then waits until its buttons are
// on screen for mouse clicks. A QVERIFY that fails in here leaves this helper, not the calling
// test, which runs on although it is already marked as failed.
void tst_SaveLoadPanel::openAndShow(SaveLoadPanel *panel)
{
    panel->opened = true;
    panel->render();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_SaveLoadPanel::click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void tst_SaveLoadPanel::constructionPlacesButtons_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("ticket");
    QTest::newRow("scale 1") << 1.0f << 50;
    QTest::newRow("scale 1.5: buttons follow the wider ticket, the width stays") << 1.5f << 75;
}

void tst_SaveLoadPanel::constructionPlacesButtons()
{
    QFETCH(float, scale);
    QFETCH(int, ticket);
    UI_Panel::uiScaleFactor = scale;
    PreferencesManager::lastProjectPath = "/projects/last.kvsp";

    SaveLoadPanel *panel = makePanel();

    QCOMPARE(panel->openColor, QColor(162, 215, 215, 200));
    QCOMPARE(panel->closedColor, QColor(162, 215, 215, 100));
    QCOMPARE(panel->dialogStartPath, QString("/projects/last.kvsp"));
    QVERIFY(panel->projectPath.isEmpty());
    // The list keeps open before save as, while the column on screen shows save as above open; the
    // table below follows the screen.
    QCOMPARE(panel->widgets.size(), 5);
    QCOMPARE(panel->widgets.at(0).data(), panel->saveButton);
    QCOMPARE(panel->widgets.at(1).data(), panel->openButton);
    QCOMPARE(panel->widgets.at(2).data(), panel->saveAsButton);
    QCOMPARE(panel->widgets.at(3).data(), panel->pictureButton);
    QCOMPARE(panel->widgets.at(4).data(), panel->canvasBackgroundBox);
    QCOMPARE(panel->saveButton->text(), QString("Сохранить"));
    QCOMPARE(panel->openButton->text(), QString("Открыть"));
    QCOMPARE(panel->saveAsButton->text(), QString("Сохранить как"));

    // One column, as wide as its longest text needs in the font shown but
    // never below 100 px; each control at its usual place or, grown taller
    // for its text, pushed below the one above; the panel as wide as the
    // column needs, never below 160 px.
    const int x = surfaceX + ticket + 5;
    // Listed from top to bottom, since the loop carries the lower edge of one control on to the
    // next. usualY counts from the top of the surface, so 50 means y = 60 in the window.
    const struct
    {
        QWidget *control;
        int usualY;
        int usualHeight;
    } column[] = {
        {panel->saveButton, 50, 25},
        {panel->saveAsButton, 80, 25},
        {panel->openButton, 110, 25},
        {panel->pictureButton, 160, 36},
        {panel->canvasBackgroundBox, 200, 25},
    };
    const int width = panel->saveButton->width();
    QVERIFY(width >= 100);
    int below = surfaceY;
    QList<int> placedY;
    for (const auto &place : column) {
        const QRect at = place.control->geometry();
        QCOMPARE(at.x(), x);
        QCOMPARE(at.width(), width);
        QVERIFY(width >= place.control->sizeHint().width());
        QCOMPARE(at.height(), qMax(place.usualHeight, place.control->sizeHint().height()));
        QCOMPARE(at.y(), qMax(surfaceY + place.usualY, below));
        // QRect::bottom() is the last row inside, hence the 1; the 5 is the gap. A save button at
        // 60 with height 25 ends in row 84 and gives 90, just the usual place of the next one;
        // with height 30 it gives 95 and pushes that one down by 5.
        below = at.bottom() + 1 + 5;
        placedY << at.y() - surfaceY;
    }
    // With a column of 100 px, a 50 px ticket gives exactly 160 and a 75 px ticket gives 185.
    QCOMPARE(panel->openWidth, qMax(160, ticket + 10 + width));

    // After resize() the height and the position come from the moved surface, while the width
    // stays openWidth. The new top is 0, so the offsets in placedY are window positions as they
    // stand.
    surface->setGeometry(700, 0, 300, 500);
    panel->resize();
    QCOMPARE(panel->panelWidth, panel->openWidth);
    QCOMPARE(panel->panelHeight, 500);
    for (int i = 0; i < placedY.size(); ++i)
        QCOMPARE(column[i].control->pos(), QPoint(700 + ticket + 5, placedY.at(i)));
}

// The first save has no projectPath and must ask; the second one finds the name chosen before and
// writes without a dialog.
void tst_SaveLoadPanel::saveButtonAsksForANameOnlyOnce()
{
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    dialogAnswer = path("prog");

    click(panel->saveButton);

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().kind, SaveLoadPanel::FileDialogKind::Save);
    QCOMPARE(dialogs.first().caption, QString("Сохранить как..."));
    QCOMPARE(dialogs.first().startPath, QDir::homePath());
    QCOMPARE(dialogs.first().filter, QString("Проекты Kivora Studio (*.kvsp)"));
    // The name stays as chosen; the file gets the project extension.
    QVERIFY(QFileInfo::exists(path("prog.kvsp")));
    QCOMPARE(panel->projectPath, path("prog"));
    QCOMPARE(PreferencesManager::lastProjectPath, path("prog"));
    QCOMPARE(titles, QStringList{path("prog")});

    // Removed so that its return proves the second click wrote the file.
    QVERIFY(QFile::remove(path("prog.kvsp")));
    click(panel->saveButton);

    QCOMPARE(dialogs.size(), 1);
    QVERIFY(QFileInfo::exists(path("prog.kvsp")));
    QVERIFY(messages().isEmpty());
}

// A known projectPath would let a plain save write first.kvsp without asking. Save as has to ask,
// write to the answer alone and make it the new projectPath.
void tst_SaveLoadPanel::saveAsAlwaysAsks()
{
    PreferencesManager::lastProjectPath = path("earlier.kvsp");
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    panel->projectPath = path("first.kvsp");
    dialogAnswer = path("second.kvsp");

    click(panel->saveAsButton);

    QCOMPARE(dialogs.size(), 1);
    // The dialogs start where the last project of the previous run lay.
    QCOMPARE(dialogs.first().startPath, path("earlier.kvsp"));
    QVERIFY(QFileInfo::exists(path("second.kvsp")));
    QVERIFY(!QFileInfo::exists(path("first.kvsp")));
    QCOMPARE(panel->projectPath, path("second.kvsp"));

    // Saving under a new name does not move the place the dialogs start from: after second.kvsp
    // was written, this one still starts at earlier.kvsp. Opening a project does move it, see
    // openFollowsTheProjectOpenedLast.
    dialogAnswer = path("third.kvsp");
    QVERIFY(panel->saveCodeAs());
    QCOMPARE(dialogs.last().startPath, path("earlier.kvsp"));
    QCOMPARE(panel->dialogStartPath, path("earlier.kvsp"));
}

void tst_SaveLoadPanel::cancelledDialogsChangeNothing_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled save as") << false << "Сохранить проект: Файл не выбран!";
    QTest::newRow("cancelled open") << true << "Открыть проект: Файл не выбран!";
}

// dialogAnswer is left empty, so the dialog counts as cancelled. Both paths are set beforehand,
// since a wrongly stored empty answer would not show on paths that were empty already.
void tst_SaveLoadPanel::cancelledDialogsChangeNothing()
{
    QFETCH(bool, open);
    QFETCH(QString, message);
    PreferencesManager::lastProjectPath = path("kept.kvsp");
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    panel->projectPath = path("kept.kvsp");
    QSignalSpy loaded(panel, &SaveLoadPanel::codeLoadComplete);
    const int heads = headCount();

    click(open ? panel->openButton : panel->saveAsButton);

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().kind,
             open ? SaveLoadPanel::FileDialogKind::Open : SaveLoadPanel::FileDialogKind::Save);
    QCOMPARE(dialogs.first().caption,
             open ? QString("Выберите файл...") : QString("Сохранить как..."));
    QCOMPARE(messages(), QStringList{message});
    QCOMPARE(panel->projectPath, path("kept.kvsp"));
    QCOMPARE(PreferencesManager::lastProjectPath, path("kept.kvsp"));
    QVERIFY(titles.isEmpty());
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(headCount(), heads);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList());
    // This asks a second time, so it must follow the check that one dialog was shown.
    if (!open)
        QVERIFY(!panel->saveCodeAs());
}

void tst_SaveLoadPanel::openButtonOpensTheChosenProject()
{
    // A project with a loose statement beside the Start block.
    field->codeBlocks->append(new CodeBlock(HardwareBlock,
                                            QPoint(300, 200),
                                            "void:Вперед на %int см",
                                            "vantor.moveForward(%d * 0.01f)",
                                            QColor(1, 2, 3)));
    // Written without the panel. The field is then cut back to a lone Start block, so the second
    // head found after opening can have come from the file alone.
    QVERIFY(saver->saveCode(field.get(), path("two.kvsp")));
    field->clearCodeBlocks();
    field->putNewStartBlock();
    QCOMPARE(headCount(), 1);

    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    QSignalSpy loaded(panel, &SaveLoadPanel::codeLoadComplete);
    dialogAnswer = path("two.kvsp");

    click(panel->openButton);

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().kind, SaveLoadPanel::FileDialogKind::Open);
    QCOMPARE(dialogs.first().filter, QString("Проекты Kivora Studio (*.kvsp)"));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(headCount(), 2);
    QCOMPARE(field->codeBlocks->at(1)->signature, QString("void:Вперед на %int см"));
    QCOMPARE(panel->projectPath, path("two.kvsp"));
    QCOMPARE(PreferencesManager::lastProjectPath, path("two.kvsp"));
    QCOMPARE(titles, QStringList{path("two.kvsp")});
    QVERIFY(messages().isEmpty());
}

void tst_SaveLoadPanel::unreadableProjectKeepsTheCurrentOne_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    // Breaks off inside an object, so parsing fails; the next row is valid JSON but holds an array
    // at its top.
    QTest::newRow("damaged JSON") << QByteArray("{\"heads\": [[{\"ObjectType\"") << true;
    QTest::newRow("not a JSON object") << QByteArray("[1, 2, 3]") << true;
}

void tst_SaveLoadPanel::unreadableProjectKeepsTheCurrentOne()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    // Leaving this block destroys the QFile, which closes it and writes out the bytes before the
    // panel reads them.
    if (exists) {
        QFile file(path("bad.kvsp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    panel->projectPath = path("current.kvsp");
    QSignalSpy loaded(panel, &SaveLoadPanel::codeLoadComplete);
    dialogAnswer = path("bad.kvsp");

    click(panel->openButton);

    QCOMPARE(messages().size(), 1);
    QCOMPARE(headCount(), 1);
    QCOMPARE(loaded.count(), 0);
    // The next save must not overwrite the file that could not be opened.
    QCOMPARE(panel->projectPath, path("current.kvsp"));
    QVERIFY(titles.isEmpty());
    // Goes to current.kvsp without asking, which the unchanged dialog count confirms. The bad file
    // keeps its size, 9 bytes for the array row.
    QVERIFY(panel->saveCode());
    QCOMPARE(dialogs.size(), 1);
    if (exists)
        QCOMPARE(QFile(path("bad.kvsp")).size(), qint64(content.size()));
    QVERIFY(QFileInfo::exists(path("current.kvsp")));
}

// The panel is called directly and never shown, as no mouse is needed. The parent folder of the
// answer does not exist and must not be created for the save.
void tst_SaveLoadPanel::failedWriteIsReportedAsFailure()
{
    SaveLoadPanel *panel = makePanel();
    dialogAnswer = path("missing-folder/prog.kvsp");

    QVERIFY(!panel->saveCodeAs());

    QCOMPARE(messages().size(), 1);
    QVERIFY(!QFileInfo::exists(path("missing-folder")));
    // The chosen name is the project path all the same; saving there fails again.
    QCOMPARE(panel->projectPath, path("missing-folder/prog.kvsp"));
    QCOMPARE(titles, QStringList{path("missing-folder/prog.kvsp")});
    // projectPath is set by now, so this retry skips the dialog: a second message, still one
    // dialog.
    QVERIFY(!panel->saveCode());
    QCOMPARE(messages().size(), 2);
    QCOMPARE(dialogs.size(), 1);
}

void tst_SaveLoadPanel::englishTranslationNamesTheTexts()
{
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en.qm"));
    // Installed before the panel is made, because the button texts are looked up then. It can be
    // removed before the checks: buttons and recorded dialogs keep the strings they got.
    QCoreApplication::installTranslator(&english);
    SaveLoadPanel *panel = makePanel();
    panel->saveCodeAs();
    panel->loadCode();
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(panel->saveButton->text(), QString("Save"));
    QCOMPARE(panel->openButton->text(), QString("Open"));
    QCOMPARE(panel->saveAsButton->text(), QString("Save as"));
    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).caption, QString("Save as..."));
    QCOMPARE(dialogs.at(1).caption, QString("Choose file..."));
    QCOMPARE(dialogs.at(1).filter, QString("Kivora Studio Projects (*.kvsp)"));
    QCOMPARE(messages(),
             (QStringList{"Save project: No file was selected.",
                          "Open project: No file was selected."}));
}

void tst_SaveLoadPanel::dialogsStartWhereTheLastProjectLies_data()
{
    // Paths are relative to the test's folder, which holds "lessons/".
    QTest::addColumn<QString>("lastProject");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("start"); // "~" is the home folder

    QTest::newRow("open starts in the last project's folder with no name")
        << "lessons/square.kvsp" << true << "lessons";
    QTest::newRow("open never offers a name without the extension")
        << "lessons/prog" << true << "lessons";
    QTest::newRow("open starts at home when the last folder is gone")
        << "gone/square.kvsp" << true << "~";
    QTest::newRow("open starts at home without a last project") << "" << true << "~";
    QTest::newRow("save as offers the last name with the extension")
        << "lessons/prog" << false << "lessons/prog.kvsp";
    QTest::newRow("save as offers the last name as it was")
        << "lessons/square.kvsp" << false << "lessons/square.kvsp";
}

void tst_SaveLoadPanel::dialogsStartWhereTheLastProjectLies()
{
    QFETCH(QString, lastProject);
    QFETCH(bool, open);
    QFETCH(QString, start);
    QVERIFY(QDir(dir->path()).mkdir("lessons"));
    // path() of an empty name leads to the test's folder and is not empty, so the row without a
    // last project needs its own case.
    PreferencesManager::lastProjectPath = lastProject.isEmpty() ? QString() : path(lastProject);
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);

    click(open ? panel->openButton : panel->saveAsButton);

    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().startPath, start == "~" ? QDir::homePath() : path(start));
}

// Two dialogs in a row: the first starts in the folder remembered before the panel was made, the
// second in the folder of the project just opened.
void tst_SaveLoadPanel::openFollowsTheProjectOpenedLast()
{
    QVERIFY(QDir(dir->path()).mkpath("lessons"));
    QVERIFY(QDir(dir->path()).mkpath("homework"));
    QVERIFY(saver->saveCode(field.get(), path("homework/circle.kvsp")));
    PreferencesManager::lastProjectPath = path("lessons/square.kvsp");
    SaveLoadPanel *panel = makePanel();
    openAndShow(panel);
    dialogAnswer = path("homework/circle.kvsp");

    click(panel->openButton);
    dialogAnswer.clear();
    click(panel->openButton);

    QCOMPARE(dialogs.size(), 2);
    QCOMPARE(dialogs.at(0).startPath, path("lessons"));
    QCOMPARE(dialogs.at(1).startPath, path("homework"));
}

QTEST_MAIN(tst_SaveLoadPanel)
#include "tst_saveloadpanel.moc"
