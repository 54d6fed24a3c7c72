// `kvtf-cli matrix` and `kvtf-cli lse`: the matrix calculator window and the linear-system
// window driven by texts and button captions; the messages, then the boxes and labels.
#pragma once

#include <string>
#include <vector>

namespace kvtf {

int run_matrix(const std::vector<std::string>& args);
int run_lse(const std::vector<std::string>& args);

}  // namespace kvtf
