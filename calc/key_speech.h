// What a screen reader says for a key: its plain meaning in words as the name, and the F
// and H meanings as the description ("F: arcsine. H: hyperbolic sine.").
#pragma once

#include <string>
#include <string_view>

#include "calc/key_id.h"

namespace kvtf {

// The words for one face text ("\u00d7" is "times"); a face that is a word stays itself.
std::string spoken_face(std::string_view face);

std::string key_accessible_name(const KeyInfo& key);
std::string key_accessible_description(const KeyInfo& key);

}  // namespace kvtf
