/*
 * Runs saved gcc output through ErrorParserGCC and compares the error records it collects. A data
 * row names a fixture and the records expected from it, in order; both sides go through
 * describe(), so one comparison covers file, line, column, context and message. The last test
 * parses twice with one parser and then parses an empty text, to show that a new parse replaces
 * the old records instead of adding to them.
 */
#include "support/fakebuildscript.h"
#include "toolchain/errorparsergcc.h"

#include <QtTest>

// Each record flattened to one string so a whole list compares in one step.
static QString describe(const SourceCodeError &error)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(error.file)
        .arg(error.line)
        .arg(error.column)
        .arg(error.context, error.message);
}

static QString sketchError(int line, int column, const QString &context, const QString &message)
{
    SourceCodeError error;
    error.file = QStringLiteral("sketch.ino");
    error.line = line;
    error.column = column;
    error.context = context;
    error.message = message;
    return describe(error);
}

static QStringList describeAll(const QList<SourceCodeError> &errors)
{
    QStringList lines;
    for (const SourceCodeError &error : errors)
        lines << describe(error);
    return lines;
}

class tst_ErrorParserGCC : public QObject
{
    Q_OBJECT

private slots:
    void parsesRealCompilerOutput_data();
    void parsesRealCompilerOutput();
    void parsingAgainReplacesTheList();
};

void tst_ErrorParserGCC::parsesRealCompilerOutput_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");

    // The expected context keeps the line break and the space after the heading, because the
    // comparison is exact; a parser that trimmed them would fail these rows.
    const QString flightScript = QStringLiteral("In function ‘void flightScript()’\n ");

    QTest::newRow("errors of one function are listed once with its context")
        << "one_function.txt"
        << QStringList{
               sketchError(5, 3, flightScript, "‘moveForward’ was not declared in this scope"),
               sketchError(6, 21, flightScript, "‘undefinedValue’ was not declared in this scope")};

    QTest::newRow("errors of two functions are listed once each with their own context")
        << "two_functions.txt"
        << QStringList{
               sketchError(2,
                           3,
                           "In function ‘void takeOff()’\n ",
                           "‘liftUp’ was not declared in this scope"),
               sketchError(7, 11, flightScript, "‘missingCounter’ was not declared in this scope")};

    // The word fatal stays at the end of the context and is not part of the message, which starts
    // after the error mark.
    QTest::newRow("fatal error before any function is kept with an empty context")
        << "fatal_error.txt"
        << QStringList{sketchError(1, 10, "\n fatal ", "MissingCore.h: No such file or directory")};

    QTest::newRow("file scope errors take the context printed last before them")
        << "file_scope.txt"
        << QStringList{
               sketchError(1, 1, "\n ", "‘UnknownType’ does not name a type"),
               sketchError(4, 3, flightScript, "‘land’ was not declared in this scope"),
               sketchError(
                   7, 15, "At global scope\n ", "‘missingStart’ was not declared in this scope")};

    QTest::newRow("warnings alone give no errors") << "warnings.txt" << QStringList{};

    QTest::newRow("warnings next to an error leave only the error")
        << "warnings_and_error.txt"
        << QStringList{sketchError(4,
                                   14,
                                   "In function ‘int flightScript()’\n ",
                                   "‘notDeclared’ was not declared in this scope")};

    // The cut off error must not reach the list half filled; just the complete one at 2:3 is
    // expected.
    QTest::newRow("error line cut off before its caret line is dropped")
        << "error_without_two_lines.txt"
        << QStringList{sketchError(
               2, 3, "In function ‘void takeOff()’\n ", "‘liftUp’ was not declared in this scope")};
}

void tst_ErrorParserGCC::parsesRealCompilerOutput()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);

    ErrorParserGCC parser;
    // The fixtures are read as UTF-8 because the curly quotes take three bytes each and would not
    // match the expected text in a one-byte encoding.
    parser.parseErrors(QString::fromUtf8(readGccFixture(fixture)));
    QCOMPARE(describeAll(*parser.getErrorList()), expected);
}

void tst_ErrorParserGCC::parsingAgainReplacesTheList()
{
    ErrorParserGCC parser;
    const QString output = QString::fromUtf8(readGccFixture("two_functions.txt"));
    parser.parseErrors(output);
    const QStringList first = describeAll(*parser.getErrorList());
    parser.parseErrors(output);
    QCOMPARE(describeAll(*parser.getErrorList()), first);

    // An empty output is a parse as well: it has to clear the records that the calls above left.
    parser.parseErrors(QString());
    QVERIFY(parser.getErrorList()->isEmpty());
}

QTEST_GUILESS_MAIN(tst_ErrorParserGCC)
#include "tst_errorparsergcc.moc"
