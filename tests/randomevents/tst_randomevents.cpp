// The restless user in the suite: a fixed seed for a short run, and every
// sequence in data/randomevents replayed (the shrunk sequences of faults the
// driver found, and an everyday one that keeps the replay itself honest).

#include "randomevents.h"

#include <QDir>
#include <QTest>

class tst_RandomEvents : public QObject
{
    Q_OBJECT

private slots:
    void fixedSeedKeepsEveryRule();
    void undoUnderSearchSelectionMarksAndPreviewKeepsEveryRule();
    void recordedSequencesKeepEveryRule_data();
    void recordedSequencesKeepEveryRule();
    void sequenceTextRoundTrips();

private:
    static QString report(const RandomEvents::Outcome &outcome, const QString &origin);
};

QString tst_RandomEvents::report(const RandomEvents::Outcome &outcome, const QString &origin)
{
    const RandomEvents::Sequence played = outcome.played.mid(0, outcome.failedAt + 1);
    return QStringLiteral("%1, after event %2: %3\nThe events:\n%4")
        .arg(origin)
        .arg(outcome.failedAt + 1)
        .arg(outcome.failure)
        .arg(RandomEvents::toText(played));
}

void tst_RandomEvents::fixedSeedKeepsEveryRule()
{
    // Fewer under the sanitizers, which run ten times slower (set by CMake).
    const int events = qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS")
                           ? qEnvironmentVariableIntValue("KIVORA_RANDOM_EVENTS")
                           : 800;
    const quint64 seed = 20261216;
    const RandomEvents::Outcome outcome = RandomEvents::runRandom(seed, events, 0, {});
    QVERIFY2(!outcome.failed(), qPrintable(report(outcome, QStringLiteral("seed %1").arg(seed))));
    QVERIFY(outcome.played.size() >= events);
}

// Undos and redos replace the program while a palette search shows its
// results, blocks are selected, a failed upload's error marks are set and the
// flight preview is open: nothing may keep a block the undo released (the
// sanitizer build sees any that is used).
void tst_RandomEvents::undoUnderSearchSelectionMarksAndPreviewKeepsEveryRule()
{
    const int events = qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS")
                           ? qEnvironmentVariableIntValue("KIVORA_RANDOM_EVENTS")
                           : 600;
    const quint64 seed = 20261218;
    RandomEvents::Options options;
    options.everythingShown = true;
    const RandomEvents::Outcome outcome = RandomEvents::runRandom(seed, events, 0, options);
    QVERIFY2(!outcome.failed(), qPrintable(report(outcome, QStringLiteral("seed %1").arg(seed))));
    int staged = 0;
    int undos = 0;
    for (const RandomEvents::Event &event : outcome.played) {
        staged += event.kind == RandomEvents::Event::Kind::Stage;
        undos +=
            event.kind == RandomEvents::Event::Kind::Key &&
            (event.key == QLatin1String("Ctrl+Z") || event.key == QLatin1String("Ctrl+Shift+Z"));
    }
    QVERIFY2(staged >= 15 && undos >= 10,
             qPrintable(QStringLiteral("%1 stages, %2 undos and redos").arg(staged).arg(undos)));
}

void tst_RandomEvents::recordedSequencesKeepEveryRule_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(QStringLiteral(KIVORA_TEST_DATA "/randomevents"));
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void tst_RandomEvents::recordedSequencesKeepEveryRule()
{
    QFETCH(QString, path);
    RandomEvents::Sequence events;
    QString error;
    QVERIFY2(RandomEvents::readFile(path, &events, &error), qPrintable(error));
    const RandomEvents::Outcome outcome =
        RandomEvents::replay(events, RandomEvents::replayOptions(events));
    QVERIFY2(!outcome.failed(), qPrintable(report(outcome, path)));
}

void tst_RandomEvents::sequenceTextRoundTrips()
{
    const QString text =
        QStringLiteral("press 10 20\nmove 11 21\nrelease 12 22 R\n"
                       "wheel 300 200 -2\nwheel 300 200 1 Ctrl\nkey Ctrl+Shift+Z\n"
                       "key Ctrl+Equal\nkey Ctrl+Minus\nkey Ctrl+0\ntype скорость 5\n"
                       "stage search вперед\nstage marks\nstage preview\nstage rewrite\n"
                       "answer 2\n");
    RandomEvents::Sequence events;
    QString error;
    QVERIFY2(RandomEvents::fromText("# a comment\n" + text, &events, &error), qPrintable(error));
    QCOMPARE(events.size(), 15);
    QCOMPARE(RandomEvents::toText(events), text);
    QVERIFY(!RandomEvents::fromText(QStringLiteral("press 10\n"), &events, &error));
    QVERIFY(error.contains(QStringLiteral("line 1")));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("key Ctrl+Q\n"), &events, &error));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("stage search\n"), &events, &error));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("stage lunch\n"), &events, &error));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("wheel 1 2 3 Alt\n"), &events, &error));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("answer\n"), &events, &error));
    QVERIFY(!RandomEvents::fromText(QStringLiteral("answer -1\n"), &events, &error));
}

QTEST_MAIN(tst_RandomEvents)
#include "tst_randomevents.moc"
