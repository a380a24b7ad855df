"""Prompts for the zero-shot classifier: one text per baseline class of the v8 taxonomy, and the
descriptions behind the invalid-text score."""
import re

# Words of the internal class names that say how a picture was taken or filed rather than what
# it shows; they only confuse a text encoder.
_DROP_SUFFIXES = ("_display", "_total", "_hq", "_b", "_1", "_2", "_")
_DROP_PREFIXES = ("g_", "home_appliance_", "digital_product_", "office_supply_", "kitchen_utensil_",
                  "accessory_", "beauty_", "sports_", "instrument_", "furniture_", "package_",
                  "bottom_clothing_", "upper_clothing_", "full_body_clothing_", "toy_", "watch_")

# What each display tag is, in words, to disambiguate class names that mean several things
# ("boxer", "jaguar", "crane_bird").
DISPLAY_WORDS = {
    "Animal": "an animal", "Animal_bk": "an animal", "Baby": "a child", "Beach": "a beach",
    "Cat": "a cat", "City": "a city", "Clothing": "clothing", "Dog": "a dog", "Drink": "a drink",
    "Flowers": "a flower", "Food": "food", "Greenery": "greenery", "HomeIndoor": "a room",
    "Mountain": "a mountain", "Mountain_Fall": "a mountain", "Mountain_Green": "a mountain",
    "Nightview": "a night view", "People": "people", "Person": "a person",
    "Restaurant_Indoor": "a restaurant", "Scenery": "scenery", "Shoe_disp": "footwear",
    "Shoe_on": "footwear", "Sky_Blue": "the sky", "Sky_Grey": "the sky", "Skyscraper": "a building",
    "Snow": "snow", "Stage": "a stage", "Sunrise_Sunset": "the sky", "Text": "text", "Tree": "a tree",
    "Tree_Green": "a tree", "Vehicle": "a vehicle", "Waterfall": "a waterfall",
    "Waterside": "water",
}

# The invalid-text score contrasts pictures of unreadable text with pictures of readable text and
# pictures with no text in them at all.
UNREADABLE_TEXT = ["a blurry photo of unreadable text.", "a photo of illegible, smudged writing.",
                   "a photo of text too blurred to read."]
READABLE_TEXT = ["a sharp photo of a printed page.", "a photo of clearly readable text.",
                 "a photo of a sign with legible letters."]
NO_TEXT = ["a photo.", "a photo of a scene.", "a photo of an object.", "a photo of an animal.",
           "a photo of a person.", "a photo of a landscape."]


def class_words(tag_name):
    foot = "_with_foot" in tag_name
    name = tag_name.replace("_without_foot", "").replace("_with_foot", "")
    changed = True
    while changed:
        changed = False
        for s in _DROP_SUFFIXES:
            if name.endswith(s) and len(name) > len(s):
                name, changed = name[: -len(s)], True
        for p in _DROP_PREFIXES:
            if name.startswith(p) and len(name) > len(p):
                name, changed = name[len(p):], True
    name = re.sub(r"[_()]+", " ", name).replace("&", "and")
    return " ".join(name.split()) + (" worn on feet" if foot else "")


def class_prompts(tag_name, display_tag):
    """Prompts whose embeddings are averaged into the class's row of the linear head."""
    words = class_words(tag_name)
    prompts = ["a photo of a %s." % words]
    kind = DISPLAY_WORDS.get(display_tag)
    if kind:
        prompts.append("a photo of a %s, a kind of %s." % (words, kind.split(" ", 1)[-1]))
    return prompts
