#include "wetsub/WetSub.h"
