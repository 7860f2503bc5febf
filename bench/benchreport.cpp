/*
 * Summarises the samples of each figure and prints them in one of two forms. In JSON mode add
 * writes a line to standard output at once and printTable does nothing. Otherwise add only notes
 * progress on standard error, and printTable later prints the stored figures in the order they
 * came.
 */
#include "bench/benchreport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

double Figure::median() const
{
    if (samples.isEmpty())
        return 0.0;
    QVector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const int middle = sorted.size() / 2;
    // Sorting a copy keeps the samples in run order. Samples 4, 1, 3 give index 1 of the sorted
    // list, which is 3; samples 9, 1, 4, 2 average the sorted 2 and 4 to 3.
    return sorted.size() % 2 ? sorted.at(middle) : (sorted.at(middle - 1) + sorted.at(middle)) / 2;
}

double Figure::min() const
{
    return samples.isEmpty() ? 0.0 : *std::min_element(samples.begin(), samples.end());
}

double Figure::max() const
{
    return samples.isEmpty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

void Report::add(const Figure &figure)
{
    figures.append(figure);
    if (!json) {
        std::fprintf(stderr, "  measured %s, N = %d\n", qPrintable(figure.name), figure.blocks);
        return;
    }
    QJsonObject line;
    line.insert(QStringLiteral("name"), figure.name);
    line.insert(QStringLiteral("N"), figure.blocks);
    line.insert(QStringLiteral("median"), figure.median());
    line.insert(QStringLiteral("min"), figure.min());
    line.insert(QStringLiteral("max"), figure.max());
    line.insert(QStringLiteral("unit"), figure.unit);
    line.insert(QStringLiteral("runs"), figure.samples.size());
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    // Flushed so that a reader on a pipe gets the line now, not when the buffer fills.
    std::fflush(stdout);
}

void Report::printTable() const
{
    if (json)
        return;
    std::printf("%-34s %8s %10s %10s %10s %5s %5s\n",
                "figure",
                "N",
                "median",
                "min",
                "max",
                "unit",
                "runs");
    for (const Figure &figure : figures) {
        std::printf("%-34s %8d %10.3f %10.3f %10.3f %5s %5d\n",
                    qPrintable(figure.name),
                    figure.blocks,
                    figure.median(),
                    figure.min(),
                    figure.max(),
                    qPrintable(figure.unit),
                    int(figure.samples.size()));
    }
    std::fflush(stdout);
}
