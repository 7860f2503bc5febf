/*
 * Checks how PreferencesManager reads prefs.json from the application folder and writes it back.
 * The preferences live in static members that outlast a test, so init() resets the folder,
 * members, recorded messages and write hook before a row runs, and cleanup() removes the folder
 * again. A test then prepares a file or members, calls loadAllPreferences() or
 * saveAllPreferences(), and compares the members, the JSON on disk or the messages in the
 * recording sink. The _data() functions hold the rows, and their expected values depend on the
 * starting values that the matching test function assigns before loading.
 */
#include "app/preferencesmanager.h"
#include "support/messagesink.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QtTest>

// HOME points at a folder of this test alone, so the application folder below
// it is ours to create, fill and remove.
class tst_Preferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileKeepsDefaults();
    void readRules_data();
    void readRules();
    void savedFileLoadsBack();
    void saveAfterUnreadableLoadKeepsBuildFolder();
    void failedSaveReportsAndKeepsPreviousFile_data();
    void failedSaveReportsAndKeepsPreviousFile();
    void canvasZoomStaysInItsRange_data();
    void canvasZoomStaysInItsRange();

private:
    // What the user is told.
    RecordingMessageSink user;

    // Built from the home path at each call, and it has to name the same folder that
    // PreferencesManager uses, or the tests would prepare one file and load another.
    static QString appFolder() { return QDir::homePath() + "/KivoraStudioForVantor"; }
    static QString prefsPath() { return appFolder() + "/prefs.json"; }
    static void writePrefs(const QByteArray &content);
    static QSize screenSize();
    static void resetMembers();
};

