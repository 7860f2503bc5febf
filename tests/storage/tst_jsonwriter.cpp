// The project writer lays out JSON itself; these tests hold it to the bytes
// QJsonDocument::toJson(QJsonDocument::Indented) makes of the same values.
#include "storage/blockjson.h"
#include "storage/jsonwriter.h"
#include "support/programfactory.h"

#include "support/projectfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What Qt writes for the document it reads from text.
QByteArray qtIndented(const QByteArray &text)
{
    // Bytes that equal their own result here are valid JSON in Qt's layout. QJsonObject sorts its
    // names, so the writer's must also come in that order, without repeats. Text that fails to
    // parse gives empty bytes, so empty input would match itself; callers rule that out separately
    // where it could happen.
    return QJsonDocument::fromJson(text).toJson(QJsonDocument::Indented);
}

// The side under test: the block goes straight to bytes through BlockJson, with no QJsonObject
// between. `position` is null for a block that is not the head of its chain.
QByteArray directBlock(CodeBlock *block, const QPoint *position)
{
    QByteArray out;
    JsonWriter writer(out);
    BlockJson::writeBlock(writer, block, position);
    return out;
}

// The reference side: the block fills a QJsonObject and Qt writes it. The order of the inserts
// does not matter, because the object sorts its names. A null position leaves both Position
// members out, which the direct writer has to do too.
QByteArray qtBlock(CodeBlock *block, const QPoint *position)
{
    QJsonObject json;
    if (position) {
        json.insert(QStringLiteral("Position_x"), position->x());
        json.insert(QStringLiteral("Position_y"), position->y());
    }
    block->writeJson(json);
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

// Every block of every chain, written both ways; the first difference fails.
void compareEveryBlock(CodeField *field)
{
    for (CodeBlock *head : qAsConst(*field->codeBlocks)) {
        const QPoint position = head->position;
        // Only the head of a chain gets a position; the blocks linked below it get null. For a
        // chain of three blocks, the first is compared with Position_x and Position_y and the
        // other two without.
        for (CodeBlock *block = head; block; block = block->next) {
            const QPoint *at = block == head ? &position : nullptr;
            QCOMPARE(directBlock(block, at), qtBlock(block, at));
        }
    }
}

// Builds `length` UTF-16 units, each from one of four equally likely groups. The text is often
// malformed on purpose, since surrogates are drawn without regard to their neighbours. bounded()
// leaves out its upper limit, so 0xd800 + bounded(0x800) spans 0xd800 to 0xdfff, both halves of a
// pair.
QString randomUnits(QRandomGenerator &random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        switch (random.bounded(4)) {
        case 0: // control characters, quotes, backslash, slash, DEL
            text += QChar(ushort(random.bounded(0x80)));
            break;
        case 1: // any unit at all, lone surrogates included
            text += QChar(ushort(random.bounded(0x10000)));
            break;
        case 2: // a surrogate, paired or not
            text += QChar(ushort(0xd800 + random.bounded(0x800)));
            break;
        default:
            text += QChar(ushort(0x400 + random.bounded(0x100))); // Cyrillic
        }
    }
    return text;
}

} // namespace

// Expected bytes are produced by Qt during the run instead of being stored. The writer is tried
// first on single values and containers, then on whole blocks, and last on project files saved
// through CodeSaver.
class tst_JsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void stringsAreEscapedAsQtDoes_data();
    void stringsAreEscapedAsQtDoes();
    void randomStringsAreEscapedAsQtDoes();
    void numbersAreWrittenAsQtDoes_data();
    void numbersAreWrittenAsQtDoes();
    void emptyAndNestedContainersAreLaidOutAsQtDoes();
    void goldenProjectsAreSavedAsQtWouldWriteThem_data();
    void goldenProjectsAreSavedAsQtWouldWriteThem();
    void generatedProgramsAreWrittenAsQtWouldWriteThem_data();
    void generatedProgramsAreWrittenAsQtWouldWriteThem();
    void emptyProjectIsWrittenAsQtWouldWriteIt();
};

