// The plug-in Inventor loads. Everything it does lives in adskbridge_core; the
// entry points through which Inventor creates and registers the add-in join
// it here.
#include "inventor2varndefines.h"
