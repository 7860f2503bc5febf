#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

// The resource path of the translation that suits a system language name
// (QLocale::languageToString): Russian gets the Russian file, anything else English.
QString translationPathForLanguage(const QString &languageName);

// Picks the translation for the system language, writes the log in IBM866 for
// Russian, loads the translation into `translator` and installs it. With
// `qtTranslator`, Qt's own texts follow the interface language too.
void installSystemTranslation(QCoreApplication &app,
                              QTranslator &translator,
                              QTranslator *qtTranslator = nullptr);

// Loads Qt's own translation of the interface language (the file dialogs, the
// buttons of the message boxes Qt draws) from Qt's translations folder into
// `translator` and installs it. The English interface needs none: Qt speaks
// English. False when there is no such file (Debian's qttranslations5-l10n
// is not installed); Qt's texts then stay English.
bool installQtTranslation(QCoreApplication &app,
                          QTranslator &translator,
                          QLocale::Language interfaceLanguage);

// Exactly one command-line argument is the project to open, made absolute
// against the current folder; any other count opens none.
QString projectPathFromArguments(int argc, char **argv);
