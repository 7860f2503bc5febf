#pragma once

#include "blocks/codeblock.h"

#include <QColor>
#include <QString>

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

} // namespace BlockCatalogue