// Creates the folder first because QFile does not create missing parents. The file is closed when
// the function returns, so the whole content is on disk before a load begins. A failing QVERIFY
// here leaves this helper, not the test that called it.
void tst_Preferences::writePrefs(const QByteArray &content)
{
    QDir().mkpath(appFolder());
    QFile file(prefsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QSize tst_Preferences::screenSize()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// QtTest calls this before each data row as well as before each plain test. Removing the folder
// here too covers files left by a run that stopped before cleanup(), and the tests for a missing
// file or folder rely on finding nothing.
void tst_Preferences::init()
{
    QDir(appFolder()).removeRecursively();
    resetMembers();
    user.clear();
    PreferencesManager::writeHook = nullptr;
}

// Also called in the middle of savedFileLoadsBack(), so that values found after the load must have
// come from the file. The build folder is left empty, which lets a test see that loading fills it
// in.
void tst_Preferences::resetMembers()
{
    PreferencesManager::backgroundColor = QColor(57, 57, 57);
    PreferencesManager::lastSelectedCOM.clear();
    PreferencesManager::lastSelectedBoard.clear();
    PreferencesManager::lastSelectedProgrammer.clear();
    PreferencesManager::lastProjectPath.clear();
    PreferencesManager::buildFolderPath.clear();
    PreferencesManager::windowSize = QSize(0, 0);
    PreferencesManager::windowPosition = QPoint(0, 0);
    PreferencesManager::uiScaleFactor = 1.0f;
    PreferencesManager::flightCeilingMetres = PreferencesManager::defaultFlightCeilingMetres;
    PreferencesManager::flightFenceMetres = PreferencesManager::defaultFlightFenceMetres;
}

void tst_Preferences::cleanup()
{
    // The hook is static and would otherwise make saves in later tests fail.
    PreferencesManager::writeHook = nullptr;
    QDir(appFolder()).removeRecursively();
}

void tst_Preferences::missingFileKeepsDefaults()
{
    // A value other than the empty one set by init() shows that a load without a file leaves the
    // programmer alone.
    PreferencesManager::lastSelectedProgrammer = "Wireless";
    PreferencesManager::loadAllPreferences();

    QVERIFY(!PreferencesManager::prefsIsLoaded());
    // The build folder was empty before the load, so this default is set even though no file was
    // read. The separator at the end is part of the expected value.
    QCOMPARE(PreferencesManager::buildFolderPath,
             QDir::toNativeSeparators(QDir::homePath() + "/KivoraStudioForVantor/"));
    QCOMPARE(PreferencesManager::windowSize, QSize(0, 0));
    QCOMPARE(PreferencesManager::uiScaleFactor, 1.0f);
    QCOMPARE(PreferencesManager::lastSelectedProgrammer, QString("Wireless"));
    QCOMPARE(PreferencesManager::backgroundColor, QColor(57, 57, 57));
    // Loading must not create the folder as a side effect.
    QVERIFY(!QDir(appFolder()).exists());
}

// Before each load the programmer is "Wireless", the board "Vantor v8" and the
// build folder "/opt/build", so each row shows which members a file resets.
void tst_Preferences::readRules_data()
{
    // The limits depend on the screen the test runs on, so the expected geometry is computed from
    // it instead of being written as fixed numbers.
    const QSize screen = screenSize();
    const QString appFolderNative = QDir::toNativeSeparators(appFolder() + "/");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("programmer");
    QTest::addColumn<QString>("board");
    // The value "/opt/build" is a marker for rows without a usable build_folder: readRules()
    // expects the application folder for it, not that path.
    QTest::addColumn<QString>("buildFolder");
    QTest::addColumn<QColor>("background");

    // The geometry expected when the file gives no usable position or size: both coordinates are 0
    // and the size is the minimum of 300 by 200.
    const QRect smallest(0, 0, 300, 200);
    const QColor grey(57, 57, 57);
    // A missing programmer keeps its previous value while a missing board is cleared, hence
    // "Wireless" next to an empty string. The rows below without these members expect the same
    // pair.
    QTest::newRow("damaged json reads as empty object")
        << QByteArray("{ not json") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    QTest::newRow("array instead of object reads as empty object")
        << QByteArray("[1, 2]") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    // Values are not converted between types: the string "2" gives the default scale 1.0, not 2.0,
    // and the number 7 does not become a board name.
    QTest::newRow("wrong member types read as missing")
        << QByteArray(R"({"window_width": "800", "window_position_x": true,
                          "ui_scale_factor": "2", "last_selected_board": 7,
                          "last_selected_programmer": 3, "build_folder": [],
                          "background_color": 12})")
        << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    QTest::newRow("small window grows to the minimum")
        << QByteArray(R"({"window_width": 100, "window_height": 50,
                          "last_selected_board": "Vantor v7"})")
        << smallest << 1.0f << "Wireless"
        << "Vantor v7"
        << "/opt/build" << grey;
    // The position is limited so that a window of minimum size still fits, and the size is limited
    // separately to the whole screen. On an area of 800 by 600 the result is position (500, 400)
    // with size 800 by 600.
    QTest::newRow("position past the screen stays on it")
        << QByteArray(R"({"window_position_x": 100000, "window_position_y": 100000,
                          "window_width": 100000, "window_height": 100000})")
        << QRect(screen.width() - 300, screen.height() - 200, screen.width(), screen.height())
        << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    QTest::newRow("negative position becomes zero")
        << QByteArray(R"({"window_position_x": -40, "window_position_y": -5,
                          "window_width": 400, "window_height": 300})")
        << QRect(0, 0, 400, 300) << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    // Too small a scale falls back to 1.0 and is not raised to the nearest allowed value. The next
    // row checks the same for 0.05, which is larger but still below 0.1.
    QTest::newRow("tiny scale means unset")
        << QByteArray(R"({"ui_scale_factor": 0.005})") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    QTest::newRow("scale below a tenth means unset")
        << QByteArray(R"({"ui_scale_factor": 0.05})") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    // Rounding goes to the nearest integer, not down: 20.6 becomes 21 and 640.6 becomes 641, while
    // 10.4 becomes 10 and 480.4 becomes 480. The screen must be at least 641 by 480, or the size
    // limit would change the result.
    QTest::newRow("window size in fractions is rounded")
        << QByteArray(R"({"window_position_x": 10.4, "window_position_y": 20.6,
                          "window_width": 640.6, "window_height": 480.4})")
        << QRect(10, 21, 641, 480) << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    QTest::newRow("scale kept") << QByteArray(R"({"ui_scale_factor": 1.5})") << smallest << 1.5f
                                << "Wireless"
                                << ""
                                << "/opt/build" << grey;
    // Unlike a scale that is too small, one that is too large is limited to 5.0 and does not fall
    // back to 1.0.
    QTest::newRow("huge scale capped")
        << QByteArray(R"({"ui_scale_factor": 1e12})") << smallest << 5.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
    // An empty string counts as a present value, so it clears "Wireless", whereas a missing member
    // would keep it.
    QTest::newRow("present programmer replaces the previous one")
        << QByteArray(R"({"last_selected_programmer": ""})") << smallest << 1.0f << ""
        << ""
        << "/opt/build" << grey;
    // The relative path is dropped, not appended: the result is the application folder itself,
    // without "build" below it.
    QTest::newRow("relative build folder means the application folder")
        << QByteArray(R"({"build_folder": "build"})") << smallest << 1.0f << "Wireless"
        << "" << appFolderNative << grey;
    // The double slash must survive, which shows that an absolute path is not normalised.
    QTest::newRow("absolute build folder used as written")
        << QByteArray(R"({"build_folder": "/srv/kivora//out"})") << smallest << 1.0f << "Wireless"
        << ""
        << "/srv/kivora//out" << grey;
    // The hexadecimal pairs 10, 20 and 30 are 16, 32 and 48 in decimal.
    QTest::newRow("background colour by name")
        << QByteArray(R"({"background_color": "#102030"})") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << QColor(16, 32, 48);
    QTest::newRow("unknown colour name keeps the background")
        << QByteArray(R"({"background_color": "no-such-colour"})") << smallest << 1.0f << "Wireless"
        << ""
        << "/opt/build" << grey;
}

void tst_Preferences::readRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QRect, geometry);
    QFETCH(float, scale);
    QFETCH(QString, programmer);
    QFETCH(QString, board);
    QFETCH(QString, buildFolder);
    QFETCH(QColor, background);

    writePrefs(content);
    // These previous values differ from what a reset gives, so a member that the load forgets to
    // reset shows up. The scale of 2.0, for example, must become 1.0 when the file has none.
    PreferencesManager::lastSelectedProgrammer = "Wireless";
    PreferencesManager::lastSelectedBoard = "Vantor v8";
    PreferencesManager::lastSelectedCOM = "/dev/ttyUSB0";
    PreferencesManager::lastProjectPath = "/tmp/old.kvsp";
    PreferencesManager::uiScaleFactor = 2.0f;
    PreferencesManager::buildFolderPath = "/opt/build";
    // The build folder is reset to the application folder before the file is
    // read; only a build_folder member changes it again.
    const QString expectedBuildFolder =
        buildFolder == "/opt/build" ? QDir::toNativeSeparators(appFolder() + "/") : buildFolder;

    PreferencesManager::loadAllPreferences();

    // Holds for the damaged and array rows too: a file that could be opened counts as loaded even
    // when its content gives no object.
    QVERIFY(PreferencesManager::prefsIsLoaded());
    // Position and size are joined into one rectangle so that a row needs a single geometry
    // column.
    QCOMPARE(QRect(PreferencesManager::windowPosition, PreferencesManager::windowSize), geometry);
    QCOMPARE(PreferencesManager::uiScaleFactor, scale);
    QCOMPARE(PreferencesManager::lastSelectedProgrammer, programmer);
    QCOMPARE(PreferencesManager::lastSelectedBoard, board);
    // No row contains a port or a project path, so both must be cleared in all of them.
    QCOMPARE(PreferencesManager::lastSelectedCOM, QString());
    QCOMPARE(PreferencesManager::lastProjectPath, QString());
    QCOMPARE(PreferencesManager::buildFolderPath, expectedBuildFolder);
    QCOMPARE(PreferencesManager::backgroundColor, background);
    // Bad content is handled silently; even the damaged file must not produce a message.
    QVERIFY(user.messages.isEmpty());
}

