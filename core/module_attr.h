// ModuleAttrList: the seven model codes with their picture and data sheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace klv {

struct TModuleAttributes {
    std::string ModelName;   // "KE-20L"
    std::string PictureFile; // "klv_ke20l.jpg"
    std::string DataSheet;   // "ke20l_td", without the language suffix
};

// Built once, in this order: KE-20L, KE-20R, KS-20L, KS-20R, KU-20L, KU-20R, KS-21R.
const std::vector<TModuleAttributes>& ModuleAttrList();

// The first record whose ModelName equals the model code exactly; nullptr
// when there is none.
const TModuleAttributes* FindModuleAttr(std::string_view modelName);

} // namespace klv
