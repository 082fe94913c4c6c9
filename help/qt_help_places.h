// The folders that hold what is shipped with the program (the help files,
// doc/ with the data sheets): the executable's folder, then the installed
// data folder.
#pragma once

#include <string>
#include <vector>

namespace klv {

std::vector<std::string> ShippedDataFolders();

} // namespace klv
