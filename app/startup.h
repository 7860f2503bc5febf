#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The resource path of the translation that suits a system language name
// (QLocale::languageToString): Russian gets the Russian file, anything else English.
QString translationPathForLanguage(const QString &languageName);

// Picks the translation for the system language, writes the log in IBM866 for
// Russian, loads the translation into `translator` and installs it.
void installSystemTranslation(QCoreApplication &app, QTranslator &translator);

// Exactly one command-line argument is the project to open, made absolute
// against the current folder; any other count opens none.
QString projectPathFromArguments(int argc, char **argv);
