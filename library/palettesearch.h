#pragma once

#include <QString>
#include <QStringList>

class CodeBlock;

// Finding palette entries by a piece of their label. An entry is found by its
// label as the palette shows it, by the Russian and the English label of the
// catalogue, by the Latin form of these, and by the catalogue's keywords for
// it in either language; case and "ё"/"е" do not matter.
namespace PaletteSearch {

// The form labels and queries are compared in: lower case, "ё" read as "е".
QString fold(const QString &text);
// A signature's words without its type prefix and its slot placeholders.
QString labelOf(const QString &signature);
// Every folded name the entry is found by.
QStringList namesOf(const CodeBlock *entry);
// True when the query, folded and trimmed, is part of one of the names; an
// empty query matches nothing.
bool matches(const CodeBlock *entry, const QString &query);

} // namespace PaletteSearch
