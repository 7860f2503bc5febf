/*
 * Gives fixed colours for slot types and builds each font afresh from the current theme fields, so
 * a theme change shows only in fonts asked for after it.
 */
#include "editor/thememanager.h"

#include "editor/codeblocksdrawtheme.h"

QColor ThemeManager::getTypeColor(SlotObjectType type)
{
    switch (type) {
    case SlotType::Float:
    case SlotType::N:
        return QColor(130, 120, 120, 255);
    case SlotType::Bool:
        return QColor(22, 97, 58, 255);
    case SlotType::String:
        return QColor(188, 141, 10, 255);
    default:
        return QColor(98, 178, 175, 255);
    }
}

QFont ThemeManager::getLineEditFont()
{
    QFont font;
    font.setFamily(CodeBlocksDrawTheme::editFontFamily);
    // Qt takes only point sizes above zero; otherwise the font keeps its default size.
    if (CodeBlocksDrawTheme::editFontSize > 0)
        font.setPointSize(CodeBlocksDrawTheme::editFontSize);
    return font;
}

QFont ThemeManager::getBlockLabelFont()
{
    QFont font;
    font.setFamily(CodeBlocksDrawTheme::labelsFontFamily);
    if (CodeBlocksDrawTheme::labelsFontSize > 0)
        font.setPointSize(CodeBlocksDrawTheme::labelsFontSize);
    return font;
}
