/*
 * Checks the panel that shows the generated sketch in a text view: where it places the view, when
 * it hands text over, and how little of the document it replaces. Each test builds a panel on a
 * bare window with a surface at a known place, feeds it through setCodeText() and reads the view
 * or spies on the signals of its document. Text reaches a shown view at once but is held back for
 * a hidden one, so tests about the text show both window and view first. The window owns the
 * surface, layout and panel, and deleting it ends a test.
 */
#include "ui/codebrowserpanel.h"
#include "ui/highlighter.h"
#include "ui/surface.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

class tst_CodeBrowserPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionPlacesColouredView_data();
    void constructionPlacesColouredView();
    void resizeFollowsSurfaceAndWidth();
    void sameTextIsNotSetAgain();
    void newTextKeepsScrollPosition();
    void typedTextIsReplacedByNextRegeneration();
    void openedPanelShowsView();
    void onlyTheChangedTextIsReplaced_data();
    void onlyTheChangedTextIsReplaced();
    void hiddenViewTakesTheTextWhenShownOrRead();

private:
    CodeBrowserPanel *makePanel();
    static QString longSketch(int lines, const QString &marker = QString());

    QWidget *window = nullptr;
    QHBoxLayout *layout = nullptr;
    Surface *surface = nullptr;
};

void tst_CodeBrowserPanel::init()
{
    // The scale is static and outlives a test, so a row that set 1.5 would otherwise change the
    // geometry of the tests after it.
    UI_Panel::uiScaleFactor = 1.0f;
    window = new QWidget;
    window->resize(1000, 640);
    layout = new QHBoxLayout(window);
    surface = new Surface;
    surface->setParent(window);
    // The expected positions in the tests are counted from this rectangle, whose right edge is
    // that of the window.
    surface->setGeometry(600, 10, 400, 600);
}

void tst_CodeBrowserPanel::cleanup()
{
    // Takes its children along, so surface and layout are not valid again until init() assigns
    // them.
    delete window;
    window = nullptr;
}

CodeBrowserPanel *tst_CodeBrowserPanel::makePanel()
{
    // Parented to the window so it goes first when the window is deleted.
    auto *panel = new CodeBrowserPanel(surface, layout, QString(), QSize(40, 40), QPoint(2, 0), 20);
    panel->setParent(window);
    return panel;
}

// The marker is appended even when empty, so the plain sketch ends with a line break and an empty
// last line. Two sketches of equal length but different markers therefore differ in the last line
// alone.
QString tst_CodeBrowserPanel::longSketch(int lines, const QString &marker)
{
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QString("  vantor.moveForward(%1 * 0.01f); // step %1").arg(i);
    text << marker;
    return text.join('\n');
}

void tst_CodeBrowserPanel::constructionPlacesColouredView_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("scale 1") << 1.0f << 320 << 50 << 10;
    // Each value is the one of scale 1 times 1.5: 320 gives 480, 50 gives 75 and 10 gives 15.
    QTest::newRow("scale 1.5") << 1.5f << 480 << 75 << 15;
}

void tst_CodeBrowserPanel::constructionPlacesColouredView()
{
    QFETCH(float, scale);
    QFETCH(int, width);
    QFETCH(int, ticket);
    QFETCH(int, pointSize);
    UI_Panel::uiScaleFactor = scale;

    CodeBrowserPanel *panel = makePanel();

    QCOMPARE(panel->openWidth, width);
    QCOMPARE(panel->openColor, QColor(232, 144, 70, 200));
    QCOMPARE(panel->closedColor, QColor(232, 144, 70, 100));
    QCOMPARE(panel->widgets.size(), 1);
    QCOMPARE(panel->widgets.first().data(), panel->codeView);
    QCOMPARE(panel->codeView->parentWidget(), window);
    // At scale 1 the view starts at 600 + 50 + 2 = 652, right of the ticket strip, and is 320 - 50
    // - 4 = 266 wide. The 2 pixel border on each side also makes the height 600 - 4 = 596.
    QCOMPARE(panel->codeView->pos(), QPoint(600 + ticket + 2, 12));
    QCOMPARE(panel->codeView->size(), QSize(width - ticket - 4, 596));
    QCOMPARE(panel->codeView->font().family(), QString("Courier"));
    QVERIFY(panel->codeView->font().fixedPitch());
    QCOMPARE(panel->codeView->font().pointSize(), pointSize);
    QVERIFY(!panel->codeView->isReadOnly());
    QCOMPARE(panel->highlighter->document(), panel->codeView->document());
}

