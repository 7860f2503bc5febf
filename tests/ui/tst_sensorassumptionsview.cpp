// The flight preview's sensor list through the real window: it lists what
// the flight assumed for the sensors the program reads, a value set there is
// flown at once, is unsaved work, is undone with Ctrl+Z and saved with the
// project; and steps the flight does not show the effect of say so.
#define QTEST_QPA_MOUSE_HANDLING

#include "support/messagesink.h"
#include "support/programfactory.h"
#include "support/windowdriver.h"

#include "history/edithistory.h"
#include "library/blockcatalogue.h"
#include "ui/flightpreviewpanel.h"
#include "ui/saveloadpanel.h"
#include "ui/sensorassumptionsview.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {

// The key a value is stored under in flightAssumptions, and also the data behind the sensor's
// entry in sensorBox.
const char *const obstacle = "readExternalRangeSensorValue";

QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text().trimmed();
    return texts;
}

} // namespace

class tst_SensorAssumptionsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueSetInThePanelIsFlownUndoneAndSaved();
    void removingAValueFliesTheModelAgain();
    void aProgramReadingNoSensorSaysSo();
    void attitudeStepsSayTheFlightDoesNotShowThem();

private:
    // Looked up through the window on each call, because reopen can put another window in its
    // place and pointers kept from before would dangle.
    UI_Manager *ui() const { return window->uiManager; }
    FlightPreviewPanel *panel() const { return ui()->flightPreviewPanel(); }
    SensorAssumptionsView *view() const { return panel()->assumptionsView; }
    CodeBlock *append(int tab, const char *signature, const QString &typed = QString());
    // Take-off, forward 20 cm at a time while the obstacle is farther than
    // 70 cm, landing.
    void buildApproach();
    void openPanel();
    // Types the value and the second into the controls and presses "Задать".
    void setValue(const QString &value, const QString &second);
    // The last step's X is in metres; callers multiply by 100 and round, so 1.4 is compared as 140
    // without floating point noise. Waiting first keeps it from reading steps of a flight still
    // being computed.
    double landingX() const
    {
        panel()->waitForFlight();
        return panel()->flight().steps.constLast().x;
    }

    std::unique_ptr<MainWindow> window;
};

void tst_SensorAssumptionsView::init()
{
    windowdriver::startAfresh();
    windowdriver::reopen(window);
}

void tst_SensorAssumptionsView::cleanup()
{
    window.reset();
}

// Takes a copy of the library block with this signature and links it at the end of the chain under
// Start, after filling slot 0 if a text is given. Returns null when no such copy can be had.
CodeBlock *tst_SensorAssumptionsView::append(int tab, const char *signature, const QString &typed)
{
    CodeField *field = ui()->codeField;
    CodeBlock *block = ProgramParts::copyOf(*field->library, tab, QString::fromUtf8(signature));
    if (block == nullptr)
        return nullptr;
    if (!typed.isEmpty())
        ProgramParts::typeIn(block, 0, typed);
    block->linkAfter(field->getStartBlock()->getLast());
    return block;
}

// With the model's obstacle the loop reads 200, 180 and so on down to 80 and moves each time, then
// reads 60 and stops: seven moves of 20 cm.
void tst_SensorAssumptionsView::buildApproach()
{
    using namespace BlockCatalogue;
    CodeField *field = ui()->codeField;
    append(MotionTab, "void:Автовзлет");
    CodeBlock *loop = append(ConditionTab, "void:Пока верно %bool выполнять:");
    // Assembled from the inside out: the sensor goes into slot 0 of the comparison, 70 into slot
    // 1, and the whole comparison into the loop's condition.
    CodeBlock *far = ProgramParts::copyOf(*field->library, ConditionTab, "bool:  %a > %a  ");
    ProgramParts::copyOf(*field->library, SensorTab, "int:Расстояние до препятствия")
        ->placeInSlot(far, 0);
    ProgramParts::typeIn(far, 1, "70");
    far->placeInSlot(loop, 0);
    CodeBlock *forward = ProgramParts::copyOf(*field->library, MotionTab, "void:Вперед на %int см");
    ProgramParts::typeIn(forward, 0, "20");
    // Linked to the loop itself and not through append: this is the move the loop repeats.
    forward->linkAfter(loop);
    append(MotionTab, "void:Автопосадка");
    ui()->repaintProgram();
    // The program built is where the history starts.
    ui()->history->reset(true);
}

// Needs the program in place and the panel closed: the ticket click opens it, and the flight
// awaited here is what the checks read next.
void tst_SensorAssumptionsView::openPanel()
{
    windowdriver::click(window.get(),
                        windowdriver::ticketCentre(window.get(), UI_Manager::FlightPreviewIndex));
    QVERIFY(panel()->opened);
    QVERIFY(view()->isVisible());
    panel()->waitForFlight();
}

void tst_SensorAssumptionsView::setValue(const QString &value, const QString &second)
{
    for (const auto &typed :
         {std::make_pair(view()->valueBox, value), std::make_pair(view()->fromBox, second)}) {
        typed.first->setFocus();
        typed.first->selectAll();
        QTest::keyClicks(typed.first, typed.second);
    }
    QTest::mouseClick(view()->setButton, Qt::LeftButton);
}

