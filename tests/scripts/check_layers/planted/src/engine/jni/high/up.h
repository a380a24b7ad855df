#pragma once

#include "iudl/Public.h"
#include "low/down.h"
