#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a signature makes of a block: its result type, the label pieces (an
// empty piece where a slot goes) and the types of its slots. A program repeats
// a few dozen signatures thousands of times, so each is parsed once and every
// block with that signature shares the texts.
struct SignatureShape
{
    QString signature;
    int resultType = -1;
    QStringList labels;
    QVector<int> slotTypes;
    // Placeholder or prefix type names that name no type, in order of reading.
    QStringList unknownTypeNames;
};

// The shape of the signature, parsed on first use and remembered.
SignatureShape signatureShape(const QString &signature);

// One shared copy of a text that many blocks hold (code calls).
QString sharedText(const QString &text);

// The Latin name of a block whose first label piece is label, transliterated
// once per label and shared.
QString sharedLatinName(const QString &label);
