/*
 * Builds the base tab panel around its resource; the file name is empty when no resource is held.
 */
#include "Tabs/ContentTab.h"

#include "ResourceObjects/Resource.h"

ContentTab::ContentTab(Resource* resource, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_resource(resource)
{
}

wxString ContentTab::GetFilename() const
{
    return m_resource ? m_resource->GetFilename() : wxString();
}
