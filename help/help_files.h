// Where the help files and the data sheets are found.
//
// A help file is looked for in the working directory first (where it has
// always been looked for), then in the further folders the program names
// (beside the executable, the installed data folder), so that a start from
// another folder keeps its help. A data sheet belongs in DocDir; when it is
// not there, the copy shipped with the program (doc/ below those folders) is
// shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/file_system.h"

namespace klv {

// The first folder that holds the file, as folder + '/' + name; nullopt
// when none does. Empty folder names are skipped.
std::optional<std::string> FindInFolders(IFileSystem& fs, const std::vector<std::string>& folders,
                                         std::string_view name);

// The data sheet of a model code: DocDir + '/' + its DataSheet + suffix
// (".pdf" or "_en.pdf"). nullopt for a model code without an entry in
// ModuleAttrList.
std::optional<std::string> DataSheetPath(const std::string& docDir, std::string_view modelCode,
                                         std::string_view suffix);

// The file to show for a data-sheet path: the path itself when the file is
// there, otherwise the first shipped copy of the same name (in doc/ below one
// of the shipped folders), otherwise the path itself, so that the viewer can
// name what it did not find.
std::string ResolveDataSheet(IFileSystem& fs, const std::string& path,
                             const std::vector<std::string>& shippedFolders);

} // namespace klv