void tst_Preferences::savedFileLoadsBack()
{
    // Saving does not create the folder, as the "application folder missing" row below shows, so
    // it has to exist first.
    QDir().mkpath(appFolder());
    PreferencesManager::windowPosition = QPoint(10, 20);
    // Larger than the minimum of 300 by 200, so the limits applied while loading leave it
    // unchanged on a screen of at least this size.
    PreferencesManager::windowSize = QSize(400, 300);
    PreferencesManager::lastSelectedCOM = "/dev/ttyACM0";
    PreferencesManager::lastSelectedBoard = "Vantor v7";
    PreferencesManager::lastSelectedProgrammer = "Wireless";
    // The Cyrillic name checks that text outside ASCII survives the way through the file.
    PreferencesManager::lastProjectPath = "/home/pilot/Полёт.kvsp";
    PreferencesManager::uiScaleFactor = 1.5f;
    PreferencesManager::buildFolderPath = "/srv/build";
    PreferencesManager::backgroundColor = QColor(0xAB, 0xCD, 0xEF);
    // 3.25 and 6.5, like the scale 1.5, have exact binary forms, so the comparisons after loading
    // need no tolerance.
    PreferencesManager::flightCeilingMetres = 3.25;
    PreferencesManager::flightFenceMetres = 6.5;

    PreferencesManager::saveAllPreferences();
    QVERIFY(user.messages.isEmpty());

    QFile file(prefsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks for a line break, four spaces and a quote, the start of a member in indented JSON.
    // Compact output would have none.
    QVERIFY(text.contains("\n    \"")); // indented form
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    QCOMPARE(json.value("studio_version").toString(), QString("2.1.4"));
    QCOMPARE(json.value("commit_hash").toString(), QString("_"));
    // The colour is written in lower case with six digits, without an alpha part.
    QCOMPARE(json.value("background_color").toString(), QString("#abcdef"));
    QCOMPARE(json.value("window_position_x").toInt(), 10);

    // Without this reset the comparisons below would pass on the values assigned above, even if
    // loading did nothing.
    resetMembers();
    PreferencesManager::loadAllPreferences();
    QVERIFY(PreferencesManager::prefsIsLoaded());
    QCOMPARE(PreferencesManager::flightCeilingMetres, 3.25);
    QCOMPARE(PreferencesManager::flightFenceMetres, 6.5);
    QCOMPARE(PreferencesManager::windowPosition, QPoint(10, 20));
    QCOMPARE(PreferencesManager::windowSize, QSize(400, 300));
    QCOMPARE(PreferencesManager::lastSelectedCOM, QString("/dev/ttyACM0"));
    QCOMPARE(PreferencesManager::lastSelectedBoard, QString("Vantor v7"));
    QCOMPARE(PreferencesManager::lastSelectedProgrammer, QString("Wireless"));
    QCOMPARE(PreferencesManager::lastProjectPath, QString("/home/pilot/Полёт.kvsp"));
    QCOMPARE(PreferencesManager::uiScaleFactor, 1.5f);
    QCOMPARE(PreferencesManager::buildFolderPath, QString("/srv/build"));
    QCOMPARE(PreferencesManager::backgroundColor, QColor(0xAB, 0xCD, 0xEF));
}

void tst_Preferences::saveAfterUnreadableLoadKeepsBuildFolder()
{
    // There is no file yet, so this load fails but still sets the build folder. The folder is
    // created afterwards, so that the save has somewhere to write.
    PreferencesManager::loadAllPreferences();
    QVERIFY(!PreferencesManager::prefsIsLoaded());
    QDir().mkpath(appFolder());
    PreferencesManager::windowPosition = QPoint(110, 80);
    PreferencesManager::windowSize = QSize(1021, 640);

    PreferencesManager::saveAllPreferences();

    QFile file(prefsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // The default set by the failed load must reach the file; an empty string here would mean that
    // it was lost.
    QCOMPARE(json.value("build_folder").toString(), QDir::toNativeSeparators(appFolder() + "/"));
    QCOMPARE(json.value("window_position_x").toInt(), 110);
    QCOMPARE(json.value("window_height").toInt(), 640);
}

// The rows name the three places where a save can fail: opening a path that is a folder, opening a
// file in a folder that does not exist, and writing after a successful open.
void tst_Preferences::failedSaveReportsAndKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("preferences path names a folder") << "folder";
    QTest::newRow("application folder missing") << "missing";
    QTest::newRow("write error midway") << "write";
}

// The "missing" case needs no branch in the set-up, because init() has already removed the
// application folder.
void tst_Preferences::failedSaveReportsAndKeepsPreviousFile()
{
    QFETCH(QString, failure);
    const QByteArray previous = R"({"window_width": 640})";
    if (failure == "folder") {
        QVERIFY(QDir().mkpath(prefsPath()));
    } else if (failure == "write") {
        writePrefs(previous);
        // Stands in for a disk error: five bytes reach the QSaveFile, then the hook reports
        // failure. QSaveFile writes to a temporary file and replaces the target on commit, so the
        // previous content can survive.
        PreferencesManager::writeHook = [](QSaveFile &file, const QByteArray &data) {
            file.write(data.left(5));
            return false;
        };
    }
    PreferencesManager::lastProjectPath = "/tmp/new.kvsp";

    PreferencesManager::saveAllPreferences();

    // Comparing the whole list also proves that the user is told once and not several times.
    QCOMPARE(user.titles(), QStringList{"Preferences json file open error!"});
    QVERIFY(!user.texts().first().isEmpty());
    QCOMPARE(user.messages.first().kind, UserMessages::Message::Kind::Information);
    if (failure == "folder")
        QVERIFY(QFileInfo(prefsPath()).isDir());
    // A failed save must not create the folder either.
    if (failure == "missing")
        QVERIFY(!QDir(appFolder()).exists());
    if (failure == "write") {
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), previous);
        // A leftover temporary file from the interrupted write would appear in this list as a
        // second name.
        QCOMPARE(QDir(appFolder()).entryList(QDir::Files), QStringList{"prefs.json"});
    }
}

