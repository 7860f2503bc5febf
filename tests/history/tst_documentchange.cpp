// A change taken between two documents makes each from the other byte for
// byte, whatever the two share, and refuses a document it was not taken from.
#include "history/documentchange.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Text that compresses poorly, so that a long change is kept packed and
// still comes back whole.
QByteArray noise(int size, quint32 seed)
{
    // The seed fixes the bytes, so a row that fails does so again on the next run, while calls
    // with different seeds, such as 3 and 4 below, give unrelated text.
    QRandomGenerator random(seed);
    // The bytes may start unset because the loop writes each one; a size of 0 gives an empty
    // array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char('a' + random.bounded(26));
    return bytes;
}

} // namespace

class tst_DocumentChange : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot ending in _data first and then runs the slot of the same name without
    // the ending once for each row it added.
    void eachSideIsMadeFromTheOther_data();
    void eachSideIsMadeFromTheOther();
    void aDocumentItWasNotTakenFromIsRefused();
    void aDocumentHeldElsewhereIsNotWrittenOver();
    void partsChangeEachOnTheirOwn_data();
    void partsChangeEachOnTheirOwn();
};

void tst_DocumentChange::eachSideIsMadeFromTheOther_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The page holds letters from a to z and nothing else, so a "#", brace or digit put into it
    // below is sure to differ from the byte it meets.
    const QByteArray page = noise(10000, 1);
    QTest::newRow("the same") << page << page;
    QTest::newRow("both empty") << QByteArray() << QByteArray();
    QTest::newRow("from nothing") << QByteArray() << page;
    QTest::newRow("to nothing") << page << QByteArray();
    // The edit works on a copy, since replace changes its array in place. The two sides share 5000
    // bytes before the "#" and 4999 after it.
    QTest::newRow("a byte changed mid-way") << page << QByteArray(page).replace(5000, 1, "#");
    QTest::newRow("text put in at the start") << page << "{\"x\": 1}" + page;
    QTest::newRow("text put in at the end") << page << page + "]\n}";
    // Bytes 3000 to 6999 go, so 10000 bytes become 6000 and one side of the change has nothing to
    // hold.
    QTest::newRow("text taken out mid-way") << page << page.left(3000) + page.mid(7000);
    // Where the shared start and end would overlap, neither is counted twice.
    QTest::newRow("a run grows") << QByteArray("aaaa") << QByteArray("aaaaaa");
    // The shorter text matches with all its 4 bytes from the front and again from the back;
    // counting both would claim 8 shared bytes out of 4.
    QTest::newRow("a run shrinks") << QByteArray("abababab") << QByteArray("abab");
    QTest::newRow("a long change, both ends kept")
        << page << page.left(100) + noise(20000, 2) + page.right(100);
    QTest::newRow("a long change, nothing kept") << noise(9000, 3) << noise(9000, 4);
}

void tst_DocumentChange::eachSideIsMadeFromTheOther()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const DocumentChange change(before, after);
    QCOMPARE(change.after(before), after);
    QCOMPARE(change.before(after), before);
    // Made in the room of a document no longer needed, even a shorter one.
    QCOMPARE(change.after(before, QByteArray(7, 'z')), after);
    // The spare array is seldom the right size: going back to nothing it has 10050 bytes for an
    // empty result, and going back from nothing 50 bytes for 10000. Neither its length nor its old
    // bytes may show.
    QCOMPARE(change.before(after, noise(after.size() + 50, 5)), before);
    // A short change costs a short step.
    if (before.size() > 1000 && before.left(100) == after.left(100) &&
        before.right(100) == after.right(100)) {
        // The 200 are the 100 shared bytes at each end, counted once. With 4000 bytes taken out of
        // the page the limit is 10000 + 6000 - 200 = 15800.
        QVERIFY(change.heldBytes() < before.size() + after.size() - 200);
    }
}

void tst_DocumentChange::aDocumentItWasNotTakenFromIsRefused()
{
    const QByteArray before = noise(5000, 6);
    const QByteArray after = QByteArray(before).insert(2500, "inserted");
    const DocumentChange change(before, after);
    // A refusal is a null array, which isNull tells apart from an empty document, a proper result
    // elsewhere. Here 5008 bytes are offered where the change was taken from 5000.
    QVERIFY(change.after(after).isNull());
    QVERIFY(change.before(before).isNull());
    QVERIFY(change.after(before + "x").isNull());
}

void tst_DocumentChange::aDocumentHeldElsewhereIsNotWrittenOver()
{
    const QByteArray before("one two three");
    const QByteArray after("one 2 three");
    const DocumentChange change(before, after);
    QByteArray kept = QByteArray("kept elsewhere");
    // Copying a QByteArray shares its buffer, so kept and shared are the same 14 bytes. The result
    // needs 11 and would fit there, which makes writing in place possible and the check on kept
    // meaningful.
    const QByteArray shared = kept;
    QCOMPARE(change.after(before, shared), after);
    QCOMPARE(kept, QByteArray("kept elsewhere"));
}

void tst_DocumentChange::partsChangeEachOnTheirOwn_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QVector<int>>("beforeCuts");
    QTest::addColumn<QVector<int>>("afterCuts");
    QTest::addColumn<bool>("compact");

    // A project with a function added: its header at the top, its chain at
    // the end of the heads, a long run of chains between.
    const QByteArray chains = noise(200000, 7);
    const QByteArray head = "{\"headers\": [], \"heads\": ";
    const QByteArray header = "{\"headers\": [{\"f\": 1}], \"heads\": ";
    const QByteArray tail = ", \"variables\": []}";
    const QByteArray before = head + "[" + chains + "]" + tail;
    const QByteArray after = header + "[" + chains + ", [f]]" + tail;
    // Two cuts make three parts: the headers, the heads array and the tail. They fall at 25 and
    // 200027 before and at 33 and 200040 after, so the long run is compared with itself despite
    // the 8 bytes put in above it.
    const QVector<int> beforeCuts = {head.size(), before.size() - tail.size()};
    const QVector<int> afterCuts = {header.size(), after.size() - tail.size()};
    QTest::newRow("a header at the top and a chain at the end")
        << before << after << beforeCuts << afterCuts << true;
    QTest::newRow("parts left empty") << before << after << QVector<int>{0, before.size()}
                                      << QVector<int>{0, after.size()} << false;
    QTest::newRow("cuts out of order: one part")
        << before << after << QVector<int>{10, 5} << QVector<int>{5, 10} << false;
    QTest::newRow("cuts past the end: one part")
        << before << after << QVector<int>{before.size() + 1} << QVector<int>{3} << false;
    // Parts are paired by their place in the two lists, so one cut against none pairs nothing;
    // both documents must still come back.
    QTest::newRow("as many cuts for each or none")
        << before << after << QVector<int>{5} << QVector<int>{} << false;
}

void tst_DocumentChange::partsChangeEachOnTheirOwn()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QVector<int>, beforeCuts);
    QFETCH(QVector<int>, afterCuts);
    QFETCH(bool, compact);

    const DocumentChange change(before, after, beforeCuts, afterCuts);
    QCOMPARE(change.after(before), after);
    QCOMPARE(change.before(after), before);
    QCOMPARE(change.before(after, noise(100, 8)), before);
    QVERIFY(change.after(after).isNull());
    // The rows with cuts that do not separate the run may hold much of it, so the limit is set for
    // the first row alone, where little more than the header and the added chain differ.
    if (compact)
        QVERIFY2(change.heldBytes() < 200, qPrintable(QString::number(change.heldBytes())));
}

QTEST_MAIN(tst_DocumentChange)
#include "tst_documentchange.moc"
