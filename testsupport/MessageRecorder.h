#pragma once
// The message recorder for tests: installs a message hook for its lifetime,
// records every box and answers from a queue. It still lives in
// platform/Modal.h until every test includes this header.
#include "platform/Modal.h"
