#pragma once

#include "blocks/slotobjecttype.h"

#include <QColor>
#include <QFont>

// Colours and fonts derived from the block theme; no state of its own.
class ThemeManager
{
public:
    static QColor getTypeColor(SlotObjectType type);
    static QFont getLineEditFont();
    static QFont getBlockLabelFont();
};
