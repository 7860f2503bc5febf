#pragma once

#include "blocks/codeblock.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The built-in palette blocks as data: one table per tab, in display order.
// Signatures are kept in their Russian source form and marked for the
// translation lookup in the context "BlocksLibrary"; code templates are never
// translated.
namespace BlockCatalogue {

enum Tab { MotionTab = 0, SensorTab, ConditionTab, ControlTab, MathTab, UserBlocksTab, TabCount };

// Which colour a catalogue block's body gets.
enum class BodyColor { Tab, Condition, Start };

struct Entry
{
    ObjectType type;
    const char *signature; // Russian source text
    const char *codeCall;
    BodyColor color;
    bool translated; // comparisons and arithmetic read the same in every language
};

struct Table
{
    const Entry *entries;
    int count;
};

// The table of a built-in tab (0 to 4); tab 5 and anything else is empty.
Table tableOfTab(int tab);

// The signature as the block is made from it: translated unless the row reads
// the same in every language.
QString signatureText(const Entry &entry);

// The untranslated name of a tab (0 to 5); empty outside.
const char *tabNameSource(int tab);
// The translated name of a tab.
QString tabName(int tab);
QColor tabColor(int tab);

// Logic, comparison and boolean constant blocks.
QColor conditionColor();
// Start blocks, the loop break and the return blocks.
QColor startColor();

// The start block's signature, untranslated.
const char *startSignatureSource();

// Number of built-in blocks in the Math tab.
int mathBuiltInCount();

// The code template of the built-in block with this signature, in Russian or
// in English whichever the interface language; null when no built-in block
// has it. A block read from a file takes its code from here, never from the file.
QString codeCallOf(const QString &signature);
// True when an earlier version of the studio gave the built-in block of this
// signature this template: its files are no damaged ones.
bool isEarlierCodeCall(const QString &signature, const QString &codeCall);

// The signature in every form a file may hold it in: the Russian source, its
// translation, its English translation and the English forms earlier versions
// wrote.
QStringList signatureForms(const char *source);
// The English translation of a text of the catalogue's tables in the context,
// whatever language the studio shows; empty when it has none.
QString englishText(const char *textContext, const char *source);

// The code template of a user function's call (or header) block, made from
// its signature as the My blocks controls make it: the function's name in
// Latin letters and one placeholder per parameter. Null when the signature is
// not one those controls make (a name that is no valid identifier, text after
// the parameters, a parameter type the controls do not offer).
QString functionCodeCall(const CodeBlock &block);
// The placeholder a parameter of the given type has in a function's template.
const char *functionCodePlaceholder(int slotType);

} // namespace BlockCatalogue
