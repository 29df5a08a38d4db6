/*
 * Makes the token once, on first call: a new UUID without dashes, lower-cased.
 */
#include "Util/SessionToken.h"

#include "Util/Uuid.h"

const wxString& SessionToken()
{
    static const wxString token = [] {
        wxString text = NewUuidString();
        text.Replace("-", "");
        return text.Lower();
    }();
    return token;
}
