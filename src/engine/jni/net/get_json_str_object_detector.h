#pragma once

#include <nlohmann/json.hpp>

// The five output labels of the object detector, parsed anew on every call. The decoders name
// their classes from it; it is generated with the taxonomy documents.
nlohmann::json get_json_str_object_detector();