void tst_CodeBrowserPanel::resizeFollowsSurfaceAndWidth()
{
    CodeBrowserPanel *panel = makePanel();
    surface->setGeometry(500, 0, 500, 400);
    panel->openWidth = 420;

    panel->resize();

    QCOMPARE(panel->panelWidth, 420);
    QCOMPARE(panel->panelHeight, 400);
    // Same sums with the moved surface: 500 + 50 + 2 = 552 across and 0 + 2 down.
    QCOMPARE(panel->codeView->pos(), QPoint(552, 2));
    QCOMPARE(panel->codeView->size(), QSize(420 - 54, 396));
}

void tst_CodeBrowserPanel::sameTextIsNotSetAgain()
{
    CodeBrowserPanel *panel = makePanel();
    window->show();
    panel->codeView->show();
    panel->setCodeText("void loop() {}");
    QSignalSpy changes(panel->codeView->document(), &QTextDocument::contentsChanged);

    panel->setCodeText("void loop() {}");
    QCOMPARE(changes.count(), 0);

    panel->setCodeText("void setup() {}");
    // Also proves that the spy is connected, without which the zero above would mean nothing.
    QVERIFY(changes.count() > 0);
    QCOMPARE(panel->codeView->toPlainText(), QString("void setup() {}"));
}

void tst_CodeBrowserPanel::newTextKeepsScrollPosition()
{
    CodeBrowserPanel *panel = makePanel();
    window->show();
    panel->codeView->show();
    panel->setCodeText(longSketch(300));
    QScrollBar *bar = panel->codeView->verticalScrollBar();
    // Half of the range is then at least 50 away from both ends, so a jump to the top or bottom
    // cannot pass for a kept position.
    QVERIFY(bar->maximum() > 100);
    bar->setValue(bar->maximum() / 2);
    const int position = bar->value();

    panel->setCodeText(longSketch(300));
    QCOMPARE(bar->value(), position);

    panel->setCodeText(longSketch(300, "  vantor.land();"));
    QCOMPARE(bar->value(), position);
    // The new text is coloured through to its last line.
    const QTextBlock last = panel->codeView->document()->lastBlock();
    QCOMPARE(last.text(), QString("  vantor.land();"));
    QVERIFY(!last.layout()->formats().isEmpty());
}

void tst_CodeBrowserPanel::typedTextIsReplacedByNextRegeneration()
{
    CodeBrowserPanel *panel = makePanel();
    window->show();
    panel->codeView->show();
    panel->setCodeText("int a;");
    panel->codeView->moveCursor(QTextCursor::End);

    QTest::keyClicks(panel->codeView, " int b;");
    QCOMPARE(panel->codeView->toPlainText(), QString("int a; int b;"));
    const QTextBlock typed = panel->codeView->document()->firstBlock();
    QCOMPARE(typed.layout()->formats().size(), 2); // both keywords coloured

    // This equals the text set last, yet the view holds something else by now. A panel that
    // compared only with the last text it was given would skip the call and leave the typed words
    // standing.
    panel->setCodeText("int a;");
    QCOMPARE(panel->codeView->toPlainText(), QString("int a;"));
}

