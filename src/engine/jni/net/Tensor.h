#pragma once

// Both views over network layer outputs.
#include "net/Tensor2D.h"
#include "net/Tensor3D.h"
