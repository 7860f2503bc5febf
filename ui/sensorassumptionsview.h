#pragma once

#include "preview/flightassumptions.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;

// The flight preview's list of what the sensors the program reads were
// assumed to read, with the controls that change it: a sensor, a value and
// the moment of the flight from which it holds ("obstacle at 50 cm from
// 3 s"; from 0 s it is simply the value). It shows and asks; the panel keeps
// the values with the program and flies again.
class SensorAssumptionsView : public QWidget
{
    Q_OBJECT

public:
    explicit SensorAssumptionsView(QWidget *parent = nullptr);

    // The sensors the program reads (core calls) and what is assumed.
    void showAssumptions(const QStringList &sensorsRead, const FlightAssumptions &assumptions);
    const FlightAssumptions &assumptions() const { return shown; }

    QListWidget *list = nullptr;
    QComboBox *sensorBox = nullptr;
    QDoubleSpinBox *valueBox = nullptr;
    QDoubleSpinBox *fromBox = nullptr;
    QPushButton *setButton = nullptr;
    QPushButton *removeButton = nullptr;

signals:
    // The user set or removed a value: these are the values now.
    void assumptionsEdited(const FlightAssumptions &assumptions);

private:
    void fillList();
    void fillSensorBox();
    void sensorChosen();
    void setValue();
    void removeSelected();

    FlightAssumptions shown;
    QStringList listed; // the sensors the list shows, as core calls
};
