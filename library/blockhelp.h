#pragma once

#include "blocks/objecttype.h"

#include <QString>
#include <QStringList>

// What the palette tells about each built-in block beyond its signature: a
// text to show in place of the signature where that reads better, a one-line
// tooltip, and search keywords. Texts are Russian sources translated in the
// context "BlockHelp"; keywords are Russian and English words in one list and
// are never translated, so a search finds a block in either language.
//
// The shown text only changes what is drawn: the signature stays what files
// hold and the earlier studio reads, and the shown text keeps its slots.
namespace BlockHelp {

struct Row
{
    ObjectType type;
    const char *signature; // the catalogue row's signature, Russian source
    const char *shown;     // what the block shows instead, Russian source; null: the signature
    const char *toolTip;   // one line, Russian source
    const char *keywords;  // words separated by spaces
};

// The row of the built-in block of this kind with this signature, in the
// Russian or English form a file may hold; null when none has one.
const Row *rowOf(ObjectType type, const QString &signature);

// The label pieces a block of this kind and signature shows (an empty piece
// where a slot goes), in the language of the signature; empty when the block
// shows its own signature. Shown texts whose slots differ from the
// signature's are never used.
QStringList shownLabels(ObjectType type, const QString &signature);

// The translated tooltip of the row; empty without a row.
QString toolTip(const Row *row);

// The keywords of the row, lower case; empty without a row.
QStringList keywords(const Row *row);

// Every row, for the tests that check each catalogue entry has one.
int rowCount();
const Row &rowAt(int index);

} // namespace BlockHelp
