#pragma once

#include <QLocale>

// The locale the studio prints numbers in: that of the interface language, so
// a Russian window reads "2,5 м" and an English one "2.5 m". Russian, the
// language of the source texts, until a translation says otherwise. Without
// group separators: the numbers on small charts stay short.
QLocale interfaceLocale();
void setInterfaceLanguage(QLocale::Language language);
