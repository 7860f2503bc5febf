// kivora-random-events: the restless user as a command, for long runs.
//
//   kivora-random-events run --seed N [--events N] [--seconds S] [--log FILE]
//                            [--everything-shown]
//       Plays events drawn from the seed; every event is appended to the log
//       before it is sent, so a crash leaves the sequence behind. Exit 1 when
//       a rule broke (the seed, the rule and the log are printed). Odd seeds,
//       and any seed with --everything-shown, stage a search, a selection,
//       error marks and the flight preview before each undo and redo.
//   kivora-random-events replay FILE...
//       Plays each recorded sequence, checking after every event.
//   kivora-random-events minimize FILE --out FILE
//       Shrinks a failing sequence; each candidate is replayed in a process of
//       its own, so that crashes and sanitizer reports count as failures too.
//
// Every run uses a home folder of its own, made for it and removed after it.

#include "randomevents.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

const char failurePrefix[] = "RULE BROKEN: ";

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// The studio's own debug output would drown the report.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (qEnvironmentVariableIsSet("KIVORA_RANDOM_EVENTS_VERBOSE") || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

int run(const QStringList &args)
{
    bool ok = false;
    const quint64 seed = option(args, "--seed").toULongLong(&ok);
    if (!ok) {
        say("run needs --seed N");
        return 2;
    }
    const int events = option(args, "--events", "1000000000").toInt();
    const int seconds = option(args, "--seconds", "0").toInt();
    const QString logPath = option(args, "--log");
    std::unique_ptr<QFile> log;
    if (!logPath.isEmpty()) {
        log.reset(new QFile(logPath));
        if (!log->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            say("cannot write " + logPath);
            return 2;
        }
        log->write(QStringLiteral("# seed %1\n").arg(seed).toUtf8());
    }
    RandomEvents::Options options;
    // Every other seed undoes under a search, a selection, error marks and
    // the flight preview.
    options.everythingShown = seed % 2 == 1 || args.contains(QStringLiteral("--everything-shown"));
    options.progress = [seed](const QString &line) {
        say(QStringLiteral("seed %1: %2").arg(seed).arg(line));
    };
    if (log) {
        options.record = [&log](const RandomEvents::Event &event) {
            log->write((RandomEvents::toLine(event) + QLatin1Char('\n')).toUtf8());
            log->flush();
        };
    }
    const qint64 deadline =
        seconds > 0 ? QDateTime::currentMSecsSinceEpoch() + seconds * 1000LL : 0;
    const RandomEvents::Outcome outcome = RandomEvents::runRandom(seed, events, deadline, options);
    if (outcome.failed()) {
        say(QStringLiteral("seed %1: after event %2 of the sequence")
                .arg(seed)
                .arg(outcome.failedAt + 1));
        say(failurePrefix + outcome.failure);
        if (log)
            say("the sequence: " + logPath);
        return 1;
    }
    say(QStringLiteral("seed %1: %2 events, every rule held; %3")
            .arg(seed)
            .arg(outcome.played.size())
            .arg(outcome.summary));
    return 0;
}

int replay(const QStringList &files)
{
    int failures = 0;
    for (const QString &path : files) {
        RandomEvents::Sequence events;
        QString error;
        if (!RandomEvents::readFile(path, &events, &error)) {
            say(path + ": " + error);
            return 2;
        }
        const RandomEvents::Outcome outcome =
            RandomEvents::replay(events, RandomEvents::replayOptions(events));
        if (outcome.failed()) {
            say(QStringLiteral("%1: after event %2").arg(path).arg(outcome.failedAt + 1));
            say(failurePrefix + outcome.failure);
            ++failures;
        }
    }
    return failures > 0 ? 1 : 0;
}

// How a replay in a process of its own ends: empty when it passed, else the
// broken rule, or the crash or sanitizer report's first line.
QString
failureInChild(const QString &program, const RandomEvents::Sequence &events, const QString &folder)
{
    const QString path = folder + QStringLiteral("/candidate.txt");
    RandomEvents::writeFile(path, events);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {QStringLiteral("replay"), path});
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("hang");
    }
    const QString output = QString::fromUtf8(child.readAllStandardError());
    if (child.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crash");
    if (child.exitCode() == 0)
        return QString();
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(failurePrefix)))
            return line;
        // "ERROR: AddressSanitizer: heap-use-after-free on address ..." and
        // "... runtime error: ..." name the kind before the addresses.
        const QRegularExpressionMatch sanitizer =
            QRegularExpression(
                QStringLiteral("(ERROR: \\w+Sanitizer: [\\w-]+|runtime error: [^0-9']+)"))
                .match(line);
        if (sanitizer.hasMatch())
            return sanitizer.captured(1);
    }
    return QStringLiteral("exit %1").arg(child.exitCode());
}

int minimize(const QString &program, const QStringList &args)
{
    const QString in = args.value(1);
    const QString out = option(args, "--out");
    if (in.isEmpty() || out.isEmpty()) {
        say("minimize needs FILE --out FILE");
        return 2;
    }
    RandomEvents::Sequence events;
    QString error;
    if (!RandomEvents::readFile(in, &events, &error)) {
        say(in + ": " + error);
        return 2;
    }
    QTemporaryDir folder;
    auto failureOf = [&](const RandomEvents::Sequence &candidate) {
        return failureInChild(program, candidate, folder.path());
    };
    const QString failure = failureOf(events);
    if (failure.isEmpty()) {
        say(in + ": the sequence does not fail on replay");
        return 1;
    }
    say(in + ": " + failure);
    const RandomEvents::Sequence shortest = RandomEvents::minimize(events, failureOf, say);
    // The log's first line names the seed.
    QStringList comments;
    QFile original(in);
    if (original.open(QIODevice::ReadOnly)) {
        const QString first = QString::fromUtf8(original.readLine()).trimmed();
        if (first.startsWith(QLatin1String("# seed")))
            comments << first.mid(2);
    }
    comments << QStringLiteral("fails with: ") + failure;
    if (!RandomEvents::writeFile(out, shortest, comments)) {
        say("cannot write " + out);
        return 2;
    }
    say(QStringLiteral("%1 of %2 events still fail; written to %3")
            .arg(shortest.size())
            .arg(events.size())
            .arg(out));
    std::fprintf(stderr, "%s", qPrintable(RandomEvents::toText(shortest)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Its own home folder: the studio writes its preferences and build folder there.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    // As in the suite's tests (QTEST_MAIN sets it): fonts measure alike, so
    // blocks and palette entries lie where a recorded sequence aims.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("run"))
        return run(args);
    if (command == QLatin1String("replay") && args.size() > 1)
        return replay(args.mid(1));
    if (command == QLatin1String("minimize"))
        return minimize(app.applicationFilePath(), args);
    say("usage: kivora-random-events run --seed N [--events N] [--seconds S] [--log FILE]\n"
        "                                [--everything-shown]\n"
        "       kivora-random-events replay FILE...\n"
        "       kivora-random-events minimize FILE --out FILE");
    return 2;
}
