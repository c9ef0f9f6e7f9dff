#pragma once
// Private to the work-folder code: letting go of a folder's marker once it is removed.
#include <string>

namespace workfolder_marks {

void Forget(const std::string& folder);

}  // namespace workfolder_marks
