/*
 * Builds the wording that findings use from blocks, numbers and message templates. A title comes
 * from two functions that call each other: one walks a block's labels, the other fills the slots
 * between them. The result is then tidied and cut to length.
 */
#include "preview/findingtext.h"

#include "app/interfacelocale.h"

#include "blocks/codeblock.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Slots inside slots are named this deep; deeper ones show "…".
const int maxTitleDepth = 4;
const int maxTitleLength = 60;
const QString emptySlot = QStringLiteral("…");

void appendTitle(const CodeBlock *block, int depth, QString &title);

// The titled block has depth 0, so blocks nested in slots are written down to depth 4; slots of a
// block that deep show "…" even when text is typed in them. This also bounds the recursion.
void appendSlot(const CodeBlock *slot, int depth, QString &title)
{
    if (!slot || depth >= maxTitleDepth) {
        title += emptySlot;
    } else if (slot->type == ArgSlotBlock) {
        const QString typed = slot->lineEditText.trimmed();
        title += typed.isEmpty() ? emptySlot : typed;
    } else {
        appendTitle(slot, depth + 1, title);
    }
}

// Label pieces and slots alternate as the signature gives them: an empty
// piece stands where a slot goes.
void appendTitle(const CodeBlock *block, int depth, QString &title)
{
    if (block->type == VariableBlock && !block->labels.isEmpty()) {
        title += block->labels.constFirst().trimmed();
        return;
    }
    int slot = 0;
    for (const QString &label : block->labels) {
        if (!label.isEmpty()) {
            title += QLatin1Char(' ') + label + QLatin1Char(' ');
            continue;
        }
        // A signature with more empty labels than the block has slots gives null here, which is
        // written as "…".
        const CodeBlock *content = slot < block->getArgsCount() ? block->args->at(slot) : nullptr;
        ++slot;
        appendSlot(content, depth, title);
    }
}

} // namespace

QString blockTitle(const CodeBlock *block)
{
    if (!block)
        return QString();
    QString title;
    appendTitle(block, 0, title);
    // Collapses the doubled spaces left by padding each label and strips the ends, so that the
    // test for a final colon sees the last visible character.
    title = title.simplified();
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    // 59 characters and the "…" make the 60 allowed.
    if (title.size() > maxTitleLength)
        title = title.left(maxTitleLength - 1) + emptySlot;
    return title;
}

QString decimalText(double value, int decimals)
{
    // Rounding here, before the formatting, turns -0.04 into a negative zero, which adding 0.0
    // below makes a plain one.
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    return interfaceLocale().toString(rounded + 0.0, 'f', decimals); // no "-0.0"
}

QString withArguments(const QString &text, const QStringList &arguments)
{
    QString result;
    result.reserve(text.size() + 32);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "%1" gives index 0. A character that is no digit has the value -1, so it gives -2, and
        // "%0" gives -1; these, like a number past the last argument, leave the text as written.
        const int index = i + 1 < text.size() ? text.at(i + 1).digitValue() - 1 : -1;
        if (c == QLatin1Char('%') && index >= 0 && index < arguments.size()) {
            result += arguments.at(index);
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}
