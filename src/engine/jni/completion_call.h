#pragma once

#include "iudl/SceneTypes.h"

namespace iudl {

// Calls the application's completion callback with no lock of the detector held. The callback may
// destroy the detector, so nothing of it is touched here once the callback has been entered.
void call_completion(const void* detector, void (*callback)(bool, int), bool ok, Mode mode);

// Whether this thread is running the completion callback of the detector: an initialize made from
// inside the callback is refused, whatever the outcome it reports.
bool is_reporting(const void* detector);

}  // namespace iudl
