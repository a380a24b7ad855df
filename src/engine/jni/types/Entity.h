/*
 * Holds one result as plain values, where "none" and -1 mark fields that were not filled in.
 * Copies go through hand-written member lists, while moves transfer the members as they stand,
 * including the box's stored width and height.
 */
#pragma once

#include <string>

#include "iudl/SceneTypes.h"
#include "types/Rectangle.h"

// One tagging result: a display tag with its score, or a detected object.
struct Entity {
  std::string object_label = "none";
  float object_score = -1.0f;
  // Corners are inclusive, so this default is a 1 x 1 box at the origin, not an empty one: its
  // width is 0 - 0 + 1 = 1.
  Rectangle box{0, 0, 0, 0};
  std::string top_baseline_tag = "none";
  float top_baseline_score = -1.0f;
  std::string display_string = "none";
  float score = -1.0f;
  iudl::SceneCategory scene_category = iudl::SCENE_NONE;
  float threshold = 1.0f;

  Entity() = default;
  explicit Entity(std::string display) : display_string(std::move(display)) {}
  // The two unused labels become empty here instead of "none", while their scores stay at -1 and
  // the threshold at 1.
  Entity(iudl::SceneCategory category, std::string display, float score_, Rectangle box_)
      : object_label(""),
        box(box_.left, box_.top, box_.right, box_.bottom),
        top_baseline_tag(""),
        display_string(std::move(display)),
        score(score_),
        scene_category(category) {}

  // A copy rebuilds the box from its corners, so width and height always follow the corners.
  Entity(const Entity& o)
      : object_label(o.object_label),
        object_score(o.object_score),
        box(o.box.left, o.box.top, o.box.right, o.box.bottom),
        top_baseline_tag(o.top_baseline_tag),
        top_baseline_score(o.top_baseline_score),
        display_string(o.display_string),
        score(o.score),
        scene_category(o.scene_category),
        threshold(o.threshold) {}
  // Declaring the copy operations suppresses the implicit moves; without this default, moving an
  // Entity would copy its strings.
  Entity(Entity&&) = default;
  // A new field must be added both here and in the copy constructor, or copies will silently lose
  // it.
  Entity& operator=(const Entity& o) {
    if (this != &o) {
      object_label = o.object_label;
      object_score = o.object_score;
      box = Rectangle(o.box.left, o.box.top, o.box.right, o.box.bottom);
      top_baseline_tag = o.top_baseline_tag;
      top_baseline_score = o.top_baseline_score;
      display_string = o.display_string;
      score = o.score;
      scene_category = o.scene_category;
      threshold = o.threshold;
    }
    return *this;
  }
  Entity& operator=(Entity&&) = default;
};
