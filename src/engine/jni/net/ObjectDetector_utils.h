#pragma once

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/Tensor.h"
#include "types/Entity.h"
#include "types/Rectangle.h"

// Detection-output rows (image id, class id, score, x1, y1, x2, y2), normalised, to entities in
// pixels of a width x height region, named after the detector label document. That document is
// parsed on the first conversion only; every conversion logs its tag names.
std::vector<Entity> convert_tensor_3d_to_entities(Tensor3D<float>& rows, int width, int height);

// Decoded rows (x1, y1, x2, y2, score, class id), normalised, to entities likewise.
std::vector<Entity> convert_vector_2d_to_entities(std::vector<std::vector<float>>& rows, int width, int height);

// The same conversions naming the classes from another label document of the same shape. The
// document is asked for once per call, except when the tensor form finds nothing to convert.
std::vector<Entity> convert_tensor_3d_to_entities(Tensor3D<float>& rows, int width, int height,
                                                  const std::function<nlohmann::json()>& label_document);
std::vector<Entity> convert_vector_2d_to_entities(std::vector<std::vector<float>>& rows, int width, int height,
                                                  const std::function<nlohmann::json()>& label_document);

// Clamps the corners into 0..width / 0..height in place; the box's width and height are left alone.
void check_corner_cases(Rectangle& box, int& width, int& height);
