/*
 * Holds one shared locale that a language change replaces whole; callers get copies, so they must
 * ask again after a change.
 */
#include "app/interfacelocale.h"

namespace {

QLocale localeOf(QLocale::Language language)
{
    QLocale locale(language);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QLocale &current()
{
    static QLocale locale = localeOf(QLocale::Russian);
    return locale;
}

} // namespace

QLocale interfaceLocale()
{
    return current();
}

void setInterfaceLanguage(QLocale::Language language)
{
    current() = localeOf(language);
}
