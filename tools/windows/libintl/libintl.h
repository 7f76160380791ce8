/* A stand-in libintl for the Windows build of glib: every message comes back
   as it was given, untranslated (the game shows none of glib's messages). */
#ifndef VELMORA_LIBINTL_H
#define VELMORA_LIBINTL_H
#include <locale.h>
/* The C runtime of Windows has no category of its own for messages. */
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif
#ifdef __cplusplus
extern "C" {
#endif
/* What comes back is the format given, for the compiler's format checks. */
#define VELMORA_INTL_ARG(n) __attribute__((__format_arg__(n)))
char *gettext(const char *msgid) VELMORA_INTL_ARG(1);
char *dgettext(const char *domain, const char *msgid) VELMORA_INTL_ARG(2);
char *dcgettext(const char *domain, const char *msgid, int category) VELMORA_INTL_ARG(2);
char *ngettext(const char *msgid, const char *plural, unsigned long n)
    VELMORA_INTL_ARG(1) VELMORA_INTL_ARG(2);
char *dngettext(const char *domain, const char *msgid, const char *plural, unsigned long n)
    VELMORA_INTL_ARG(2) VELMORA_INTL_ARG(3);
char *dcngettext(const char *domain, const char *msgid, const char *plural, unsigned long n,
                 int category) VELMORA_INTL_ARG(2) VELMORA_INTL_ARG(3);
char *textdomain(const char *domain);
char *bindtextdomain(const char *domain, const char *dir);
char *bind_textdomain_codeset(const char *domain, const char *codeset);
#ifdef __cplusplus
}
#endif
#endif
