// Flight scripts put together block by block for the flight preview's tests,
// and the simulated aircraft flying the sketch the studio writes for them:
// compiled by the platform's build script, run with --track 1, its track
// read back as the preview's steps.
#pragma once

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "blocks/variable.h"
#include "library/blockcatalogue.h"
#include "library/blockslibrary.h"
#include "preview/flightpreview.h"
#include "support/workspacefixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A main script built statement by statement: add() appends a block with its
// slots typed in (an opener's body follows it until close()); value blocks
// are made with block() and placed into slots by hand. Between
// beginFunction() and endFunction() statements go into an own function.
struct FlightScript
{
    StudioField studio;
    CodeBlock *start = nullptr;
    CodeBlock *last = nullptr;
    QList<CodeBlock *> openers;
    FlightAssumptions assumptions;

    FlightScript()
    {
        if (!studio.field->getStartBlock())
            studio.field->putNewStartBlock();
        start = studio.field->getStartBlock();
        last = start;
    }

    CodeBlock *block(int tab, const char *signature)
    {
        return studio.copyOf(tab, QString::fromUtf8(signature));
    }

    // A value block of the tab with its slots typed in.
    CodeBlock *value(int tab, const char *signature, const QStringList &typed = {})
    {
        CodeBlock *made = block(tab, signature);
        for (int i = 0; i < typed.size(); ++i)
            ProgramParts::typeIn(made, i, typed.at(i));
        return made;
    }

    CodeBlock *add(int tab, const char *signature, const QStringList &typed = {})
    {
        return append(value(tab, signature, typed));
    }

    CodeBlock *append(CodeBlock *statement)
    {
        statement->linkAfter(last);
        last = statement;
        if (isCompoundOpener(statement->type))
            openers.append(statement);
        return statement;
    }

    // A compound block whose condition is the value block given.
    CodeBlock *addWith(int tab, const char *signature, CodeBlock *condition)
    {
        CodeBlock *opener = block(tab, signature);
        condition->placeInSlot(opener, 0);
        return append(opener);
    }

    void close() { last = openers.takeLast()->getLast(); }

    Variable *variable(const QString &name, int type)
    {
        auto *variable = new Variable;
        variable->type = type;
        variable->name = name;
        variable->latinName = toLatinString(name);
        studio.library().variables.append(variable);
        return variable;
    }

    // An own function on the My blocks tab with its header on the canvas;
    // statements go into its body until endFunction().
    CodeBlock *beginFunction(const char *signature, const char *codeCall, QList<QString> params)
    {
        CodeBlock *entry = studio.library().addBlock(CallBlock,
                                                     QString::fromUtf8(signature),
                                                     QString::fromUtf8(codeCall),
                                                     BlocksLibrary::userBlocksTabIndex,
                                                     QColor(200, 120, 60));
        entry->addParamsNames(&params);
        auto *header = new CodeBlock(*entry, FunctionHeaderBlock);
        header->position = QPoint(700, 100 + 300 * studio.field->getFunctionHeaders().size());
        studio.field->addNewCodeBlock(header);
        mainLast = last;
        last = header;
        return header;
    }

    void endFunction() { last = mainLast; }

    // A copy of the header's parameter block, as dragged into a slot of its body.
    static CodeBlock *parameter(CodeBlock *header, int index)
    {
        return new CodeBlock(*header->args->at(index));
    }

    // The program as the studio flies it, after writing its sketch.
    FlightProgram program()
    {
        studio.sketch();
        FlightProgram flown = FlightPreview::programOf(studio.field->getStartBlock(),
                                                       studio.field->getFunctionHeaders(),
                                                       studio.library().variables);
        flown.assumptions = assumptions;
        return flown;
    }

    FlightRecord fly(const FlightLimits &limits = FlightLimits())
    {
        return FlightPreview::fly(program(), limits);
    }

private:
    CodeBlock *mainLast = nullptr;
};

