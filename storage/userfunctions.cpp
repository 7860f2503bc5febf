/*
 * Compares palette entries with the function definitions among the heads, and writes the entries
 * as JSON objects. followDefinitions walks the two lists in step and gives up at the first
 * definition that differs from the entry in its place; write sends each non-null entry through
 * writeEntry, which nests one object per parameter. Both sides take colours from bodyColor and an
 * entry's names from entryParameterNames, so the comparison looks at the values that would be
 * written. No state is kept between calls.
 */
#include "storage/userfunctions.h"

#include "blocks/codeblock.h"
#include "editor/codeblocksdrawtheme.h"
#include "editor/thememanager.h"
#include "storage/jsonwriter.h"
#include "storage/projectkeys.h"

#include <QColor>
#include <QLatin1String>
#include <QStringList>

namespace {

QColor bodyColor(const CodeBlock &block)
{
    return block.theme ? block.theme->getBodyColor() : QColor();
}

// The parameter names a definition gives its palette entry when read.
QStringList headerParameterNames(const CodeBlock &header)
{
    QStringList names;
    for (int i = 0; i < header.getArgsCount(); ++i) {
        const CodeBlock *parameter = header.args->at(i);
        // A missing or unlabelled parameter still adds an empty name, so that index i stays
        // argument i.
        names.append(!parameter || parameter->labels.isEmpty() ? QString()
                                                               : parameter->labels.constFirst());
    }
    return names;
}

QStringList entryParameterNames(const CodeBlock &entry)
{
    return entry.paramsNames ? QStringList(*entry.paramsNames) : QStringList();
}

// The file keeps a colour as #rrggbb.
bool sameWrittenColor(const QColor &one, const QColor &other)
{
    // An invalid colour has the rgb of black, so validity is compared as well; rgb() leaves
    // transparency out, as #rrggbb does.
    return one.isValid() == other.isValid() && one.rgb() == other.rgb();
}

bool entryOfDefinition(const CodeBlock &entry, const CodeBlock &header)
{
    return entry.signature == header.signature && entry.codeCall == header.codeCall &&
           sameWrittenColor(bodyColor(entry), bodyColor(header)) &&
           entryParameterNames(entry) == headerParameterNames(header);
}

void writeString(JsonWriter &writer, QLatin1String key, const QString &text)
{
    writer.key(key);
    writer.value(text);
}

// A parameter as a definition holds it: a variable block named after it.
void writeParameter(JsonWriter &writer, int type, const QString &name)
{
    writer.beginObject();
    writeString(writer, ProjectKeys::codeCall, QString());
    writeString(writer, ProjectKeys::mainColor, ThemeManager::getTypeColor(type).name());
    writer.key(ProjectKeys::objectType);
    writer.value(static_cast<int>(VariableBlock));
    writeString(
        writer, ProjectKeys::signature, objectTypesNames.value(type) + QLatin1Char(':') + name);
    writer.endObject();
}

// Members in the sorted order the rest of the document keeps.
void writeEntry(JsonWriter &writer, const CodeBlock &entry)
{
    const QStringList names = entryParameterNames(entry);
    writer.beginObject();
    // An entry without parameters gets no Args member at all, not an empty array.
    if (entry.getArgsCount() > 0) {
        writer.key(ProjectKeys::args);
        writer.beginArray();
        for (int i = 0; i < entry.getArgsCount(); ++i) {
            const CodeBlock *slot = entry.args->at(i);
            // A null slot is written as SlotType::None, and value(i) gives an empty name when
            // there are fewer names than slots.
            writeParameter(writer, slot ? slot->resultType : SlotType::None, names.value(i));
        }
        writer.endArray();
    }
    writeString(writer, ProjectKeys::codeCall, entry.codeCall);
    writeString(writer, ProjectKeys::mainColor, bodyColor(entry).name());
    writer.key(ProjectKeys::objectType);
    writer.value(static_cast<int>(FunctionHeaderBlock));
    writeString(writer, ProjectKeys::signature, entry.signature);
    writer.endObject();
}

} // namespace

bool UserFunctions::followDefinitions(const QList<CodeBlock *> &heads,
                                      const QList<CodeBlock *> &entries)
{
    // Both the number of definitions matched and the index of the entry the next one must equal;
    // skipped heads leave it alone.
    int matched = 0;
    for (const CodeBlock *head : heads) {
        if (!head || head->type != FunctionHeaderBlock)
            continue;
        // A definition the reader would pass over (a second one of a
        // function, a name it refuses) leaves the entries apart from it.
        if (matched >= entries.size() || !entries.at(matched) ||
            !entryOfDefinition(*entries.at(matched), *head)) {
            return false;
        }
        ++matched;
    }
    // Entries left over have no definition: two matches against three entries give false, while
    // two empty lists give true.
    return matched == entries.size();
}

void UserFunctions::write(JsonWriter &writer, const QList<CodeBlock *> &entries)
{
    writer.beginArray();
    for (const CodeBlock *entry : entries) {
        if (entry)
            writeEntry(writer, *entry);
    }
    writer.endArray();
}
