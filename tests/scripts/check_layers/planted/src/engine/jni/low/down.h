#pragma once

#include <vector>

#include "iudl/Public.h"
#include "low/beside.h"
