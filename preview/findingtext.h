#pragma once

#include <QString>
#include <QStringList>

class CodeBlock;

// The words a block shows on the canvas, with what stands in its slots: the
// typed text, the title of a block placed there, or "…" for an empty slot.
// Findings name their block by it («Вперед на 200 см»). Long titles are cut.
QString blockTitle(const CodeBlock *block);

// A number with the given decimals and the decimal sign of the language the
// studio speaks: a comma in Russian, a point in English.
QString decimalText(double value, int decimals = 1);

// The text with %1 to %9 replaced by the arguments in one pass, so that an
// argument holding "%2" (a typed slot) stays as it is.
QString withArguments(const QString &text, const QStringList &arguments);
