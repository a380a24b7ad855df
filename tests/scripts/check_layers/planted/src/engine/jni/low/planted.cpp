#include "beside.h"
#include "high/up.h"
