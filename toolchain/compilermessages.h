#pragma once

#include <QString>

#include <functional>

// Compiler errors told in words a child can read. The common GCC messages of
// the studio's sketches (an empty slot, a value of the wrong kind, an unknown
// name, too few or too many values for a function, a missing return value, ...)
// are a table of patterns, each with a plain sentence in the interface
// language; the compiler's own text stays for whoever wants the details.
namespace CompilerMessages {

// Turns an identifier of the sketch back into the name the user gave it (a
// variable or function named in Cyrillic is transliterated in the sketch).
// Null or an empty answer: the identifier is shown as it is.
using NameLookup = std::function<QString(const QString &identifier)>;

// The plain sentence for one GCC error message: the text after "error: ",
// with plain or typographic quotes, with or without a trailing option in
// brackets. A message the table does not know gets a general sentence.
QString plainText(const QString &gccMessage, const NameLookup &nameOf = nullptr);

// The plain sentence given to a message the table does not know.
QString unknownMessageText();

} // namespace CompilerMessages