void tst_JsonWriter::stringsAreEscapedAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("delay(1000);");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" and \"\"");
    QTest::newRow("backslashes") << QStringLiteral("C:\\path\\ \\\\ end\\");
    QTest::newRow("slash and DEL") << QStringLiteral("a/b</script>") + QChar(0x7f);
    QTest::newRow("named escapes") << QStringLiteral("\b\f\n\r\t");
    // The string is built unit by unit because U+0000 is among them, and a text made from a plain
    // C string would end there.
    QString controls;
    for (ushort unit = 0; unit < 0x20; ++unit)
        controls += QChar(unit);
    QTest::newRow("every control character") << controls;
    QTest::newRow("Cyrillic") << QStringLiteral("скорость_мотора");
    QTest::newRow("emoji") << QString::fromUtf8("взлёт 🚁 ok 😀");
    QTest::newRow("three-byte characters") << QString::fromUtf8("€ ✓ 中文 \xef\xbf\xbf");
    // A surrogate without its partner has no valid UTF-8 form, so what is written in its place is
    // whatever Qt writes. The rows put it at the end, before a letter and after one, since the
    // writer has to look at the neighbouring unit to tell a pair from a lone half.
    QTest::newRow("lone high surrogate at end") << QStringLiteral("x") + QChar(0xd83d);
    QTest::newRow("lone high surrogate inside") << QChar(0xd83d) + QStringLiteral("x");
    // The first high surrogate is alone and the second belongs to the low one after it. A writer
    // that skipped two units on meeting the first would lose the real pair.
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xde00) + "b";
    QTest::newRow("two high surrogates then low")
        << QString(QChar(0xd83d)) + QChar(0xd83d) + QChar(0xde00);
    QTest::newRow("latin-1 and two-byte")
        << QString::fromUtf8("caf\xc3\xa9 \xc2\x80\xc2\xa0 \xdf\xbf");
}

void tst_JsonWriter::stringsAreEscapedAsQtDoes()
{
    QFETCH(QString, text);
    QJsonObject object;
    object.insert(QStringLiteral("Name"), text);

    QByteArray direct;
    JsonWriter writer(direct);
    // The comparison waits for endObject because Qt's bytes are those of a finished document, with
    // the closing brace and the line break after it.
    writer.beginObject();
    writer.key(QLatin1String("Name"));
    writer.value(text);
    writer.endObject();

    QCOMPARE(direct, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void tst_JsonWriter::randomStringsAreEscapedAsQtDoes()
{
    // The fixed seed gives the same 2000 strings in every run, so the round number in a failure
    // message is enough to reach the same string again. Lengths run from 0 to 11 units.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const QString text = randomUnits(random, random.bounded(12));
        QJsonArray array;
        array.append(text);
        QByteArray direct;
        JsonWriter writer(direct);
        writer.beginArray();
        writer.value(text);
        writer.endArray();
        const QByteArray expected = QJsonDocument(array).toJson(QJsonDocument::Indented);
        // Compared by hand so that the failure can show hex: the strings hold control characters
        // and stray surrogates that would not print legibly.
        if (direct != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 instead of %3")
                                 .arg(round)
                                 .arg(QString::fromLatin1(direct.toHex()))
                                 .arg(QString::fromLatin1(expected.toHex()))));
    }
}

void tst_JsonWriter::numbersAreWrittenAsQtDoes_data()
{
    // The column is double, so whole numbers such as 50.0 also go through the writer's handling of
    // doubles; ints are tried in the container test. 0.1 has no exact binary form and has to come
    // out as 0.1, not with a tail of further digits.
    QTest::addColumn<double>("number");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("whole") << 50.0;
    QTest::newRow("negative whole") << -3.0;
    QTest::newRow("a half") << 3.5;
    QTest::newRow("a tenth, not exact in binary") << 0.1;
    QTest::newRow("a volt value") << 3.45;
    QTest::newRow("negative fraction") << -2.25;
    QTest::newRow("small") << 1e-7;
    QTest::newRow("many digits") << 123456.789;
    QTest::newRow("a million") << 1e6;
}

void tst_JsonWriter::numbersAreWrittenAsQtDoes()
{
    QFETCH(double, number);
    QJsonArray array;
    array.append(number);
    QByteArray direct;
    JsonWriter writer(direct);
    writer.beginArray();
    writer.value(number);
    writer.endArray();
    QCOMPARE(direct, QJsonDocument(array).toJson(QJsonDocument::Indented));
}

void tst_JsonWriter::emptyAndNestedContainersAreLaidOutAsQtDoes()
{
    // {"a": [], "b": {}, "c": [[{}], [1, -2147483648], {"d": ""}], "e": 2147483647}
    QByteArray direct;
    JsonWriter writer(direct);
    writer.beginObject();
    writer.key(QLatin1String("a"));
    writer.beginArray();
    writer.endArray();
    writer.key(QLatin1String("b"));
    writer.beginObject();
    writer.endObject();
    writer.key(QLatin1String("c"));
    writer.beginArray();
    writer.beginArray();
    writer.beginObject();
    writer.endObject();
    writer.endArray();
    writer.beginArray();
    writer.value(1);
    // The lowest int has no positive counterpart in int, so digits cannot be made by simply
    // negating it first. The largest int closes the document as the value of "e".
    writer.value(std::numeric_limits<int>::min());
    writer.endArray();
    writer.beginObject();
    writer.key(QLatin1String("d"));
    // A null QString has to be written as an empty string, "", and not as the literal null.
    writer.value(QString());
    writer.endObject();
    writer.endArray();
    writer.key(QLatin1String("e"));
    writer.value(std::numeric_limits<int>::max());
    writer.endObject();

    // This proves the layout but not the content, since a writer that dropped a member would still
    // match its own text laid out again. The names and the size of "c" are therefore checked
    // below: its three elements are [{}], the array of two numbers and the object with "d".
    QCOMPARE(direct, qtIndented(direct));
    const QJsonObject root = QJsonDocument::fromJson(direct).object();
    QCOMPARE(root.keys(), QStringList({"a", "b", "c", "e"}));
    QCOMPARE(root.value("c").toArray().size(), 3);
}

