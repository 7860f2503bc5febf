// An outline followed through a change reads only the bytes around it, yet
// must come out as the outline of the changed document read whole.
#include "history/documentchange.h"
#include "history/documentoutline.h"
#include "storage/jsonreader.h"

#include <QtTest>

namespace {

using Chains = QList<QList<QByteArray>>;

// A project document laid out as the writer lays it out.
QByteArray
document(const Chains &chains, const QByteArray &variables = "[]", const QByteArray &headers = "[]")
{
    // The headers stand before the heads and the variables after them. A change of the headers
    // therefore moves every offset in the outline, and one of the variables moves none.
    QByteArray text = "{\n    \"functionHeaders\": " + headers + ",\n    \"heads\": [";
    for (int i = 0; i < chains.size(); ++i) {
        text += i > 0 ? ",\n        [" : "\n        [";
        for (int k = 0; k < chains[i].size(); ++k)
            text += (k > 0 ? ",\n            " : "\n            ") + chains[i][k];
        text += "\n        ]";
    }
    text += "\n    ]";
    text += ",\n    \"variables\": " + variables + "\n}\n";
    return text;
}

// The outline of a document found by reading it whole.
DocumentOutline outlineOf(const QByteArray &text)
{
    DocumentOutline outline;
    const JsonDocument json(text.constData(), text.size());
    const QLatin1String key("heads");
    JsonView heads;
    json.root().findMembers(&key, 1, &heads);
    // The views point into the buffer of text, so subtracting its start gives a byte offset. This
    // holds only while text stays alive and unmodified.
    const auto offset = [&](const JsonView &view) {
        return int(view.rawText().constData() - text.constData());
    };
    outline.headsOpen = offset(heads);
    // This is one past the closing bracket of the array, whereas a chain's close below is the
    // offset of its bracket itself, hence the 1 taken off there.
    outline.headsEnd = outline.headsOpen + heads.rawText().size();
    for (JsonView chain = heads.firstElement(); !chain.isUndefined(); chain = chain.nextElement()) {
        DocumentOutline::Chain noted;
        noted.open = offset(chain);
        noted.close = noted.open + chain.rawText().size() - 1;
        // The statements of all chains share one flat list, and a chain notes where its own begin.
        // Chains of 3 and 2 statements get first 0 and 3, with five ends in the list.
        noted.firstStatement = outline.statementEnds.size();
        for (JsonView statement = chain.firstElement(); !statement.isUndefined();
             statement = statement.nextElement()) {
            outline.statementEnds.append(offset(statement) + statement.rawText().size());
        }
        noted.statementCount = outline.statementEnds.size() - noted.firstStatement;
        outline.chains.append(noted);
    }
    return outline;
}

// The text goes in as it is, so a caller passes it already escaped for JSON.
QByteArray statement(const QByteArray &call, const QByteArray &text = "1")
{
    return "{\"Args\": [{\"Text\": \"" + text + "\", \"Type\": 1}], \"CodeCall\": \"" + call +
           "\"}";
}

} // namespace

class tst_DocumentOutline : public QObject
{
    Q_OBJECT

private slots:
    void followsTheChangeOfADocument_data();
    void followsTheChangeOfADocument();
};

void tst_DocumentOutline::followsTheChangeOfADocument_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("follows");

    const QByteArray a = statement("a"), b = statement("b"), c = statement("c"), d = statement("d"),
                     e = statement("e");
    const Chains two = {{a, b, c}, {d, e}};
    QTest::newRow("the same document") << document(two) << document(two) << true;
    // The new text is one byte longer, so the ends of b and c and everything in the second chain
    // move by 1 while a stays put.
    QTest::newRow("a text changed in the middle of a chain")
        << document(two) << document({{a, statement("b", "25"), c}, {d, e}}) << true;
    QTest::newRow("a statement added at the end of a chain")
        << document(two) << document({{a, b, c, statement("f")}, {d, e}}) << true;
    QTest::newRow("a chain pulled off another")
        << document(two) << document({{a}, {b, c}, {d, e}}) << true;
    QTest::newRow("two chains joined") << document(two) << document({{a, b, c, d, e}}) << true;
    QTest::newRow("a chain added after the last")
        << document(two) << document({{a, b, c}, {d, e}, {statement("f")}}) << true;
    QTest::newRow("the first chain removed") << document(two) << document({{d, e}}) << true;
    QTest::newRow("every chain removed") << document(two) << document({}) << true;
    QTest::newRow("a chain into an empty program") << document({}) << document({{a}}) << true;
    // The bytes cannot tell which of the six went, and they need not: the statements are equally
    // long, so each choice leaves the same five ends.
    QTest::newRow("one of statements written alike removed")
        << document({{a, a, a, a, a, a}}) << document({{a, a, a, a, a}}) << true;
    // The changed bytes begin in one chain and end in the other, so the brackets between them have
    // to be found again too.
    QTest::newRow("a change from one chain into the next")
        << document(two) << document({{a, b, statement("x")}, {statement("y"), e}}) << true;
    // Brackets within a string are not structure, and the quote after a single backslash does not
    // end the string.
    QTest::newRow("brackets and quotes inside a text")
        << document({{a, statement("q", "]\\\"}{["), c}})
        << document({{a, statement("q", "[\\\"}]}"), c}}) << true;
    // The document holds two backslashes here, an escaped backslash, so the quote after them does
    // close the string. Looking at just the one byte before a quote would take it for an escaped
    // one.
    QTest::newRow("a backslash before a closing quote")
        << document({{a, statement("q", "\\\\"), c}}) << document({{a, statement("q", "}\\\\"), c}})
        << true;
    QTest::newRow("only the variables changed")
        << document(two) << document(two, "[{\"Name\": \"v\"}]") << true;
    QTest::newRow("the function headers changed: read whole")
        << document(two) << document(two, "[]", "[{\"Name\": \"f\"}]") << false;
    // The pattern spells out statement("b") in full. If that helper's wording changes, nothing is
    // replaced and the row compares two equal documents.
    QTest::newRow("text that is no statement in a chain")
        << document(two)
        << QByteArray(document(two))
               .replace("{\"Args\": [{\"Text\": \"1\", \"Type\": 1}], \"CodeCall\": \"b\"}", "17")
        << false;
}

void tst_DocumentOutline::followsTheChangeOfADocument()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, follows);

    const DocumentOutline was = outlineOf(before);
    DocumentOutline outline = was;
    // The outline is given the new document, the old length and the counts of shared bytes, but
    // not the old document, so what it knows of that comes from its own offsets.
    QCOMPARE(outline.follow(after, before.size(), alikeEnds(before, after)), follows);
    // After a refusal the outline must be the one it was, with no offset moved halfway, so that it
    // still describes the old document.
    QVERIFY(outline == (follows ? outlineOf(after) : was));
}

QTEST_APPLESS_MAIN(tst_DocumentOutline)
#include "tst_documentoutline.moc"
