#pragma once

#include <QString>
#include <QStringList>

class QFont;

// Words that are never accepted as identifiers (exact, case-sensitive).
extern const QStringList standartIdentifiers;
// Names the generated sketch already uses, refused the same way.
extern const QStringList sketchIdentifiers;

// Transliterates a typed name into Latin letters: kept characters are copied,
// a space becomes "_", Cyrillic letters are replaced, everything else dropped.
QString toLatinString(QString text);
// A non-reserved word of ASCII letters, digits and "_" not starting with a digit.
bool isStringValidIdentifier(QString text);
// The text without its trailing white space; leading white space is kept.
QString spacesEndStrip(const QString &text);
// True for a finite number literal as C++ reads it: a decimal integer, or a
// number with "." as decimal point and an optional exponent, within float range.
bool isNumber(QString text);
// The same for a slot of slotType: an int slot takes only integers that an int
// holds. White space around the number is not part of it.
bool isNumberLiteral(const QString &text, int slotType);
int getStringWidth(QString text, QFont font);
int getFontHeight(QFont font);
