#pragma once
// Moved to testsupport/; this forwarder goes once every test includes that.
#include "testsupport/QwTestMain.h"