// The expected values show a range of 50 to 200 and a default of 100. Numbers outside the range go
// to the nearest limit, while a value of the wrong type gives the default.
void tst_Preferences::canvasZoomStaysInItsRange_data()
{
    // Holds raw JSON text that is pasted into the object, so a row can supply a number in any
    // notation or a quoted string.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("zoom");
    QTest::newRow("zoom in range kept") << QByteArray("150") << 150;
    QTest::newRow("fraction rounded") << QByteArray("80.6") << 81;
    QTest::newRow("below the range raised") << QByteArray("10") << 50;
    // 3e9 is above 2147483647, the largest 32-bit int, so the limit has to be applied before the
    // conversion to int.
    QTest::newRow("past the int range does not overflow") << QByteArray("3e9") << 200;
    QTest::newRow("huge number does not overflow") << QByteArray("1e300") << 200;
    QTest::newRow("huge negative number does not overflow") << QByteArray("-1e300") << 50;
    QTest::newRow("text means unset") << QByteArray("\"big\"") << 100;
}

void tst_Preferences::canvasZoomStaysInItsRange()
{
    QFETCH(QByteArray, value);
    QFETCH(int, zoom);
    writePrefs("{\"canvas_zoom_percent\": " + value + "}");
    // 70 is within the range but is not the expected result of any row, so a load that leaves the
    // zoom untouched fails.
    PreferencesManager::canvasZoomPercent = 70;

    PreferencesManager::loadAllPreferences();

    QCOMPARE(PreferencesManager::canvasZoomPercent, zoom);
}

// Creates the GUI application object before the tests run; screenSize() needs it to reach the
// primary screen.
QTEST_MAIN(tst_Preferences)
#include "tst_preferences.moc"
