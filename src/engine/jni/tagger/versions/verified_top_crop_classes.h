#pragma once

#include <memory>
#include <vector>

class DataHandler;

// The baseline classes whose top crop the scene classifier double-checks: partial sky first, then
// the Skyscraper and City baselines, in the store's order. Missing names are not errors: the store
// logs them and the list is shorter (partial sky missing gives -1).
std::vector<int> verified_top_crop_classes(const DataHandler& store);
