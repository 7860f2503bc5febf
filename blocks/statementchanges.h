#pragma once

#include <QVector>

class CodeBlock;

// The statements changed since the edit history last wrote the program: every
// block operation that changes a statement or anything in its slots, or
// links it to other statements, lists the statement, so that the next record
// writes those again and compares the rest by address.
namespace StatementChanges {

// Statements listed at most; more changed at once (a large paste, a project
// read) and the program is written whole.
const int maxListed = 16384;

// Starts the list anew, empty.
void restart();
// The statements changed since restart(), each once, released ones left
// out; false when more changed than are listed.
bool listed(QVector<CodeBlock *> *statements);

} // namespace StatementChanges