void tst_CodeBrowserPanel::onlyTheChangedTextIsReplaced_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("mostReplaced"); // characters taken out or put in

    const QString sketch = longSketch(300);
    const QString line = "  vantor.moveForward(150 * 0.01f); // step 150\n";
    QString changedLine = sketch;
    changedLine.replace("moveForward(150 ", "moveForward(999 ");
    QString insertedLine = sketch;
    insertedLine.insert(sketch.indexOf(line), "  vantor.land();\n");
    QString removedLine = sketch;
    removedLine.remove(sketch.indexOf(line), line.size());
    QTest::newRow("one line changed") << sketch << changedLine << 3;
    // The new line has 16 characters and its line break, which makes 17.
    QTest::newRow("one line put in") << sketch << insertedLine << 17;
    QTest::newRow("one line taken out") << sketch << removedLine << int(line.size());
    QTest::newRow("first line changed") << sketch << "//" + sketch.mid(2) << 2;
    QTest::newRow("text added at the end") << sketch << sketch + "\n}" << 2;
    // Six characters go out and 14 come in; the larger number counts.
    QTest::newRow("everything different") << "int a;"
                                          << "void loop() {}" << 14;
    // Both emoji are surrogate pairs with the same first half. The bound of 2 lets the whole pair
    // be replaced, since changing the second half alone would cut a character in two.
    QTest::newRow("emoji changed in a string") << "print(\"\U0001F600\");"
                                               << "print(\"\U0001F601\");" << 2;
    // The document keeps "\r\n" as one line break, so positions in the string and in the document
    // drift apart. The bound is wide enough for the whole text: the added part has 15 characters.
    QTest::newRow("carriage returns typed into a string")
        << sketch << sketch + "\nprint(\"a\r\nb\");" << sketch.size() + 16;
    QTest::newRow("after carriage returns") << "a\r\nb;\nc;"
                                            << "a\r\nb;\nd;" << 20;
}

// Each new sketch replaces only the run of characters that changed, and the
// view then holds the new sketch exactly, coloured.
void tst_CodeBrowserPanel::onlyTheChangedTextIsReplaced()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, mostReplaced);
    CodeBrowserPanel *panel = makePanel();
    window->show();
    panel->codeView->show();
    panel->setCodeText(before);
    QSignalSpy changes(panel->codeView->document(), &QTextDocument::contentsChange);

    panel->setCodeText(after);

    QVERIFY(!changes.isEmpty());
    int replaced = 0;
    // contentsChange carries position, characters removed and characters added. Taking the larger
    // of the last two counts 150 changed to 999 as 3, not 6.
    for (const QList<QVariant> &change : qAsConst(changes))
        replaced += qMax(change.at(1).toInt(), change.at(2).toInt());
    QVERIFY2(replaced <= mostReplaced, qPrintable(QString::number(replaced)));
    QString shown = panel->codeView->toPlainText();
    QCOMPARE(shown, QString(after).replace("\r\n", "\n"));
    QVERIFY(!panel->isTextEdited());
    // A replaced sketch leaves no undo step, so Ctrl+Z in the view cannot bring an older one back.
    QVERIFY(!panel->codeView->document()->isUndoAvailable());
}

// A closed panel's view does not lay out or colour sketches nobody sees; it
// takes the last one when it is shown, and a reader gets it at once.
void tst_CodeBrowserPanel::hiddenViewTakesTheTextWhenShownOrRead()
{
    CodeBrowserPanel *panel = makePanel();
    QSignalSpy changes(panel->codeView->document(), &QTextDocument::contentsChanged);
    panel->setCodeText(longSketch(50));
    panel->setCodeText(longSketch(60));
    QCOMPARE(changes.count(), 0);
    // Reading through viewText() puts the waiting text into the document, and only the latest one.
    QCOMPARE(panel->viewText(), longSketch(60));

    panel->setCodeText(longSketch(70));
    // Read directly from the view, the document still has the 60 lines, because the view is hidden
    // and the 70 lines are waiting.
    QCOMPARE(panel->codeView->toPlainText(), longSketch(60));
    window->show();
    panel->codeView->show();
    QCOMPARE(panel->codeView->toPlainText(), longSketch(70));
    // The last block is the empty line of the empty marker and has nothing to colour, so the one
    // before it is looked at.
    QVERIFY(!panel->codeView->document()->lastBlock().previous().layout()->formats().isEmpty());
}

void tst_CodeBrowserPanel::openedPanelShowsView()
{
    CodeBrowserPanel *panel = makePanel();
    window->show();

    panel->render();
    QVERIFY(panel->codeView->isHidden());

    // Setting the flag alone shows nothing; render() carries it over to the view. The window must
    // be shown already, as isVisible() is false under a hidden parent.
    panel->opened = true;
    panel->render();
    QVERIFY(panel->codeView->isVisible());
}

QTEST_MAIN(tst_CodeBrowserPanel)
#include "tst_codebrowserpanel.moc"
