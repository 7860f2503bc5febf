#pragma once

#include <QList>

class CodeBlock;
class JsonWriter;

// The My blocks entries in a project document. A function made on the palette
// and not placed yet has no definition on the canvas, and the definitions
// alone would not give the palette back: not after reopening, not after an
// undo that reads the program anew. The document then lists every entry, in
// palette order, in a key of its own that older readers pass over. A palette
// the definitions give back as it is writes nothing more, so such files stay
// as they always were.
namespace UserFunctions {

// True when reading the definitions among heads gives exactly these entries,
// in this order, with their colours and parameter names.
bool followDefinitions(const QList<CodeBlock *> &heads, const QList<CodeBlock *> &entries);

// Writes the entries as an array of function-header objects, the form of the
// definitions list, so that one reader takes both. Ids are left out: an
// entry made anew from the document must write the same bytes again.
void write(JsonWriter &writer, const QList<CodeBlock *> &entries);

} // namespace UserFunctions
