#pragma once

#include "model_info/Tagger_Module.h"

// Where and how one network module runs, as the configuration's model modules say: the module
// itself (its model path is empty when the module has no path of its own).
using ModuleRuntimeConfig = Tagger_Module;
