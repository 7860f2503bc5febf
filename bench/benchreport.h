#pragma once

#include <QList>
#include <QString>
#include <QVector>

// One measured figure: every sample of it, summarised as median, min and max.
struct Figure
{
    Figure(QString name, int blocks, QString unit)
        : name(std::move(name)), blocks(blocks), unit(std::move(unit))
    {}

    static Figure
    single(QString name, int blocks, double value, QString unit = QStringLiteral("ms"))
    {
        Figure figure(std::move(name), blocks, std::move(unit));
        figure.add(value);
        return figure;
    }

    void add(double sample) { samples.append(sample); }
    double median() const;
    double min() const;
    double max() const;

    QString name;
    int blocks = 0;
    QString unit;
    QVector<double> samples;
};

// Collects the figures; prints each as one JSON line as it comes (--json), or
// all of them as a table at the end.
class Report
{
public:
    explicit Report(bool json) : json(json) {}

    void add(const Figure &figure);
    void printTable() const;

private:
    bool json = false;
    QList<Figure> figures;
};