void tst_JsonWriter::goldenProjectsAreSavedAsQtWouldWriteThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("worked example") << QStringLiteral("worked_example.kvsp");
    QTest::newRow("sketch worked example") << QStringLiteral("sketch_worked_example.kvsp");
    QTest::newRow("english interface") << QStringLiteral("english_interface.kvsp");
}

void tst_JsonWriter::goldenProjectsAreSavedAsQtWouldWriteThem()
{
    QFETCH(QString, name);
    const QString golden = QStringLiteral(KIVORA_TEST_DATA) + "/storage/" + name;
    QTemporaryDir dir;
    StudioField studio;
    CodeSaver saver(dir.path() + "/", "sketch");
    // Loading comes first because the blocks are compared in memory before anything is saved. A
    // difference in one block is thus reported on its own, not somewhere in a whole file.
    QVERIFY(saver.loadCode(studio.field.get(), golden));
    compareEveryBlock(studio.field.get());

    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("again.kvsp")));
    const QByteArray saved = readWholeFile(dir.filePath("again.kvsp"));
    // Without this, an empty file would pass the next check, as empty bytes laid out by Qt are
    // empty again.
    QVERIFY(!saved.isEmpty());
    QCOMPARE(saved, qtIndented(saved));
    // The check above is about exact bytes, this one about content. Both sides go through Qt, so
    // spacing and the order of names in the stored file do not count, but a value lost or changed
    // between loading and saving does.
    QCOMPARE(qtIndented(saved), qtIndented(readWholeFile(golden)));
}

void tst_JsonWriter::generatedProgramsAreWrittenAsQtWouldWriteThem_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("flightScript");
    QTest::newRow("flight script") << 300 << true;
    QTest::newRow("long plain chain") << 200 << false;
}

void tst_JsonWriter::generatedProgramsAreWrittenAsQtWouldWriteThem()
{
    QFETCH(int, blocks);
    QFETCH(bool, flightScript);
    StudioField studio;
    // The factory builds into the studio's own field, so the chains it makes are the ones that
    // studio.heads() walks below.
    ProgramFactory factory(studio.field.get());
    if (flightScript)
        factory.buildFlightScript(blocks);
    else
        factory.buildPlainChain(blocks);

    // Typed texts no factory makes: every escape and non-ASCII form.
    QRandomGenerator random(7);
    for (CodeBlock *head : qAsConst(studio.heads())) {
        for (CodeBlock *block = head; block; block = block->next) {
            for (int i = 0; i < block->getArgsCount(); ++i) {
                CodeBlock *slot = block->args->at(i);
                // The null check comes first, so an empty slot uses up no random number. About one
                // slot in three gets a new text of 1 to 8 units; the others keep what the factory
                // gave them, and slots nested inside an argument are not visited.
                if (slot && random.bounded(3) == 0)
                    slot->lineEditText = randomUnits(random, 1 + random.bounded(8));
            }
        }
    }
    // This has to follow the edits, or the unusual texts would not be compared. It is also what
    // ties the written texts to the program, because the check on the saved file compares that
    // file only with itself.
    compareEveryBlock(studio.field.get());

    QTemporaryDir dir;
    CodeSaver saver(dir.path() + "/", "sketch");
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("generated.kvsp")));
    const QByteArray saved = readWholeFile(dir.filePath("generated.kvsp"));
    QCOMPARE(saved, qtIndented(saved));
    // Matching layout would not reveal a missing chain or variable, so the arrays are counted
    // against the studio: one entry in "heads" for each chain on the canvas and one in "variables"
    // for each variable in the library.
    const QJsonObject root = QJsonDocument::fromJson(saved).object();
    QCOMPARE(root.value("heads").toArray().size(), studio.heads().size());
    QCOMPARE(root.value("variables").toArray().size(), studio.library().variables.size());
}

void tst_JsonWriter::emptyProjectIsWrittenAsQtWouldWriteIt()
{
    StudioField studio;
    QTemporaryDir dir;
    CodeSaver saver(dir.path() + "/", "sketch");
    // The studio is saved just as it was constructed, with nothing added to its field, so this
    // exercises the file's frame and not the writing of a built program.
    QVERIFY(saver.saveCode(studio.field.get(), dir.filePath("empty.kvsp")));
    const QByteArray saved = readWholeFile(dir.filePath("empty.kvsp"));
    QVERIFY(!saved.isEmpty());
    QCOMPARE(saved, qtIndented(saved));
}

QTEST_MAIN(tst_JsonWriter)
#include "tst_jsonwriter.moc"
