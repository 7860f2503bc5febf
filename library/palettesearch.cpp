#include "library/palettesearch.h"

#include "blocks/codeblock.h"
#include "blocks/identifiers.h"
#include "library/blockcatalogue.h"
#include "library/blockhelp.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>

namespace {

const char *const catalogueContext = "BlocksLibrary";

// The English catalogue, whatever language the studio shows.
const QTranslator &englishTranslator()
{
    static QTranslator translator;
    static const bool loaded = translator.load(QStringLiteral(":Translations/KivoraStudio_en"));
    Q_UNUSED(loaded)
    return translator;
}

// The untranslated source of every catalogue signature, by the signature the
// palette shows for it.
const QHash<QString, const char *> &sourceBySignature()
{
    static const QHash<QString, const char *> sources = [] {
        QHash<QString, const char *> table;
        for (int tab = 0; tab < BlockCatalogue::TabCount; ++tab) {
            const BlockCatalogue::Table rows = BlockCatalogue::tableOfTab(tab);
            for (int i = 0; i < rows.count; ++i)
                table.insert(BlockCatalogue::signatureText(rows.entries[i]),
                             rows.entries[i].signature);
        }
        const char *start = BlockCatalogue::startSignatureSource();
        table.insert(QCoreApplication::translate(catalogueContext, start), start);
        return table;
    }();
    return sources;
}

} // namespace

namespace PaletteSearch {

QString fold(const QString &text)
{
    QString folded = text.toLower();
    folded.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    return folded;
}

QString labelOf(const QString &signature)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\w+"));
    QString label = signature.section(QLatin1Char(':'), 1);
    label.remove(placeholder);
    return label.simplified();
}

QStringList namesOf(const CodeBlock *entry)
{
    QStringList labels{labelOf(entry->signature)};
    if (const char *source = sourceBySignature().value(entry->signature, nullptr)) {
        labels.append(labelOf(QString::fromUtf8(source)));
        const QString english = englishTranslator().translate(catalogueContext, source);
        if (!english.isEmpty())
            labels.append(labelOf(english));
    }
    // What the block shows, where that is not its signature (the assignment
    // reads "присвоить"), in both languages.
    if (const BlockHelp::Row *row = BlockHelp::rowOf(entry->type, entry->signature)) {
        if (row->shown) {
            labels.append(labelOf(QString::fromUtf8(row->shown)));
            labels.append(labelOf(englishTranslator().translate("BlockHelp", row->shown)));
        }
    }
    labels.removeAll(QString());
    QStringList names;
    for (const QString &label : qAsConst(labels)) {
        names.append(fold(label));
        names.append(fold(toLatinString(label).replace(QLatin1Char('_'), QLatin1Char(' '))));
    }
    // Words a child or a teacher looks for that the label lacks: "цикл" or
    // "loop" for the while block.
    for (const QString &keyword :
         BlockHelp::keywords(BlockHelp::rowOf(entry->type, entry->signature)))
        names.append(fold(keyword));
    names.removeDuplicates();
    return names;
}

bool matches(const CodeBlock *entry, const QString &query)
{
    const QString wanted = fold(query.simplified());
    if (wanted.isEmpty())
        return false;
    for (const QString &name : namesOf(entry)) {
        if (name.contains(wanted))
            return true;
    }
    return false;
}

} // namespace PaletteSearch
