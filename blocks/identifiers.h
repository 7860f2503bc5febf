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
// True for letters, digits and "_" not starting with a digit: a text that
// stands in the sketch as one word whatever it is, reserved or not.
bool isIdentifierSyntax(const QString &text);
// True for one complete C++ string literal on one line: double quotes around
// characters that are no control characters, a backslash only before one of
// \ " ' n r t 0. Such a literal typed by the user is kept as it is.
bool isStringLiteral(const QString &text);
// The text as the body of a C++ literal closed by quote: backslashes, the
// quote and control characters (line breaks among them) escaped.
QString escapedForLiteral(const QString &text, QChar quote);
// Whether text read into a slot of slotType may stand there, by the checks
// typing makes: number slots take a number or a name, name slots (void) a
// valid name, other slots any text (the sketch gets only a literal, a number
// or a name of it).
bool isSlotTextAccepted(const QString &text, int slotType);
int getStringWidth(QString text, QFont font);
int getFontHeight(QFont font);