// Follows one value through the window: set, undone, redone, saved and read back. The landing
// place shows at each stage whether the flight used it: 140 cm with the model, 0 with the fixed 50
// cm.
void tst_SensorAssumptionsView::valueSetInThePanelIsFlownUndoneAndSaved()
{
    buildApproach();
    openPanel();
    // The model's obstacle: 200 cm less X, below 70 cm 1.4 m on.
    QCOMPARE(qRound(landingX() * 100), 140);
    QCOMPARE(rows(view()->list),
             QStringList{"Расстояние до препятствия: от 200 до 21 см, меняется при полёте "
                         "вдоль X"});
    QCOMPARE(view()->sensorBox->currentData().toString(), QString(obstacle));
    QVERIFY(!ui()->hasUnsavedWork());

    setValue("50", "3");
    FlightAssumptions expected;
    // set() takes the second before the value, the other way round from setValue().
    QVERIFY(expected.set(obstacle, 3, 50));
    QCOMPARE(ui()->codeField->flightAssumptions, expected);
    // Take-off ends at 3 s: the first read sees the obstacle, no move is made.
    QCOMPARE(qRound(landingX() * 100), 0);
    QCOMPARE(rows(view()->list).value(1), QStringLiteral("с 3 с: 50 см"));
    QVERIFY(ui()->hasUnsavedWork());

    // Undoing the one change since the history was reset also takes back the unsaved mark.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(ui()->codeField->flightAssumptions.isEmpty());
    QCOMPARE(qRound(landingX() * 100), 140);
    QCOMPARE(rows(view()->list).size(), 1);
    QVERIFY(!ui()->hasUnsavedWork());

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui()->codeField->flightAssumptions, expected);
    QCOMPARE(qRound(landingX() * 100), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("approach.kvsp");
    ui()->saveLoadPanel()->projectPath = path;
    QVERIFY(ui()->saveProject());
    QVERIFY(!ui()->hasUnsavedWork());

    // The window is reopened from the path, so the assumptions found next have to come from the
    // saved file.
    windowdriver::reopen(window, path);
    QCOMPARE(ui()->codeField->flightAssumptions, expected);
    openPanel();
    QCOMPARE(qRound(landingX() * 100), 0);
    QCOMPARE(rows(view()->list).value(1), QStringLiteral("с 3 с: 50 см"));
}

// The value counts from second 5 on, so four reads still let the loop move, 4 * 20 = 80 cm, and
// the fifth one stops it.
void tst_SensorAssumptionsView::removingAValueFliesTheModelAgain()
{
    buildApproach();
    openPanel();
    setValue("50", "5");
    // Reads at 3.0, 3.6, 4.2 and 4.8 s see the model, the one at 5.4 s the obstacle.
    QCOMPARE(qRound(landingX() * 100), 80);
    QVERIFY(!view()->removeButton->isEnabled());
    // Row 0 is the model's line, row 1 the value set; the button is enabled once that value's row
    // is selected.
    view()->list->setCurrentRow(1);
    QVERIFY(view()->removeButton->isEnabled());
    QTest::mouseClick(view()->removeButton, Qt::LeftButton);
    QVERIFY(ui()->codeField->flightAssumptions.isEmpty());
    QCOMPARE(qRound(landingX() * 100), 140);
    QCOMPARE(rows(view()->list).size(), 1);
}

void tst_SensorAssumptionsView::aProgramReadingNoSensorSaysSo()
{
    append(BlockCatalogue::MotionTab, "void:Автовзлет");
    append(BlockCatalogue::MotionTab, "void:Автопосадка");
    ui()->repaintProgram();
    openPanel();
    QCOMPARE(rows(view()->list), QStringList{"Программа не читает датчики."});
    QVERIFY(!view()->setButton->isEnabled());
}

void tst_SensorAssumptionsView::attitudeStepsSayTheFlightDoesNotShowThem()
{
    append(BlockCatalogue::MotionTab, "void:Автовзлет");
    append(BlockCatalogue::MotionTab, "void:Тангаж на %int град.", "10");
    append(BlockCatalogue::MotionTab, "void:Автопосадка");
    ui()->repaintProgram();
    openPanel();
    // The slider positions count the steps from 0, one for each of the three blocks, so the pitch
    // block is step 1.
    QCOMPARE(panel()->flight().steps.size(), 3);
    const QList<bool> noted{false, true, false};
    for (int step = 0; step < 3; ++step) {
        panel()->slider->setValue(step);
        QCOMPARE(panel()->stepNote->isVisible(), noted.at(step));
    }
    // The loop left the slider on the landing step, whose note is hidden, so the pitch step is
    // chosen again before its text is read.
    panel()->slider->setValue(1);
    QVERIFY(panel()->stepNote->text().contains(QStringLiteral("наклона")));
}

QTEST_MAIN(tst_SensorAssumptionsView)
#include "tst_sensorassumptionsview.moc"
