// What the flight preview assumes the sensors read, kept in the project file:
// written under its own key only when something is assumed, read back as it
// was, and a damaged key costs its values, never the project.
#include "support/messagesink.h"
#include "support/processes.h"
#include "support/wholefile.h"
#include "support/workspacefixture.h"

#include "editor/codefield.h"
#include "storage/codesaver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const obstacle = "readExternalRangeSensorValue";

QString dataPath(const QString &name)
{
    return QStringLiteral(KIVORA_TEST_DATA) + "/storage/" + name;
}

// The worked example (start, forward 50) with this text as its assumptions member.
QByteArray workedExampleWith(const QByteArray &member)
{
    QByteArray document = readWholeFile(dataPath("worked_example.kvsp"));
    const int studioVersion = document.indexOf("\"studio_version\"");
    document.insert(studioVersion, "\"sensor_assumptions\": " + member + ",\n    ");
    return document;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_SensorAssumptionsFile : public QObject
{
    Q_OBJECT

private slots:
    // Saved, opened again: the same values, the same program.
    void assumptionsSurviveSaveAndOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("flight.kvsp");
        CodeSaver saver(dir.path() + "/", "sketch");
        FlightAssumptions assumptions;
        QVERIFY(assumptions.set(obstacle, 3, 50));
        QVERIFY(assumptions.set(obstacle, 0, 120));
        QVERIFY(assumptions.set("getBatteryVoltage", 2.5, 3.45));
        {
            StudioField studio;
            QVERIFY(saver.loadCode(studio.field.get(), dataPath("worked_example.kvsp")));
            studio.field->flightAssumptions = assumptions;
            QVERIFY(saver.saveCodeAs(studio.field.get(), path));
        }
        const QJsonObject root = QJsonDocument::fromJson(readWholeFile(path)).object();
        QCOMPARE(root.value("sensor_assumptions").toArray().size(), 3);

        StudioField reopened;
        QVERIFY(saver.loadCode(reopened.field.get(), path));
        QCOMPARE(reopened.field->flightAssumptions, assumptions);
        QCOMPARE(reopened.field->getStartBlock()->next->codeCall,
                 QStringLiteral("vantor.moveForward(%d * 0.01f)"));
    }

    // A project that assumes nothing is written as before: byte for byte the
    // file the studio wrote, with no new key; and a file of the first version
    // opens with nothing assumed.
    void projectsAssumingNothingStayAsTheyWere_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("byteForByte"); // older files hold no block ids
        QTest::newRow("worked example") << "worked_example.kvsp" << true;
        QTest::newRow("own functions") << "own_functions.kvsp" << false;
        QTest::newRow("first version") << "first_version_worked_example.kvsp" << false;
    }

    void projectsAssumingNothingStayAsTheyWere()
    {
        QFETCH(QString, file);
        QFETCH(bool, byteForByte);
        CodeSaver saver(QString(), "sketch");
        StudioField studio;
        // Whatever the canvas assumed before is not the opened project's.
        QVERIFY(studio.field->flightAssumptions.set(obstacle, 0, 10));
        QVERIFY(saver.loadCode(studio.field.get(), dataPath(file)));
        QVERIFY(studio.field->flightAssumptions.isEmpty());
        const QByteArray written = CodeSaver::projectBytes(studio.field.get());
        QVERIFY(!written.contains("sensor_assumptions"));
        if (byteForByte)
            QCOMPARE(written, readWholeFile(dataPath(file)));
    }

    void damagedAssumptionsGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<int>("kept"); // of the obstacle's changes
        const QByteArray good =
            R"({"FromSeconds": 3, "Sensor": "readExternalRangeSensorValue", "Value": 50})";
        QTest::newRow("not an array") << QByteArray(R"("obstacle 50")") << 0;
        QTest::newRow("an object instead of an array") << good << 0;
        QTest::newRow("an entry that is no object") << "[7, " + good + "]" << 1;
        QTest::newRow("an unknown sensor")
            << "[" + QByteArray(good).replace("readExternalRangeSensorValue", "getWeather") + "]"
            << 0;
        QTest::newRow("a sensor the aircraft measures of itself")
            << "[" + QByteArray(good).replace("readExternalRangeSensorValue", "getPosX") + "]" << 0;
        QTest::newRow("a value given as text")
            << "[" + QByteArray(good).replace("50", "\"50\"") + "]" << 0;
        QTest::newRow("no value")
            << QByteArray(R"([{"FromSeconds": 3, "Sensor": "readExternalRangeSensorValue"}])") << 0;
        QTest::newRow("no moment")
            << QByteArray(R"([{"Sensor": "readExternalRangeSensorValue", "Value": 50}])") << 0;
        QTest::newRow("a moment before the flight")
            << "[" + QByteArray(good).replace(": 3,", ": -3,") + "]" << 0;
        QTest::newRow("a value past any sensor")
            << "[" + QByteArray(good).replace("50", "1e300") + "]" << 0;
        QByteArray many = "[";
        for (int i = 0; i < 150; ++i)
            many += QByteArray(good).replace(": 3,", ": " + QByteArray::number(i) + ",") + ",";
        many.chop(1);
        QTest::newRow("more than any project needs") << many + "]" << 100;
    }

    // The project opens with its program; the damaged values are left out
    // and the sensors read their defaults.
    void damagedAssumptionsGiveDefaults()
    {
        QFETCH(QByteArray, member);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.kvsp");
        QVERIFY(writeFile(path, workedExampleWith(member)));
        RecordingMessageSink sink;
        CodeSaver saver(QString(), "sketch");
        StudioField studio;
        QVERIFY(saver.loadCode(studio.field.get(), path));
        QVERIFY(studio.field->getStartBlock() && studio.field->getStartBlock()->next);
        QCOMPARE(studio.field->flightAssumptions.changes().size(), kept);
        QCOMPARE(studio.field->flightAssumptions.changesOf(obstacle).size(), kept);
    }

    // kivora-sketch --flight gives the assumed values in its first line.
    void flightJsonStartsWithTheAssumptions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("assumed.kvsp");
        const QByteArray member =
            R"([{"FromSeconds": 3, "Sensor": "readExternalRangeSensorValue", "Value": 50}])";
        QVERIFY(writeFile(path, workedExampleWith(member)));
        const ExporterRun run = runExporter({"--flight", path});
        QCOMPARE(run.exitCode, 0);
        const QByteArray first = run.out.left(run.out.indexOf('\n'));
        QCOMPARE(first,
                 QByteArray(R"({"assumed":[{"changes":[{"from":3,"value":50}],"model":"position",)"
                            R"("sensor":"readExternalRangeSensorValue"}]})"));
    }
};

QTEST_MAIN(tst_SensorAssumptionsFile)
#include "tst_sensorassumptionsfile.moc"