// What the simulated aircraft did with a sketch.
struct SimulatedFlight
{
    bool compiled = false;
    QString log; // the build's output when it failed, else the aircraft's
    QVector<FlightStep> track;
};

// Compiles sketches and flies them in the simulated aircraft, a few at once.
class SimulatedAircraft
{
public:
    struct Job
    {
        QString sketch;
        QStringList arguments; // the simulator's options besides --track
    };

    static QVector<SimulatedFlight> fly(const QVector<Job> &jobs, int atOnce = 3)
    {
        QVector<SimulatedFlight> flights(jobs.size());
        for (int first = 0; first < jobs.size(); first += atOnce) {
            const int end = qMin(int(jobs.size()), first + atOnce);
            std::vector<std::unique_ptr<QTemporaryDir>> folders;
            std::vector<std::unique_ptr<QProcess>> builds;
            for (int i = first; i < end; ++i) {
                folders.emplace_back(new QTemporaryDir);
                builds.emplace_back(startBuild(*folders.back(), jobs.at(i).sketch));
            }
            std::vector<std::unique_ptr<QProcess>> runs;
            for (int i = first; i < end; ++i) {
                QProcess &build = *builds.at(size_t(i - first));
                SimulatedFlight &flight = flights[i];
                build.waitForFinished(300000);
                flight.compiled =
                    build.exitStatus() == QProcess::NormalExit && build.exitCode() == 0;
                flight.log = QString::fromUtf8(build.readAll());
                runs.emplace_back(new QProcess);
                if (flight.compiled) {
                    QStringList arguments{"--track", "1", "--max-lines", "2000000"};
                    arguments << "--real-seconds"
                              << "120" << jobs.at(i).arguments;
                    runs.back()->setProcessChannelMode(QProcess::MergedChannels);
                    runs.back()->start(folders.at(size_t(i - first))->filePath("sketch.elf"),
                                       arguments);
                }
            }
            for (int i = first; i < end; ++i) {
                QProcess &run = *runs.at(size_t(i - first));
                if (!flights[i].compiled)
                    continue;
                run.waitForFinished(300000);
                // A sketch that dies (a stack run out, a division by zero)
                // has flown what it printed.
                flights[i].log = QString::fromUtf8(run.readAll());
                flights[i].track = trackOf(flights[i].log);
            }
        }
        return flights;
    }

    // The track lines from the flight script's start (the wait before it
    // is the generated loop()'s), as the preview's steps.
    static QVector<FlightStep> trackOf(const QString &log)
    {
        static const QRegularExpression track(
            R"(\[\s*([0-9.]+) s\] track (\w+) (\S+) (\S+) (\S+) (\S+))");
        QVector<FlightStep> steps;
        double startSeconds = -1;
        for (const QString &line : log.split('\n')) {
            const QRegularExpressionMatch match = track.match(line);
            if (!match.hasMatch())
                continue;
            if (startSeconds < 0) {
                startSeconds = match.captured(1).toDouble() + 1.0;
                continue;
            }
            FlightStep step;
            step.command = match.captured(2);
            step.t = match.captured(1).toDouble() - startSeconds;
            step.x = match.captured(3).toDouble();
            step.y = match.captured(4).toDouble();
            step.z = match.captured(5).toDouble();
            step.yaw = match.captured(6).toDouble();
            steps.append(step);
        }
        return steps;
    }

private:
    static QProcess *startBuild(const QTemporaryDir &folder, const QString &sketch)
    {
        auto *build = new QProcess;
        build->setProcessChannelMode(QProcess::MergedChannels);
        const QString path = folder.filePath("sketch.ino");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(sketch.toUtf8());
        file.close();
        build->start("python3",
                     {QStringLiteral(KIVORA_BINARY_DIR "/run-platformio.py"),
                      "-f",
                      path,
                      "-b",
                      "UNDEF",
                      "-t",
                      "build"});
        return build;
    }
};
