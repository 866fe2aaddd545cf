// The test library's server: the four exports and nothing else.
#include "platform/com/ComServer.h"
#include "platform/com/testdata/Sample.h"

namespace {
const TComServerClass kSampleClass{CLSID_Sample, kSampleProgId, "Sample Control", "Apartment",
                                   &CreateComInstance<TSample>};
}  // namespace

BADUK_COM_SERVER(kSampleClass)
