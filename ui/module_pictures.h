// The module pictures of ModuleAttrList, embedded as resources under :/img/
// and decoded with libjpeg.
#pragma once

#include <QString>

#include <string>

#include "ui/jpeg_image.h"

namespace klv {

QString ModulePicturePath(const std::string& pictureFile);
// Decoded once per file and kept; an undecodable picture gives the error.
TJpegResult ModulePicture(const std::string& pictureFile);

} // namespace klv
