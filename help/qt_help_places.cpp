/*
 * Lists the executable's own folder first, then the data folder set at build time.
 */
#include "help/qt_help_places.h"

#include <QCoreApplication>

namespace klv {

std::vector<std::string> ShippedDataFolders() {
    return {QCoreApplication::applicationDirPath().toStdString(), KLV_INSTALL_DATA_DIR};
}

} // namespace klv
