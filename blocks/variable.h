#pragma once

#include "blocks/slotobjecttype.h"

#include <QColor>
#include <QString>

// One user variable as the palette shows it and the code generator declares it.
struct Variable
{
    int tab = 0;        // palette tab holding the variable's block
    int blockIndex = 0; // index of that block in the tab's block list
    SlotObjectType type = SlotType::None;
    QString name;      // as the user typed it, possibly Cyrillic
    QString latinName; // toLatinString(name): the identifier in the sketch
    QColor color;
};
