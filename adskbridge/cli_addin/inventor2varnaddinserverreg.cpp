// The add-in server's place in the object map for registration: its script is
// what Inventor reads to find and load the add-in. The server class joins the
// map with OBJECT_ENTRY_AUTO, creatable, and then takes this registration over.
#include <atlcom.h>

#include "adskbridge_i.h"
#include "resource.h"

namespace {

class CInventor2VarnAddInServerRegistration
    : public CComCoClass<CInventor2VarnAddInServerRegistration, &CLSID_Inventor2VarnAddInServer> {
 public:
  DECLARE_REGISTRY_RESOURCEID(IDR_INVENTOR2VARNADDINSERVER)
};

}  // namespace

OBJECT_ENTRY_NON_CREATEABLE_EX_AUTO(CLSID_Inventor2VarnAddInServer, CInventor2VarnAddInServerRegistration)
