// A library with its own resource table, for the test that tables of two libraries in one
// process stay apart.
#include "platform/resources/Resources.h"

extern "C" HINSTANCE resources_testlib_instance() { return HInstance(); }
