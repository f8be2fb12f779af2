# shellcheck shell=bash
# Sourced by the scripts that run Wine: the locale the Windows programs run under and the name
# of the build's test prefix for it. Japanese (code page 932) unless QUENDO_WINE_LOCALE names
# another, e.g. C.UTF-8 (code page 1252).
quendo_wine_locale=${QUENDO_WINE_LOCALE:-ja_JP.UTF-8}
if [ "$quendo_wine_locale" = ja_JP.UTF-8 ]; then
    quendo_test_prefix=wineprefix
else
    quendo_test_prefix=wineprefix-$quendo_wine_locale
fi
