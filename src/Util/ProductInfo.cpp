#include "Util/ProductInfo.h"

namespace {
// Stored with "+" for blanks, as the product's resources hold it.
const char StoredDisplayName[] = "Zelquist+Quillery+Prime";
} // namespace

wxString GetMakerName()
{
    return "Zelquist";
}

wxString GetProductDisplayName()
{
    wxString name(StoredDisplayName);
    name.Replace("+", " ", true);
    return name;
}

wxString GetProductName()
{
    return GetProductDisplayName();
}

wxString GetProductVersion()
{
    return "2.1.2";
}

wxString GetBuildYear()
{
    // __DATE__ is "Mmm dd yyyy".
    return wxString(__DATE__).AfterLast(' ');
}
