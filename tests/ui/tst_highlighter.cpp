/*
 * Feeds short pieces of source text through Highlighter and compares the colours that come out,
 * character by character, with a mask of letters. Each test builds its own QTextDocument, attaches
 * a highlighter and calls rehighlight(). colourMask() then reads the format ranges left on every
 * text block's layout, and letterFor() turns each range's colour into a letter. Block comments are
 * the part with state across lines, so they are tested both in a finished text and after an edit
 * that ends one.
 */
#include "ui/highlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// Each character of the highlighted text is written as one letter naming the
// colour it got: k keyword, q Q-word, c comment, s string, f call, . none.
class tst_Highlighter : public QObject
{
    Q_OBJECT

private slots:
    void colouring_data();
    void colouring();
    void formatsCarryWeightAndSlant();
    void closingCommentRecoloursFollowingLines();

private:
    static QString colourMask(QTextDocument &document);
    static QChar letterFor(const QTextCharFormat &format);
};

// A colour outside the five gives '?', which no expected mask contains, so an unplanned colour
// fails the comparison instead of passing as plain text.
QChar tst_Highlighter::letterFor(const QTextCharFormat &format)
{
    const QColor colour = format.foreground().color();
    if (colour == QColor(Qt::darkBlue))
        return 'k';
    if (colour == QColor(Qt::darkMagenta))
        return 'q';
    if (colour == QColor(Qt::red))
        return 'c';
    if (colour == QColor(Qt::darkGreen))
        return 's';
    if (colour == QColor(Qt::blue))
        return 'f';
    return '?';
}

QString tst_Highlighter::colourMask(QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, hence the minus one: "int" has length 4 and gives
        // "...", and an empty line gives an empty string.
        QString line(block.length() - 1, '.');
        // Ranges are written in the order the layout holds them, so where two overlap the later
        // one decides the letter.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            for (int i = range.start; i < range.start + range.length; ++i)
                line[i] = letterFor(range.format);
        }
        lines.append(line);
    }
    return lines.join('\n');
}

void tst_Highlighter::colouring_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");

    QTest::newRow("keyword only as a whole word") << "int print;"
                                                  << "kkk.......";
    QTest::newRow("Q-word in a declaration") << "QString name;"
                                             << "qqqqqqq......";
    QTest::newRow("call colours the name but not the parenthesis") << "vantor.arm();"
                                                                   << ".......fff...";
    QTest::newRow("whole board name ARDUINO_NANO_328") << "#ifdef ARDUINO_NANO_328"
                                                       << ".......kkkkkkkkkkkkkkkk";
    // Unlike "int" in "print", the board name needs no word end after it: its 12 characters are
    // coloured and the X stays plain.
    QTest::newRow("board name prefix of a longer word") << "ARDUINO_NANOX"
                                                        << "kkkkkkkkkkkk.";
    QTest::newRow("two literals coloured from first to last quote") << "String a = \"x\" + \"y\";"
                                                                    << "kkkkkk.....sssssssss.";
    // The call and string colours win inside a comment: columns 7 to 13 are c, foo is f, the
    // parenthesis is c again and the quoted "a" is s.
    QTest::newRow("line comment overrides keyword, call and string recolour it")
        << "int x; // int foo(\"a\""
        << "kkk....cccccccfffcsss";
    // The single star serves both the opening and the closing mark, so the comment ends at the
    // third character and int is a keyword again.
    QTest::newRow("slash star slash is a whole comment") << "/*/ int"
                                                         << "ccc.kkk";
    QTest::newRow("block comment over four lines, reopened after close")
        << "a /* int\nint\nint\nx */ int /*y\nz"
        << "..cccccc\nccc\nccc\ncccc.kkk.ccc\nc";
    QTest::newRow("two block comments on one line") << "/*a*/ b /*c*/"
                                                    << "ccccc...ccccc";
    QTest::newRow("empty lines inside a block comment keep it open") << "/*\n\nint */ int"
                                                                     << "cc\n\ncccccc.kkk";
}

void tst_Highlighter::colouring()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);

    QTextDocument document(text);
    Highlighter highlighter(&document);
    // Runs the colouring at once, so the mask can be read without going back to the event loop.
    highlighter.rehighlight();

    QCOMPARE(colourMask(document), mask);
}

void tst_Highlighter::formatsCarryWeightAndSlant()
{
    QTextDocument document("int QString go(");
    Highlighter highlighter(&document);
    highlighter.rehighlight();

    const QVector<QTextLayout::FormatRange> formats = document.begin().layout()->formats();
    // The count is checked first because a failed QCOMPARE leaves the function, which keeps the
    // indexing below within the list.
    QCOMPARE(formats.size(), 3);
    QCOMPARE(formats[0].format.fontWeight(), 75);
    QCOMPARE(formats[1].format.fontWeight(), 75);
    QVERIFY(formats[2].format.fontItalic());
    QVERIFY(formats[2].format.fontWeight() != 75);
}

void tst_Highlighter::closingCommentRecoloursFollowingLines()
{
    QTextDocument document("/* open\nint\nint");
    document.documentLayout(); // a document reports edits once it is laid out
    Highlighter highlighter(&document);
    highlighter.rehighlight();
    QCOMPARE(colourMask(document), QString("ccccccc\nccc\nccc"));

    // Typing the closing mark on the first line ends the comment there; the
    // lines below are coloured anew.
    QTextCursor cursor(document.begin());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(" */");

    QCOMPARE(colourMask(document), QString("cccccccccc\nkkk\nkkk"));
}

QTEST_MAIN(tst_Highlighter)
#include "tst_highlighter.moc"
