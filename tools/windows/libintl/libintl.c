/* See libintl.h: no catalogue is ever read. */
#include "libintl.h"

/* Lookups hand back one of the caller's own pointers with const cast away, so the result must not
   be modified or freed and lives only as long as that argument. */
char *gettext(const char *msgid) { return (char *)msgid; }
char *dgettext(const char *domain, const char *msgid) { (void)domain; return (char *)msgid; }
char *dcgettext(const char *domain, const char *msgid, int category)
{
    (void)domain; (void)category;
    return (char *)msgid;
}
char *ngettext(const char *msgid, const char *plural, unsigned long n)
{
    /* Only 1 takes the singular: 0 and 2 both give plural. */
    return (char *)(n == 1 ? msgid : plural);
}
char *dngettext(const char *domain, const char *msgid, const char *plural, unsigned long n)
{
    (void)domain;
    return ngettext(msgid, plural, n);
}
char *dcngettext(const char *domain, const char *msgid, const char *plural, unsigned long n,
                 int category)
{
    (void)domain; (void)category;
    return ngettext(msgid, plural, n);
}
static char messages[] = "messages";
/* The name passed in is not kept, so the answer stays "messages" even after a call that sets
   another. */
char *textdomain(const char *domain) { (void)domain; return messages; }
/* Nothing is stored, so a query with a null dir gets null back. */
char *bindtextdomain(const char *domain, const char *dir) { (void)domain; return (char *)dir; }
char *bind_textdomain_codeset(const char *domain, const char *codeset)
{
    (void)domain;
    return (char *)codeset;
}
