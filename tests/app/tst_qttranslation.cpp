// Qt's own texts in the Russian studio: the buttons of the message boxes Qt
// draws and the labels of its file dialog come from Qt's translation of the
// interface language (Debian's qttranslations5-l10n).
#include "app/startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

// The box is built anew at each call and never shown, so its button takes its text from the
// translators installed at that moment. The ampersand marking the shortcut key is removed to
// compare the plain word.
QString cancelButtonText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&'));
}

// A native dialog would not contain Qt's own label, so it is switched off. If the label is not
// found, the empty result makes the comparison fail without a crash.
QString fileNameLabelText()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    return label != nullptr ? label->text().remove(QLatin1Char('&')) : QString();
}

// Looks for the file on disk, independently of installQtTranslation(), so a failure in that
// function is not mistaken for a missing package.
bool russianQtTranslationInstalled()
{
    return QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) +
                             QStringLiteral("/qtbase_ru.qm"));
}

} // namespace

class tst_QtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void russianInterfaceGetsQtsRussianTexts();
    void englishInterfaceKeepsQtsOwnTexts();
};

void tst_QtTranslation::russianInterfaceGetsQtsRussianTexts()
{
    if (!russianQtTranslationInstalled())
        QSKIP("Qt's Russian translation (qttranslations5-l10n) is not installed here");
    QTranslator qtTranslator;

    QVERIFY(installQtTranslation(*qApp, qtTranslator, QLocale::Russian));

    QCOMPARE(cancelButtonText(), QStringLiteral("Отмена"));
    QCOMPARE(fileNameLabelText(), QStringLiteral("Имя файла:"));
    // Both tests share one application, so the Russian texts must be gone before the English test
    // runs.
    QCoreApplication::removeTranslator(&qtTranslator);
}

void tst_QtTranslation::englishInterfaceKeepsQtsOwnTexts()
{
    QTranslator qtTranslator;

    // False is the expected result here: English needs no translation, and the translator stays
    // empty.
    QVERIFY(!installQtTranslation(*qApp, qtTranslator, QLocale::English));

    QVERIFY(qtTranslator.isEmpty());
    QCOMPARE(cancelButtonText(), QStringLiteral("Cancel"));
    QCOMPARE(fileNameLabelText(), QStringLiteral("File name:"));
}

QTEST_MAIN(tst_QtTranslation)
#include "tst_qttranslation.moc"
