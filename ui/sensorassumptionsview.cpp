/*
 * Shows the sensors a program reads with their default values and the assumed changes over flight
 * time, and lets the user add or remove such changes. showAssumptions is the way in: it stores the
 * assumptions, derives the listed sensors and refills both the list and the sensor box from them.
 * An edit updates the stored copy and emits assumptionsEdited but leaves the list as it was, so
 * new rows appear only with the next showAssumptions. Rows find their change by its index in that
 * copy, which ties the list to the assumptions it was filled from.
 */
#include "sensorassumptionsview.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A list row's change index; sensor rows hold none.
const int changeRole = Qt::UserRole;
// Real changes are numbered from 0, so -1 cannot be mistaken for one.
const int noChange = -1;
const QColor sensorRowColor(60, 60, 60);

} // namespace

SensorAssumptionsView::SensorAssumptionsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sensorAssumptions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Датчики в этом полёте:")));

    list = new QListWidget();
    list->setWordWrap(true);
    column->addWidget(list, 1);

    // The sensor's whole name on a row of its own; its value, the second
    // from which it holds and the buttons below.
    sensorBox = new QComboBox();
    column->addWidget(sensorBox);
    auto *editor = new QHBoxLayout();
    valueBox = new QDoubleSpinBox();
    valueBox->setRange(-FlightAssumptions::maxMagnitude, FlightAssumptions::maxMagnitude);
    valueBox->setToolTip(tr("Значение датчика"));
    editor->addWidget(valueBox, 1);
    fromBox = new QDoubleSpinBox();
    fromBox->setRange(0, FlightAssumptions::maxSeconds);
    fromBox->setDecimals(1);
    fromBox->setPrefix(tr("с "));
    fromBox->setSuffix(tr(" с"));
    fromBox->setToolTip(tr("С какой секунды полёта"));
    editor->addWidget(fromBox, 1);
    setButton = new QPushButton(tr("Задать"));
    editor->addWidget(setButton);
    removeButton = new QPushButton(tr("Убрать"));
    editor->addWidget(removeButton);
    column->addLayout(editor);

    connect(sensorBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &SensorAssumptionsView::sensorChosen);
    connect(setButton, &QPushButton::clicked, this, &SensorAssumptionsView::setValue);
    connect(removeButton, &QPushButton::clicked, this, &SensorAssumptionsView::removeSelected);
    // Remove works only on a change row; with no current row, or on a sensor's own row, the button
    // is disabled.
    connect(list, &QListWidget::currentRowChanged, this, [this] {
        const QListWidgetItem *item = list->currentItem();
        removeButton->setEnabled(item && item->data(changeRole).toInt() != noChange);
    });
    // Comes last because it fills and enables widgets created above.
    showAssumptions(QStringList(), FlightAssumptions());
}

void SensorAssumptionsView::showAssumptions(const QStringList &sensorsRead,
                                            const FlightAssumptions &assumptions)
{
    // Stored first: the sensors listed depend on the assumptions as well as on what the program
    // reads.
    shown = assumptions;
    listed = FlightSensors::listed(sensorsRead, shown);
    fillList();
    fillSensorBox();
}

void SensorAssumptionsView::fillList()
{
    list->clear();
    if (listed.isEmpty()) {
        auto *item = new QListWidgetItem(tr("Программа не читает датчики."), list);
        item->setFlags(Qt::NoItemFlags);
    }
    const QVector<SensorChange> &changes = shown.changes();
    for (const QString &call : qAsConst(listed)) {
        const FlightSensors::Sensor *sensor = FlightSensors::find(call);
        auto *item = new QListWidgetItem(
            tr("%1: %2").arg(FlightSensors::name(*sensor), FlightSensors::defaultText(*sensor)),
            list);
        item->setData(changeRole, noChange);
        item->setForeground(sensorRowColor);
        // The index kept is the one in the whole change list, not the position under this sensor.
        // If changes 0 and 2 belong to this sensor and 1 to another, its rows hold 0 and 2.
        for (int i = 0; i < changes.size(); ++i) {
            if (changes.at(i).sensor != call)
                continue;
            auto *change = new QListWidgetItem(
                tr("    с %1 с: %2")
                    .arg(QLocale().toString(changes.at(i).fromSeconds, 'g', 6),
                         FlightSensors::valueText(*sensor, changes.at(i).value)),
                list);
            change->setData(changeRole, i);
        }
    }
    removeButton->setEnabled(false);
}

void SensorAssumptionsView::fillSensorBox()
{
    // Remembered before clearing, so a refill keeps the user's sensor if it is still offered.
    const QString chosen = sensorBox->currentData().toString();
    // Clearing and adding items would each run sensorChosen on a half-filled box; it is called
    // once at the end instead.
    QSignalBlocker quiet(sensorBox);
    sensorBox->clear();
    for (const QString &call : qAsConst(listed)) {
        const FlightSensors::Sensor *sensor = FlightSensors::find(call);
        if (FlightSensors::canBeAssumed(*sensor))
            sensorBox->addItem(FlightSensors::name(*sensor), call);
    }
    // findData gives -1 for a sensor no longer offered, which qMax turns into the first entry.
    sensorBox->setCurrentIndex(qMax(0, sensorBox->findData(chosen)));
    const bool any = sensorBox->count() > 0;
    for (QWidget *control : {static_cast<QWidget *>(sensorBox),
                             static_cast<QWidget *>(valueBox),
                             static_cast<QWidget *>(fromBox),
                             static_cast<QWidget *>(setButton)})
        control->setEnabled(any);
    sensorChosen();
}

void SensorAssumptionsView::sensorChosen()
{
    const FlightSensors::Sensor *sensor = FlightSensors::find(sensorBox->currentData().toString());
    if (!sensor)
        return;
    // An int sensor takes whole values, as its call returns them.
    valueBox->setDecimals(sensor->type == 'f' ? 2 : 0);
    const QString unit = FlightSensors::unit(*sensor);
    valueBox->setSuffix(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

void SensorAssumptionsView::setValue()
{
    // Edits a copy, so a refused value leaves the shown assumptions untouched.
    FlightAssumptions edited = shown;
    if (!edited.set(sensorBox->currentData().toString(), fromBox->value(), valueBox->value()))
        return;
    // Setting what already holds emits nothing.
    if (edited == shown)
        return;
    shown = edited;
    emit assumptionsEdited(shown);
}

void SensorAssumptionsView::removeSelected()
{
    const QListWidgetItem *item = list->currentItem();
    const int index = item ? item->data(changeRole).toInt() : noChange;
    if (index == noChange)
        return;
    // The index is valid only while the list matches the stored changes, since removing one shifts
    // those after it.
    shown.remove(index);
    emit assumptionsEdited(shown);
}
